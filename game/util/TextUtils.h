#pragma once
// Display texts: localised terms, counts abbreviated with a thousands suffix ("1.5K") and
// second counts as minutes and seconds ("1:05"). Numbers follow the decimal separator and minus
// sign of the language the given localisation (a world's) speaks.
#include <cstdint>
#include <string>

namespace hs {

class Localisation;

class TextUtils {
public:
    TextUtils() = delete;

    static std::string Loc(Localisation& loc, const std::string& s);
    static std::string LocUpper(Localisation& loc, const std::string& s);
    static std::string Parse(Localisation& loc, int64_t num);
    static std::string SecToTime(Localisation& loc, int32_t sec);
};

} // namespace hs
