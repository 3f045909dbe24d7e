#include "engine/services/Social.h"

#include "engine/core/World.h"

namespace hs {

Social& Social::Of(World& world) { return world.System<Social>(); }

void Social::Init(std::function<void()> initCallback, std::function<void(bool)> visibilityCallback) {
    initCallback_ = std::move(initCallback);
    visibilityCallback_ = std::move(visibilityCallback);
    if (initialized_ || pending_) return;
    pending_ = true;
    requestFrame_ = GetWorld().GetTime().frameCount;
}

void Social::FrameUpdate(const Time& time) {
    // A request made during this frame (or before the first) completes on a later one.
    if (!pending_ || time.frameCount <= requestFrame_) return;
    pending_ = false;
    initialized_ = !fails_;
    if (initCallback_) {
        auto callback = initCallback_;  // the callback may call Init again
        callback();
    }
}

void Social::SetGameShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    if (visibilityCallback_) {
        auto callback = visibilityCallback_;
        callback(shown);
    }
}

} // namespace hs
