#pragma once
// The frame's clock. The world advances it from the dt its caller hands in; nothing in the
// engine core reads the wall clock.
#include <cstdint>

namespace hs {

struct Time {
    static constexpr float kMaxDelta = 1.0f / 3.0f;
    static constexpr int kMaxPhysicsSteps = 8;

    float deltaTime = 0;          // scaled, clamped to kMaxDelta before scaling
    float unscaledDeltaTime = 0;  // clamped, not scaled
    float timeScale = 1;          // 0 stands scaled time still
    float fixedDeltaTime = 0.02f;
    float time = 0;               // scaled seconds since the world began
    float unscaledTime = 0;
    float physicsAccumulator = 0;
    uint64_t frameCount = 0;
    bool inPhysicsStep = false;

    // The delta a hook should use: the fixed step inside a physics step, the frame's otherwise.
    float Delta() const { return inPhysicsStep ? fixedDeltaTime : deltaTime; }
};

} // namespace hs
