/*
 * Steps a 64-bit state and scrambles each old value into 32 bits, which both ranges reduce by
 * modulo.
 */
#include "engine/core/Random.h"

namespace hs {

void Random::Seed(uint64_t seed) {
    state_ = 0;
    // The increment must be odd for the full period. The shift loses the seed's top bit, but the
    // xor below still mixes it in.
    inc_ = (seed << 1u) | 1u;
    NextU32();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    NextU32();
}

uint32_t Random::NextU32() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

float Random::Range(float min, float max) {
    // 2^24 + 1 evenly spaced values so that both ends can come out.
    uint32_t r = NextU32() % 16777217u;
    float t = static_cast<float>(r) / 16777216.0f;
    return min + (max - min) * t;
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Range(2, 5) has span 3 and yields 2, 3 or 4.
    uint32_t span = static_cast<uint32_t>(maxExclusive - min);
    return min + static_cast<int>(NextU32() % span);
}

} // namespace hs
