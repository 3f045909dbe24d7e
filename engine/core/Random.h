#pragma once
// The one seedable random generator every part of the game draws from, so a seed and the same
// inputs replay the same run. Its sequence is defined here (not by the standard library's
// distributions), so it is the same on every platform.
#include <cstdint>

namespace hs {

class Random {
public:
    static void Seed(uint64_t seed);
    // Uniform in [min, max], both ends included; the ends may come in either order.
    static float Range(float min, float max);
    // Uniform integer in [min, maxExclusive); returns min when the range is empty.
    static int Range(int min, int maxExclusive);
    static float Value() { return Range(0.0f, 1.0f); }
    static uint32_t NextU32();
};

} // namespace hs
