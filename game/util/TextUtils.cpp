#include "game/util/TextUtils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/services/Localisation.h"

namespace hs {

namespace {

// A non-negative float with exactly one decimal, the way a "0.0" pattern shows it: the float
// is first read to 7 significant digits, then that decimal is rounded half away from zero.
std::string OneDecimal(Localisation& loc, float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(f));
    // buf is "d.dddddde±xx".
    uint64_t digits = 0;
    for (const char* p = buf; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits = digits * 10 + static_cast<uint64_t>(*p - '0');
    int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    // value = digits × 10^(exponent − 6); tenths = digits × 10^(exponent − 5).
    int shift = exponent - 5;
    uint64_t tenths;
    if (shift >= 0) {
        tenths = digits;
        for (int i = 0; i < shift; ++i) tenths *= 10;
    } else if (shift >= -7) {
        uint64_t div = 1;
        for (int i = 0; i < -shift; ++i) div *= 10;
        tenths = (digits + div / 2) / div;
    } else {
        tenths = 0;
    }
    return std::to_string(tenths / 10) + loc.DecimalSeparator() + std::to_string(tenths % 10);
}

// Plain decimal digits, at least `width` of them, with the language's minus sign.
std::string Digits(Localisation& loc, int64_t v, size_t width = 1) {
    bool negative = v < 0;
    // Through unsigned so that the smallest value has a magnitude too.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    std::string d = std::to_string(magnitude);
    if (d.size() < width) d.insert(0, width - d.size(), '0');
    return negative ? loc.MinusSign() + d : d;
}

} // namespace

std::string TextUtils::Loc(Localisation& loc, const std::string& s) {
    // The tables hold no right-to-left language, so the lookup has no fixing to do.
    return loc.Translate(s);
}

std::string TextUtils::LocUpper(Localisation& loc, const std::string& s) { return Localisation::ToUpper(Loc(loc, s)); }

std::string TextUtils::Parse(Localisation& loc, int64_t num) {
    const float f = static_cast<float>(num);
    if (num <= 999) return Digits(loc, num);
    if (num <= 999'999) return OneDecimal(loc, f / 1000.0f) + "K";
    if (num <= 999'999'999) return OneDecimal(loc, f / 1'000'000.0f) + "M";
    if (num <= 999'999'999'999) return OneDecimal(loc, f / 1'000'000'000.0f) + "B";
    if (num < std::numeric_limits<int64_t>::max()) return OneDecimal(loc, f / 1e12f) + "T";
    return Digits(loc, num);
}

std::string TextUtils::SecToTime(Localisation& loc, int32_t sec) {
    int32_t m = sec / 60;  // truncates toward zero, so the remainder keeps the sign of sec
    int32_t r = sec - m * 60;
    return Digits(loc, m) + ":" + Digits(loc, r, 2);
}

} // namespace hs
