#include "game/core/LevelAttempt.h"

namespace hs {

void LevelAttempt::Request(const std::string& scene, State state) {
    requestedScene_ = scene;
    requested_ = state;
    requested_.resumed = true;
    pending_ = true;
}

const LevelAttempt::State& LevelAttempt::ForThisLoad(const std::string& scene) {
    // Every object of one load asks within that load.
    uint64_t load = GetWorld().SceneLoadCount();
    if (load == load_) return current_;
    load_ = load;
    current_ = pending_ && scene == requestedScene_ ? requested_ : State{};
    pending_ = false;
    return current_;
}

} // namespace hs
