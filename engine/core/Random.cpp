/*
 * Draws floats and integers from one process-wide generator state. Adding, removing or reordering
 * a draw therefore changes the values that follow it for a given seed.
 */
#include "engine/core/Random.h"

namespace hs {

namespace {
// PCG32 (XSH RR): small, fast and statistically sound.
struct Pcg {
    uint64_t state = 0x853c49e6748fea9bULL;
    uint64_t inc = 0xda3e39cb94b95bdbULL;
    uint32_t Next() {
        uint64_t old = state;
        state = old * 6364136223846793005ULL + inc;
        uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = static_cast<uint32_t>(old >> 59u);
        // Rotates right by rot. The mask keeps the left shift at 0 when rot is 0, as shifting by
        // 32 is undefined.
        return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
    }
};
Pcg& Gen() {
    static Pcg g;
    return g;
}
} // namespace

void Random::Seed(uint64_t seed) {
    Pcg& g = Gen();
    g.state = 0;
    // The increment must be odd for the generator to reach its full period.
    g.inc = (seed << 1u) | 1u;
    g.Next();
    g.state += 0x853c49e6748fea9bULL ^ seed;
    g.Next();
}

uint32_t Random::NextU32() { return Gen().Next(); }

float Random::Range(float min, float max) {
    // 2^24 + 1 evenly spaced values so that both ends can come out.
    uint32_t r = NextU32() % 16777217u;
    float t = static_cast<float>(r) / 16777216.0f;
    return min + (max - min) * t;
}

int Random::Range(int min, int maxExclusive) {
    // An empty range returns without drawing, so the sequence does not advance.
    if (maxExclusive <= min) return min;
    uint32_t span = static_cast<uint32_t>(maxExclusive - min);
    return min + static_cast<int>(NextU32() % span);
}

} // namespace hs
