#pragma once
// A shot the main camera can show: a pose (its own transform, or a follow target plus an
// offset) and a field of view. The camera brain shows the live virtual camera (active and
// enabled) with the highest priority, the one made live last winning a tie.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace hs {

class VirtualCamera : public Component {
public:
    int priority = 10;
    Ref<Transform> follow;   // when set, the shot sits at follow's position + followOffset
    Ref<Transform> lookAt;   // when set, the shot aims at it
    Vec3 followOffset{0, 3, -6};
    float fieldOfView = 60.0f;
    float blendTime = -1;    // seconds of the blend into this shot; negative: the brain's

    void OnEnable() override;
    void OnDisable() override;
    // When this camera last became live, for ties in priority.
    uint64_t LiveSince() const { return liveSince_; }

    Vec3 ShotPosition() const;
    Quat ShotRotation() const;

private:
    uint64_t liveSince_ = 0;
};

} // namespace hs
