#pragma once
// What one play of a level carries across a reload into one of its stages: the stage it goes
// on from, whether its second chance is spent, and the coins and misses of the stages before.
// The world owns it as one of its systems, so it outlives the level scene; a reload of the
// level as a whole, or another level, starts a fresh attempt.
#include <cstdint>
#include <string>

#include "engine/core/World.h"
#include "engine/core/WorldSystem.h"

namespace hs {

class LevelAttempt final : public WorldSystem {
public:
    struct State {
        int stage = 1;            // the stage the level goes on from, counted from 1
        bool secondChanceUsed = false;
        int coins = 0;            // earned in the stages before `stage`
        int misses = 0;           // stages before `stage` that were not passed at the first tap
        bool resumed = false;     // this load goes on from `stage`
    };

    explicit LevelAttempt(World& world) : WorldSystem(world) {}
    FrameStage Stage() const override { return FrameStage::Sequences; }

    // The next load of `scene` goes on from `state.stage`.
    void Request(const std::string& scene, State state);
    // The attempt of the scene now loading: a request for `scene` made before this load, else a
    // fresh one. Every caller during one load is given the same.
    const State& ForThisLoad(const std::string& scene);

private:
    std::string requestedScene_;
    State requested_;
    bool pending_ = false;
    State current_;
    uint64_t load_ = UINT64_MAX;  // the scene load current_ is for
};

} // namespace hs
