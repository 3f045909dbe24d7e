#include "engine/platform/FrameClock.h"

#include <SDL.h>

namespace hs {

FrameClock::FrameClock() : last_(SDL_GetPerformanceCounter()), lastPaced_(last_) {}

float FrameClock::Clamp(float dt, bool resumed) {
    if (!(dt > 0)) return 0;
    float limit = resumed ? kResumeDelta : kMaxFrameTime;
    return dt > limit ? limit : dt;
}

float FrameClock::Step(float dt, int i) {
    float left = dt - kMaxDelta * static_cast<float>(i);
    // What rounding leaves of a frame that was a whole number of steps is no step.
    if (i >= kMaxStepsPerFrame || left <= 1e-6f) return 0;
    return left > kMaxDelta ? kMaxDelta : left;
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
    // A frame that began before the last deadline (a sleep that ended early) waits the longer.
    if (!(period > 0)) return 0;
    return elapsed < period * 0.9 ? period - elapsed : 0;
}

void FrameClock::Pace(int refreshHz) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double period = 1.0 / (refreshHz > 0 ? refreshHz : 60);
    const uint64_t now = SDL_GetPerformanceCounter();
    const auto sinceLast = static_cast<int64_t>(now - lastPaced_);
    double wait = PaceWait(static_cast<double>(sinceLast) / frequency, period);
    if (wait <= 0) {
        lastPaced_ = now;
        return;
    }
    // Millisecond sleeps spend no core on waiting. The next frame is measured from this one's
    // deadline rather than from when the sleep ended, so oversleeping is made up and the
    // frames keep the refresh rate on average.
    SDL_Delay(static_cast<Uint32>(wait * 1000.0));
    lastPaced_ += static_cast<uint64_t>(period * frequency);
}

} // namespace hs
