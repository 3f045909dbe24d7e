#include "game/core/LevelAttempt.h"

namespace hs {

void LevelAttempt::Request(const std::string& scene, State state) {
    requestedScene_ = scene;
    requested_ = state;
    requested_.resumed = true;
    pending_ = true;
}

const LevelAttempt::State& LevelAttempt::ForThisLoad(const std::string& scene) {
    // A scene's objects are all made within the frame it loads in.
    uint64_t frame = GetWorld().GetTime().frameCount;
    if (frame == frame_) return current_;
    frame_ = frame;
    current_ = pending_ && scene == requestedScene_ ? requested_ : State{};
    pending_ = false;
    return current_;
}

} // namespace hs
