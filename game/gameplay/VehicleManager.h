#pragma once
// The escape vehicle: parked until the runner reaches the escape trigger, then it drives off
// along the world's X axis (or, when the level asks, along its own forward) for as long as the
// scene lives. It owns nothing but its own motion.
#include "engine/core/Component.h"

namespace hs {

class VehicleManager : public Component {
public:
    float speed = 0;  // scene units per second
    // A level whose road does not run along world X drives the vehicle the way it faces.
    bool alongForward = false;

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void PlayerEscape();
    bool isEscape = false;
};

} // namespace hs
