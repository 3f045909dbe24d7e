#pragma once
// Display texts: localised terms, counts abbreviated with a thousands suffix ("1.5K") and
// second counts as minutes and seconds ("1:05"). Numbers follow the current language's
// decimal separator and minus sign.
#include <cstdint>
#include <string>

namespace hs {

class TextUtils {
public:
    TextUtils() = delete;

    static std::string Loc(const std::string& s);
    static std::string LocUpper(const std::string& s);
    static std::string Parse(int64_t num);
    static std::string SecToTime(int32_t sec);
};

} // namespace hs
