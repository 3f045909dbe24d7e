#pragma once
// A headless world for tests: objects built from code (or from a JSON scene string once the
// data layer is in), frames stepped with a given dt, keys pressed for one frame, objects found
// by path.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"

namespace hs::test {

class TestWorld {
public:
    // A world made with `settings`: the working directory's "data" and seed 1 unless given.
    explicit TestWorld(WorldSettings settings = {});
    ~TestWorld();

    World& world() { return world_; }
    World* operator->() { return &world_; }

    SceneObject& Create(const std::string& name, SceneObject* parent = nullptr) {
        return world_.CreateObject(name, parent ? &parent->GetTransform() : nullptr);
    }
    // Steps `frames` frames of `dt` seconds each.
    void Step(float dt = 1.0f / 60.0f, int frames = 1);
    // Steps until `seconds` of real time have passed.
    void Run(float seconds, float dt = 1.0f / 60.0f);
    // Presses the key for one frame (stepped here) and queues its release for the next.
    void Tap(Key key);
    SceneObject& Get(const std::string& path);

private:
    World world_;
};

} // namespace hs::test
