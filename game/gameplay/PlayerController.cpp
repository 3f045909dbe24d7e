/*
 * Drives the runner through event bus callbacks, trigger contacts and the physics step. Handlers
 * mostly set the animator's "IsRun" flag and the current target, and the physics step turns these
 * into velocity. The stage number lives in the GameManager: a stop trigger matching it opens the
 * hide phase, and EnemyLeave advances it and aims the runner at the next point. The isGoNextScene
 * flag links the two, so a stage is left only after its stop was touched. Crouching and cheering
 * run as timed sequences, each guarded by its own flag.
 */
#include "game/gameplay/PlayerController.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "game/camera/CamManager.h"
#include "game/core/EventCenter.h"
#include "game/core/GameManager.h"
#include "game/gameplay/StageStop.h"

namespace hs {

namespace {

template <class... A> void Toggle(bool add, EventDefine e, CallBack<A...> callBack) {
    add ? EventCenter::AddListener(e, callBack) : EventCenter::RemoveListener(e, callBack);
}

void PlayAt(const Ref<ParticleEmitter>& effect, Vec3 position) {
    if (!effect) return;
    effect->GetTransform().SetPosition(position);
    effect->Play(true);
}

void AttachCamera() {
    if (CamManager* cam = CamManager::_instance.Get()) cam->SetToPlayer();
}

} // namespace

// One list for adding and removing, so the destruction removes exactly what the creation added.
void PlayerController::Listen(bool add) {
    Toggle(add, EventDefine::ChaseStart, CallBack<>::Connect<&PlayerController::StartRun>(this));
    Toggle(add, EventDefine::ShowTransform, CallBack<int>::Connect<&PlayerController::Hide>(this));
    Toggle(add, EventDefine::EnemyLeave, CallBack<>::Connect<&PlayerController::EnemyLeave>(this));
    Toggle(add, EventDefine::PlayerCatched, CallBack<>::Connect<&PlayerController::BeCatched>(this));
    Toggle(add, EventDefine::NotHide, CallBack<>::Connect<&PlayerController::NotHide>(this));
}

// Listening lasts from creation to destruction, not just while active: Vanish deactivates the
// runner, and EnemyLeave or BeCatched must still reach it to bring it back.
void PlayerController::OnCreate() {
    rigid = GetComponent<RigidBody>();
    anim = GetComponent<Animator>();
    Listen(true);
}

void PlayerController::OnDestroy() { Listen(false); }

// This overwrites the target, so a StartAtStage call keeps its own target only if it comes after
// this.
void PlayerController::OnStart() { target = PointOfStage(1); }

Ref<Transform> PlayerController::PointOfStage(int stage) const {
    // Stage 0 wraps to a huge index and fails the bounds check, so it yields an empty reference
    // just as a stage past the end does.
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
    // Reached when the flag is off or a clip other than "Running" plays, so the runner stands
    // still until the run clip is current.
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
        if (IsStopHere(other.Owner(), gm->currentSceneIndex)) {
            if (anim) anim->SetBool("IsRun", false);
            if (gm->gameUI) gm->gameUI->SetActive(true);
            // Arms EnemyLeave, which ignores its event until a stop has been touched.
            isGoNextScene = false;
        }
    }
    if (o.CompareTag("EnemyChase")) EventCenter::Broadcast(EventDefine::EnemyRunToNextPoint);
    // Several contacts can arrive while the runner cheers; the flag keeps a second sequence from
    // starting and the escape from being told twice.
    if (o.CompareTag("Escape") && !isCheering) {
        if (cheerSeconds <= 0) {
            Board();
            return;
        }
        isCheering = true;
        StartSequence(*this, CheerThenBoard());
    }
}

void PlayerController::Board() {
    EventCenter::Broadcast(EventDefine::Escape);
    if (GameManager* gm = GameManager::_instance.Get()) gm->isGameSucceeded = true;
    Owner().SetActive(false);
}

Sequence PlayerController::CheerThenBoard() {
    // Without the run flag the runner stands where it is, turned to the player to cheer.
    if (Camera* cam = Camera::Main(GetWorld())) {
        Vec3 to = cam->GetTransform().Position() - GetTransform().Position();
        // Yaw from the horizontal offset, in degrees: a camera at x = 3, z = 0 from the runner
        // gives 90. A camera straight above has no heading, so the runner keeps its own.
        if (to.x * to.x + to.z * to.z > 1e-6f) GetTransform().SetEulerAngles(Vec3{0, std::atan2(to.x, to.z) * 57.29578f, 0});
    }
    if (anim) {
        anim->SetBool("IsRun", false);
        anim->Play("Cheer");
    }
    co_await WaitSeconds(cheerSeconds);
    Board();
}

bool PlayerController::IsStopHere(SceneObject& trigger, int stage) {
    StopMemo& m = stopMemo_;
    const uint64_t frame = GetWorld().GetTime().frameCount;
    // The answer is reused only while object, stage, component count and frame all match. The
    // stage is part of the key because EnemyLeave can advance it within a frame, and the count
    // catches a component added or removed in between.
    if (m.object.Get() != &trigger || m.stage != stage || m.components != trigger.Components().size() || m.frame != frame)
        m = {Ref<SceneObject>(trigger), stage, trigger.Components().size(), frame, IsStopOf(trigger, stage)};
    return m.stop;
}

bool PlayerController::IsStopOf(const SceneObject& trigger, int stage) {
    const std::string& n = trigger.Name();
    if ((n == "First" && stage == 1) || (n == "Second" && stage == 2) || (n == "Third" && stage == 3)) return true;
    bool found = false;
    trigger.ForEachComponent<StageStop>([&](const StageStop* s) { found = found || s->stage == stage; });
    return found;
}

void PlayerController::Hide(int dummy) {
    // -1 is the signal to clear the disguises, which this class broadcasts itself, so it must not
    // hide the runner. A further tap while it crouches or is already gone is ignored too.
    if (dummy == -1 || !Owner().ActiveInHierarchy() || isCrouching) return;
    if (crouchSeconds <= 0) {
        Vanish();
        return;
    }
    isCrouching = true;
    StartSequence(*this, CrouchThenVanish());
}

void PlayerController::Vanish() {
    Owner().SetActive(false);
    if (GameManager* gm = GameManager::_instance.Get()) PlayAt(gm->hideEffect, GetTransform().Position());
}

Sequence PlayerController::CrouchThenVanish() {
    if (anim) anim->Play("Crouch");
    co_await WaitSeconds(crouchSeconds);
    // Cleared before the runner vanishes; left set, it would make Hide refuse the next stage's
    // tap.
    isCrouching = false;
    // Back to the state the run starts from, for when the runner shows again.
    if (anim) anim->Play("Idle");
    Vanish();
}

void PlayerController::EnemyLeave() {
    if (isGoNextScene) return;
    GameManager* gm = GameManager::_instance.Get();
    if (!gm) return;
    Transform& t = GetTransform();
    // The target is still the finished stage's point here, so the move has to come before the
    // index advances. Leaving stage 1 puts the runner at scenePoints entry 0, then makes the stage
    // 2 and the target entry 1.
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

void PlayerController::StartAtStage(int stage) {
    GameManager* gm = GameManager::_instance.Get();
    if (!gm || stage < 1) return;
    // For stage 3 the runner is placed at entry 1 and heads for entry 2. For stage 1 the lookup is
    // empty and the runner stays where it is.
    if (Ref<Transform> from = PointOfStage(stage - 1)) {
        Transform& t = GetTransform();
        t.SetPosition(from->Position());
        t.SetRotation(from->Rotation());
    }
    gm->currentSceneIndex = stage;
    target = PointOfStage(stage);
}

void PlayerController::BeCatched() {
    // After NotHide the runner already shows the pose where it stands, so it is not moved to the
    // hiding place.
    if (isCatched || isNotHide) return;
    GameManager* gm = GameManager::_instance.Get();
    if (!gm) return;
    Transform& t = GetTransform();
    int stage = gm->currentSceneIndex;
    size_t i = static_cast<size_t>(stage - 1);
    if (i < gm->hidePositons.size() && gm->hidePositons[i]) t.SetPosition(gm->hidePositons[i]->Position());
    // Each stage's caught place faces the camera from its own side of the route.
    static constexpr float kFixedAngles[] = {135, -135, -45};
    // The level's own angle wins: with a single entry in caughtAngles, stage 2 falls back to -135.
    // The stage range check also keeps the index inside the fixed table.
    if (i < caughtAngles.size()) t.SetEulerAngles(Vec3{0, caughtAngles[i], 0});
    else if (stage >= 1 && stage <= 3) t.SetEulerAngles(Vec3{0, kFixedAngles[i], 0});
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
    type.Field("caughtAngles", &PlayerController::caughtAngles);
    type.Field("cheerSeconds", &PlayerController::cheerSeconds);
    type.Field("crouchSeconds", &PlayerController::crouchSeconds);
}

} // namespace hs
