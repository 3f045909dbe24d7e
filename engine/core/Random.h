#pragma once
// A seedable random generator. Each world has one (World::GetRandom, seeded from its settings)
// that every part of its game draws from, so a seed and the same inputs replay the same run,
// and two worlds in one process never draw from each other's sequence. Its sequence is defined
// here (not by the standard library's distributions), so it is the same on every platform.
#include <cstdint>

namespace hs {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    // Uniform in [min, max], both ends included; the ends may come in either order.
    float Range(float min, float max);
    // Uniform integer in [min, maxExclusive); returns min when the range is empty.
    int Range(int min, int maxExclusive);
    float Value() { return Range(0.0f, 1.0f); }
    uint32_t NextU32();

private:
    // PCG32 (XSH RR): small, fast and statistically sound.
    uint64_t state_ = 0;
    uint64_t inc_ = 1;
};

} // namespace hs
