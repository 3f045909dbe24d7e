#include "engine/platform/SceneScale.h"

#include <algorithm>

namespace hs {

float SceneScale::Frame(float seconds, int refreshHz) {
    if (!(seconds > 0)) return scale_;
    const float period = 1.0f / static_cast<float>(refreshHz > 0 ? refreshHz : 60);
    // A single long frame (a level loading, the tab coming back) says nothing of the drawing.
    if (seconds > 0.5f) return scale_;
    if (seconds > period * kSlack) {
        slow_ += seconds;
        onTime_ = 0;
    } else {
        onTime_ += seconds;
        slow_ = 0;
        if (onTime_ >= kRiseAfter) justRose_ = false;  // the last rise held
    }
    if (slow_ >= kFallAfter && scale_ > kLowest) {
        if (justRose_) riseAfter_ = std::min(riseAfter_ * 2.0f, kLongestWait);
        justRose_ = false;
        scale_ = std::max(kLowest, scale_ * kStep);
        slow_ = 0;
    } else if (onTime_ >= riseAfter_ && scale_ < 1.0f) {
        scale_ = std::min(1.0f, scale_ / kStep);
        if (scale_ > 0.99f) scale_ = 1.0f;
        justRose_ = true;
        onTime_ = 0;
    }
    return scale_;
}

} // namespace hs
