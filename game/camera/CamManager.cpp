/*
 * Carries the camera through its poses by changing its parent, tweening it, and copying the
 * runner's movement. SetToPlayer arms a timer that OnPhysicsStep counts up; at changeCamTime it
 * starts ChangeCamPos, whose completion callback measures `offset` and sets canFollow. From then
 * on each physics step places the camera from the runner's position and `offset`. SnapToPlayer
 * reaches that same following state in one call.
 */
#include "game/camera/CamManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/tween/Tween.h"
#include "game/core/EventCenter.h"
#include "game/core/GameManager.h"

namespace hs {

Ref<CamManager> CamManager::_instance;

void CamManager::OnCreate() {
    EventCenter::AddListener(EventDefine::PlayerFind, CallBack<Transform*>::Connect<&CamManager::PlayerFind>(this));
    EventCenter::AddListener(EventDefine::NotHide, CallBack<>::Connect<&CamManager::PlayerNotHide>(this));
    _instance = this;
}

void CamManager::OnStart() {
    // The rig moves between the runner and the game manager in play: both have room for it.
    if (player) player->ReserveChildren(1);
    if (GameManager* gm = GameManager::_instance.Get()) gm->GetTransform().ReserveChildren(1);
}

void CamManager::OnDestroy() {
    EventCenter::RemoveListener(EventDefine::PlayerFind, CallBack<Transform*>::Connect<&CamManager::PlayerFind>(this));
    EventCenter::RemoveListener(EventDefine::NotHide, CallBack<>::Connect<&CamManager::PlayerNotHide>(this));
}

void CamManager::SetToPlayer() {
    // The timer is left as it is: a second call before the glide counts on from where it was.
    if (player) GetTransform().SetParent(player.Get(), true);
    // While the camera hangs under the runner, the parent carries it; following as well would
    // overwrite its position on each physics step.
    canFollow = false;
    isSetToPlayer = true;
}

void CamManager::OnPhysicsStep() {
    // The offset is runner minus camera, so subtracting it gives the camera's place: runner z 10
    // and camera z 4 make 6, and a runner at z 12 puts the camera at z 6.
    if (canFollow && player) GetTransform().SetPosition(player->Position() - offset);
    if (isSetToPlayer) {
        timer += GetTime().fixedDeltaTime;
        if (timer >= changeCamTime) {
            ChangeCamPos();
            timer = 0;
            isSetToPlayer = false;
        }
    }
}

void CamManager::ChangeCamPos() {
    Transform& t = GetTransform();
    Tween::LocalMove(t, localPosition_R, 1.5f).SetEase(Ease::Linear);
    // Both tweens last 1.5 seconds, so the callback on this one marks the end of the whole glide.
    Tween::LocalRotate(t, localAngle_R, 1.5f).SetEase(Ease::Linear).OnComplete([this] {
        // From here on only the position tracks the runner; the rotation stays as the glide
        // left it.
        if (GameManager* gm = GameManager::_instance.Get()) GetTransform().SetParent(&gm->GetTransform(), true);
        // Measured from the pose the glide reached, so the first followed step starts there
        // without a jump.
        if (player) offset = player->Position() - GetTransform().Position();
        canFollow = true;
    });
}

void CamManager::SnapToPlayer() {
    if (!player) return;
    Transform& t = GetTransform();
    // The pose is relative to the runner, so the runner must be the parent before the local values
    // are set.
    t.SetParent(player.Get(), false);
    t.SetLocalPosition(localPosition_R);
    t.SetLocalEulerAngles(localAngle_R);
    if (GameManager* gm = GameManager::_instance.Get()) t.SetParent(&gm->GetTransform(), true);
    offset = player->Position() - t.Position();
    canFollow = true;
    // Drops a countdown still pending, which would otherwise start the glide again.
    isSetToPlayer = false;
    timer = 0;
}

void CamManager::PlayerFind(Transform*) {
    canFollow = false;
    Transform& t = GetTransform();
    // The target is fixed here, 1.5 units ahead of the present pose; later turns don't bend the
    // path.
    Tween::Move(t, t.Position() + t.Forward() * 1.5f, 1.5f).SetEase(Ease::Linear);
}

void CamManager::PlayerNotHide() {
    if (player) GetTransform().SetParent(player.Get(), true);
    Tween::LocalRotate(GetTransform(), notHideAngle, 1.0f).SetEase(Ease::Linear);
}

HS_COMPONENT(CamManager) {
    type.OnePerScene();
    type.Field("localPosition_R", &CamManager::localPosition_R);
    type.Field("localAngle_R", &CamManager::localAngle_R);
    type.Field("notHideAngle", &CamManager::notHideAngle);
    type.Field("changeCamTime", &CamManager::changeCamTime);
    type.Field("player", &CamManager::player);
    type.Method("SetToPlayer", &CamManager::SetToPlayer);
    type.Method("ChangeCamPos", &CamManager::ChangeCamPos);
}

} // namespace hs
