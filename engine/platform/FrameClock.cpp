#include "engine/platform/FrameClock.h"

#include <SDL.h>

namespace hs {

FrameClock::FrameClock() : last_(SDL_GetPerformanceCounter()) {}

float FrameClock::Clamp(float dt, bool resumed) {
    if (!(dt > 0)) return 0;
    float limit = resumed ? kResumeDelta : kMaxDelta;
    return dt > limit ? limit : dt;
}

float FrameClock::Tick() {
    uint64_t now = SDL_GetPerformanceCounter();
    float dt = static_cast<float>(static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency()));
    last_ = now;
    float r = Clamp(dt, resumed_);
    resumed_ = false;
    return r;
}

} // namespace hs
