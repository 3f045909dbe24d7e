#pragma once
// Real frame time from SDL's performance counter for the window loop. A frame hands the world
// one step of at most kMaxDelta, or (where frames may be slow) its time in steps of at most
// kMaxDelta, up to kMaxStepsPerFrame of them, so game time keeps up with real time down to a
// few frames per second; either way a stall never turns into a jump, and the first frame after
// the window comes back from being hidden hands it at most one nominal frame. Where the
// buffer swap does not wait for the display (vsync not honoured, as under software GL), the
// clock holds each frame to the display's refresh so the loop does not spin.
#include <cstdint>

namespace hs {

class FrameClock {
public:
    static constexpr float kMaxDelta = 0.1f;
    static constexpr int kMaxStepsPerFrame = 5;
    static constexpr float kMaxFrameTime = kMaxDelta * kMaxStepsPerFrame;
    static constexpr float kResumeDelta = 1.0f / 60.0f;

    FrameClock();
    // Seconds since the previous call (or construction), clamped to kMaxFrameTime.
    float Tick();
    // The length of step `i` of a frame of `dt` seconds (as Tick gives them): whole steps of
    // kMaxDelta first, then what is left; 0 once the frame's time is used up.
    static float Step(float dt, int i);
    // The next Tick returns at most kResumeDelta.
    void Resume() { resumed_ = true; }
    // The clamping alone, for code that measures time itself.
    static float Clamp(float dt, bool resumed);

    // Called once a frame has been swapped: waits out what is left of a refresh period at
    // `refreshHz` when the frame came in clearly early.
    void Pace(int refreshHz);
    // Seconds to wait after a frame that took `elapsed` of a refresh `period`. A swap that waits
    // for the display makes frames last about a period, and nothing is added to them.
    static double PaceWait(double elapsed, double period);

private:
    uint64_t last_;
    uint64_t lastPaced_;
    bool resumed_ = false;
};

} // namespace hs
