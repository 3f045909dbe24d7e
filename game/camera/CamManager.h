#pragma once
// The game camera's follow behaviour. It hangs the camera under the runner when a leg starts,
// glides it to a fixed pose behind the runner after a delay, and then follows the runner by
// position alone from under the level root. It also pushes in when the seeker finds the
// runner and turns to a set angle when the runner failed to hide. The camera's scene object
// owns it; the runner calls SetToPlayer through `_instance`.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"

namespace hs {

class Transform;

class CamManager : public Component {
public:
    // The last one created wins; never cleared.
    static Ref<CamManager> _instance;

    Vec3 localPosition_R;   // pose relative to the runner at the end of the glide
    Vec3 localAngle_R;      // Euler degrees
    Vec3 notHideAngle;      // Euler degrees relative to the runner when it failed to hide
    float changeCamTime = 2.5f;
    Ref<Transform> player;

    void SetToPlayer();
    void ChangeCamPos();
    // Puts the camera at once where the glide leaves it, following the runner: where it is while
    // a leg after the first is run.
    void SnapToPlayer();

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnDestroy() override;

    bool IsFollowing() const { return canFollow; }
    bool IsGlidePending() const { return isSetToPlayer; }
    float Timer() const { return timer; }

private:
    void PlayerFind(Transform* playerPos);
    void PlayerNotHide();

    bool isSetToPlayer = false;
    Vec3 offset;
    float timer = 0;
    bool canFollow = false;
};

} // namespace hs
