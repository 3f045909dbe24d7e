#include "engine/platform/FrameClock.h"

#include <SDL.h>

namespace hs {

FrameClock::FrameClock() : last_(SDL_GetPerformanceCounter()), lastPaced_(last_) {}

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


double FrameClock::PaceWait(double elapsed, double period) {
    if (!(period > 0) || !(elapsed >= 0)) return 0;
    return elapsed < period * 0.9 ? period - elapsed : 0;
}

void FrameClock::Pace(int refreshHz) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double period = 1.0 / (refreshHz > 0 ? refreshHz : 60);
    uint64_t now = SDL_GetPerformanceCounter();
    double wait = PaceWait(static_cast<double>(now - lastPaced_) / frequency, period);
    if (wait > 0) {
        // Millisecond sleeps hold the pace closely enough, and spend no core on waiting.
        SDL_Delay(static_cast<Uint32>(wait * 1000.0 + 0.5));
        now = SDL_GetPerformanceCounter();
    }
    lastPaced_ = now;
}

} // namespace hs
