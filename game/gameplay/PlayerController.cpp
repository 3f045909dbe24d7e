#include "game/gameplay/PlayerController.h"

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleEmitter.h"
#include "game/camera/CamManager.h"
#include "game/core/EventCenter.h"
#include "game/core/GameManager.h"

namespace hs {

namespace {

void PlayAt(const Ref<ParticleEmitter>& effect, Vec3 position) {
    if (!effect) return;
    effect->GetTransform().SetPosition(position);
    effect->Play(true);
}

void AttachCamera() {
    if (CamManager* cam = CamManager::_instance.Get()) cam->SetToPlayer();
}

} // namespace

void PlayerController::OnCreate() {
    rigid = GetComponent<RigidBody>();
    anim = GetComponent<Animator>();
    EventCenter::AddListener(EventDefine::ChaseStart, CallBack<>::Connect<&PlayerController::StartRun>(this));
    EventCenter::AddListener(EventDefine::ShowTransform, CallBack<int>::Connect<&PlayerController::Hide>(this));
    EventCenter::AddListener(EventDefine::EnemyLeave, CallBack<>::Connect<&PlayerController::EnemyLeave>(this));
    EventCenter::AddListener(EventDefine::PlayerCatched, CallBack<>::Connect<&PlayerController::BeCatched>(this));
    EventCenter::AddListener(EventDefine::NotHide, CallBack<>::Connect<&PlayerController::NotHide>(this));
}

void PlayerController::OnDestroy() {
    EventCenter::RemoveListener(EventDefine::ChaseStart, CallBack<>::Connect<&PlayerController::StartRun>(this));
    EventCenter::RemoveListener(EventDefine::ShowTransform, CallBack<int>::Connect<&PlayerController::Hide>(this));
    EventCenter::RemoveListener(EventDefine::EnemyLeave, CallBack<>::Connect<&PlayerController::EnemyLeave>(this));
    EventCenter::RemoveListener(EventDefine::PlayerCatched, CallBack<>::Connect<&PlayerController::BeCatched>(this));
    EventCenter::RemoveListener(EventDefine::NotHide, CallBack<>::Connect<&PlayerController::NotHide>(this));
}

void PlayerController::OnStart() { target = PointOfStage(1); }

Ref<Transform> PlayerController::PointOfStage(int stage) const {
    size_t i = static_cast<size_t>(stage - 1);
    return i < scenePoints.size() ? scenePoints[i] : Ref<Transform>();
}

void PlayerController::OnPhysicsStep() {
    if (!rigid || !anim) return;
    if (anim->GetBool("IsRun")) {
        const std::string& clip = anim->CurrentClipName(0);
        // Between the run flag and the run clip there is a transition; no clip at all says
        // nothing about the motion, so the velocity is left alone.
        if (clip.empty()) return;
        if (clip == "Running") {
            Transform& t = GetTransform();
            // The velocity takes the heading from before the turn: a change of heading shows in
            // the motion one step later.
            rigid->SetVelocity(t.Forward() * speed);
            if (target) t.LookAt(target->Position());
            return;
        }
    }
    rigid->SetVelocity(Vec3{});
}

void PlayerController::StartRun() {
    if (anim) anim->SetBool("IsRun", true);
    AttachCamera();
}

void PlayerController::OnTriggerContact(Collider& other) {
    GameManager* gm = GameManager::_instance.Get();
    const SceneObject& o = other.Owner();
    if (gm) {
        const std::string& n = o.Name();
        int stage = gm->currentSceneIndex;
        if ((n == "First" && stage == 1) || (n == "Second" && stage == 2) || (n == "Third" && stage == 3)) {
            if (anim) anim->SetBool("IsRun", false);
            if (gm->gameUI) gm->gameUI->SetActive(true);
            isGoNextScene = false;
        }
    }
    if (o.CompareTag("EnemyChase")) EventCenter::Broadcast(EventDefine::EnemyRunToNextPoint);
    if (o.CompareTag("Escape")) {
        EventCenter::Broadcast(EventDefine::Escape);
        if ((gm = GameManager::_instance.Get())) gm->isGameSucceeded = true;
        Owner().SetActive(false);
    }
}

void PlayerController::Hide(int dummy) {
    if (dummy == -1 || !Owner().ActiveInHierarchy()) return;
    Owner().SetActive(false);
    if (GameManager* gm = GameManager::_instance.Get()) PlayAt(gm->hideEffect, GetTransform().Position());
}

void PlayerController::EnemyLeave() {
    if (isGoNextScene) return;
    GameManager* gm = GameManager::_instance.Get();
    if (!gm) return;
    Transform& t = GetTransform();
    if (target) {
        t.SetPosition(target->Position());
        t.SetRotation(target->Rotation());
    }
    ++gm->currentSceneIndex;
    target = PointOfStage(gm->currentSceneIndex);
    EventCenter::Broadcast(EventDefine::ShowTransform, -1);
    Owner().SetActive(true);
    PlayAt(gm->showEffect, t.Position());
    if (anim) anim->SetBool("IsRun", true);
    isGoNextScene = true;
    AttachCamera();
}

void PlayerController::BeCatched() {
    if (isCatched || isNotHide) return;
    GameManager* gm = GameManager::_instance.Get();
    if (!gm) return;
    Transform& t = GetTransform();
    int stage = gm->currentSceneIndex;
    size_t i = static_cast<size_t>(stage - 1);
    if (i < gm->hidePositons.size() && gm->hidePositons[i]) t.SetPosition(gm->hidePositons[i]->Position());
    // Each stage's caught place faces the camera from its own side of the route.
    switch (stage) {
        case 1: t.SetEulerAngles(Vec3{0, 135, 0}); break;
        case 2: t.SetEulerAngles(Vec3{0, -135, 0}); break;
        case 3: t.SetEulerAngles(Vec3{0, -45, 0}); break;
        default: break;
    }
    EventCenter::Broadcast(EventDefine::ShowTransform, -1);
    PlayAt(gm->showEffect, t.Position());
    Owner().SetActive(true);
    if (anim) anim->Play("Catched", 0, 0);
    isCatched = true;
}

void PlayerController::NotHide() {
    if (anim) anim->Play("Catched", 0, 0);
    isNotHide = true;
}

HS_COMPONENT(PlayerController) {
    type.Field("speed", &PlayerController::speed);
    type.Field("scenePoints", &PlayerController::scenePoints);
}

} // namespace hs
