#pragma once
// How much of the drawable's resolution the 3D scene is drawn at, chosen from the time between
// frames so that a device that cannot fill its screen at the display's refresh draws the
// world at fewer pixels instead of dropping frames. The scale falls a step after a run of slow
// frames and rises a step after a longer run of frames on time; a rise that brings slow frames
// back is tried again only after twice as long, so the scale settles instead of swinging.
namespace hs {

class SceneScale {
public:
    static constexpr float kLowest = 0.5f;
    static constexpr float kStep = 0.85f;
    // Frames that take up to this share over the refresh period count as on time.
    static constexpr float kSlack = 1.2f;
    static constexpr float kFallAfter = 0.5f;   // seconds of slow frames
    static constexpr float kRiseAfter = 2.0f;   // seconds of frames on time
    static constexpr float kLongestWait = 32.0f;

    // Takes the real time of one frame at a display of `refreshHz`; returns the scale to draw
    // the next frame at, in [kLowest, 1].
    float Frame(float seconds, int refreshHz);
    float Scale() const { return scale_; }

private:
    float scale_ = 1.0f;
    float slow_ = 0, onTime_ = 0;
    float riseAfter_ = kRiseAfter;
    bool justRose_ = false;
};

} // namespace hs
