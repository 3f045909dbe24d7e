/*
 * Drives a world frame by frame for tests, turning a length of time into whole frames and a
 * missing object into an exception.
 */
#include "support/TestWorld.h"

#include <cmath>


namespace hs::test {

TestWorld::TestWorld(WorldSettings settings) : world_(std::move(settings)) {}
TestWorld::~TestWorld() = default;

void TestWorld::Step(float dt, int frames) {
    for (int i = 0; i < frames; ++i) world_.Step(dt);
}

void TestWorld::Run(float seconds, float dt) {
    // Rounds up, so 0.5 s at 0.2 s runs 3 frames; the small subtraction keeps float error from
    // adding another.
    int frames = static_cast<int>(std::ceil(seconds / dt - 1e-4f));
    Step(dt, frames);
}

void TestWorld::Tap(Key key) {
    world_.GetInput().QueueKey(key, true);
    world_.Step(1.0f / 60.0f);
    world_.GetInput().QueueKey(key, false);
}

SceneObject& TestWorld::Get(const std::string& path) {
    SceneObject* o = world_.Find(path);
    if (!o) throw std::runtime_error("no scene object at '" + path + "'");
    return *o;
}

} // namespace hs::test
