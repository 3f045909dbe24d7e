#pragma once
// Real frame time from SDL's performance counter for the window loop. A frame never hands the
// world more than kMaxDelta, and the first frame after the window comes back from being
// hidden hands it at most one nominal frame, so a pause never turns into a jump.
#include <cstdint>

namespace hs {

class FrameClock {
public:
    static constexpr float kMaxDelta = 0.1f;
    static constexpr float kResumeDelta = 1.0f / 60.0f;

    FrameClock();
    // Seconds since the previous call (or construction), clamped.
    float Tick();
    // The next Tick returns at most kResumeDelta.
    void Resume() { resumed_ = true; }
    // The clamping alone, for code that measures time itself.
    static float Clamp(float dt, bool resumed);

private:
    uint64_t last_;
    bool resumed_ = false;
};

} // namespace hs
