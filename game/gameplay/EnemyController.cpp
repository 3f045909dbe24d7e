/*
 * Event callbacks choose a destination and set animator bools and flags; OnUpdate reads them each
 * frame to set the agent's speed and to test distances for a catch. Trigger contacts broadcast
 * events such as PlayerFind and Back, which return to this same object through the bus. Behaviour
 * that spans pauses runs as sequences, which steer through the same destination and bools. The
 * stage number in GameManager selects the catch point and whether a second look is due.
 */
#include "game/gameplay/EnemyController.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/SphereCollider.h"
#include "game/core/EventCenter.h"
#include "game/core/GameManager.h"

namespace hs {

namespace {
// The argument types are deduced from the callback, so events with and without a payload can share
// one list.
template <class... A> void Toggle(bool add, EventDefine e, CallBack<A...> callBack) {
    add ? EventCenter::AddListener(e, callBack) : EventCenter::RemoveListener(e, callBack);
}
} // namespace

// One list for adding and removing, so the destruction removes exactly what the creation added.
void EnemyController::Listen(bool add) {
    Toggle(add, EventDefine::EnemyRunToNextPoint, CallBack<>::Connect<&EnemyController::RunToNextPoint>(this));
    Toggle(add, EventDefine::ChaseStart, CallBack<>::Connect<&EnemyController::GameStart>(this));
    Toggle(add, EventDefine::PlayerFind, CallBack<Transform*>::Connect<&EnemyController::PlayerFind>(this));
    Toggle(add, EventDefine::PlayerCatched, CallBack<>::Connect<&EnemyController::PlayerCatched>(this));
    Toggle(add, EventDefine::WrongHide, CallBack<>::Connect<&EnemyController::WrongHide>(this));
    Toggle(add, EventDefine::Back, CallBack<>::Connect<&EnemyController::PlayerEscape>(this));
    Toggle(add, EventDefine::NotHide, CallBack<>::Connect<&EnemyController::PlayerNotHide>(this));
}

void EnemyController::OnCreate() {
    navMesh = GetComponent<NavAgent>();
    anim = GetComponent<Animator>();
    radar = GetComponent<SphereCollider>();
    Listen(true);
}

void EnemyController::OnDestroy() { Listen(false); }

void EnemyController::OnStart() {
    if (navMesh) {
        if (!targets.empty() && targets[0]) navMesh->SetDestination(targets[0]->Position());
        // The destination is already set, but the seeker stands: OnUpdate does not reach its speed
        // rule until isGameStart is true.
        navMesh->speed = 0;
    }
    SetRadar(false);
}

void EnemyController::SetRadar(bool on) {
    if (radar) radar->SetEnabled(on);
}

// Sets only where to go; whether the seeker moves is up to the animator bools. An empty point
// leaves the old destination in force.
void EnemyController::WalkTo(const Ref<Transform>& point) {
    if (navMesh && point) navMesh->SetDestination(point->Position());
}

Ref<Transform> EnemyController::CatchPointOfCurrentStage() const {
    GameManager* gm = GameManager::_instance.Get();
    if (!gm) return {};
    // Stages count from 1, so stage 2 reads catchPos[1]. Stage 0 gives -1, which becomes a huge
    // size_t and fails the range test.
    size_t i = static_cast<size_t>(gm->currentSceneIndex - 1);
    return i < catchPos.size() ? catchPos[i] : Ref<Transform>();
}

void EnemyController::OnUpdate() {
    GameManager* gm = GameManager::_instance.Get();
    if (!gm || !gm->isGameStart) return;
    Vec3 here = GetTransform().Position();
    // The no-hide catch takes 2.0 itself; the found spot must be nearer than 3.0.
    if (isNotHide && player && Vec3::Distance(here, player->Position()) <= 2.0f) {
        EventCenter::Broadcast(EventDefine::PlayerCatched);
        // Cleared so that the following frames do not repeat this catch.
        isNotHide = false;
    }
    if (isCatchPlayer && player && Vec3::Distance(player->Position(), here) < 3.0f)
        EventCenter::Broadcast(EventDefine::PlayerCatched);
    size_t next = static_cast<size_t>(nextTargetIndex);
    if (anim && next < targets.size() && targets[next] && Vec3::Distance(here, targets[next]->Position()) < 0.5f) {
        anim->SetBool("IsRun", false);
        // Back where it stands after its second look: should it have gone round the pass
        // trigger on its way, the runner still runs on.
        if (lookState == LookState::Done && lookStage == gm->currentSceneIndex) Passed();
    }
    if (!navMesh || !anim) return;
    // Running speed waits for the "Running" clip as well as the bool, so the seeker does not slide
    // at full speed before the clip plays. The speed is rewritten every frame from here on, so a
    // value set elsewhere lasts only until the next update.
    if (anim->GetBool("IsRun") && anim->CurrentClipName(0) == "Running") navMesh->speed = runSpeed;
    else if (anim->GetBool("IsWalk")) navMesh->speed = walkSpeed;
    else navMesh->speed = 0;
}

void EnemyController::GameStart() {
    if (anim) anim->SetBool("IsRun", true);
}

void EnemyController::RunToNextPoint() {
    // At the last entry nothing changes: with 3 targets, index 2 gives 2 + 1 >= 3. An empty list
    // returns here as well.
    if (static_cast<size_t>(nextTargetIndex) + 1 >= targets.size()) return;
    ++nextTargetIndex;
    WalkTo(targets[static_cast<size_t>(nextTargetIndex)]);
    if (anim) anim->SetBool("IsRun", true);
}

// An index out of range or an empty entry changes nothing. The chosen entry becomes the current
// target, so the next RunToNextPoint heads for index + 1.
void EnemyController::StartAtTarget(int index) {
    if (index < 0 || static_cast<size_t>(index) >= targets.size() || !targets[static_cast<size_t>(index)]) return;
    nextTargetIndex = index;
    Vec3 at = targets[static_cast<size_t>(index)]->Position();
    if (navMesh) {
        navMesh->Warp(at);
        // Replaces any earlier destination, which would otherwise draw the seeker away from its
        // new place.
        navMesh->SetDestination(at);
    } else {
        GetTransform().SetPosition(at);
    }
}

void EnemyController::WrongHide() {
    WalkTo(CatchPointOfCurrentStage());
    if (anim) anim->SetBool("IsWalk", true);
    // This flag is what lets OnTriggerContact turn a contact with a HidePosition into PlayerFind.
    isLookForPlayer = true;
    SetRadar(true);
}

void EnemyController::PlayerNotHide() {
    WalkTo(CatchPointOfCurrentStage());
    SetRadar(true);
    // Arms the 2.0 distance test in OnUpdate, which also needs `player` to be set, as a contact
    // with the Player does.
    isNotHide = true;
    if (anim) anim->SetBool("IsWalk", true);
}

void EnemyController::OnTriggerContact(Collider& other) {
    const SceneObject& o = other.Owner();
    if (o.CompareTag("NextScene")) {
        GameManager* gm = GameManager::_instance.Get();
        int stage = gm ? gm->currentSceneIndex : 0;
        // For a stage listed in secondLooks, the first contact starts the look, a contact while in
        // Back is ignored, and one after Done counts as a pass. A stage not listed passes at once.
        if (lookState == LookState::Back && lookStage == stage) {
            // Crossing back on its way to the second look: the runner stays hidden.
        } else if (lookStage != stage && LooksTwiceAt(stage) && !isLookForPlayer && !isNotHide) {
            // Both are set before the sequence starts, so a contact during its first pause already
            // meets the Back case.
            lookStage = stage;
            lookState = LookState::Back;
            StartSequence(*this, "SecondLook");
        } else {
            Passed();
        }
    }
    // The payload is the hiding spot's transform, which PlayerFind then walks to.
    if (isLookForPlayer && o.CompareTag("HidePosition")) EventCenter::Broadcast(EventDefine::PlayerFind, &other.GetTransform());
    if (o.CompareTag("Back")) EventCenter::Broadcast(EventDefine::Back);
    if (o.CompareTag("Player")) {
        player = &other.GetTransform();
        SetRadar(false);
    }
}

bool EnemyController::LooksTwiceAt(int stage) const {
    return std::find(secondLooks.begin(), secondLooks.end(), stage) != secondLooks.end();
}

void EnemyController::Passed() {
    // Leaving Done keeps OnUpdate from broadcasting EnemyLeave again on each frame the seeker
    // stands at its target.
    if (lookState == LookState::Done) lookState = LookState::None;
    EventCenter::Broadcast(EventDefine::EnemyLeave);
}

// Fooled once, the seeker stops past the spot, walks back to where it searched from, looks
// again, and runs on to where it stands; the disguise that fooled it holds, so it passes.
Sequence EnemyController::SecondLook() {
    if (anim) anim->SetBool("IsRun", false);
    onSecondLook.Invoke();
    co_await WaitSeconds(0.8f);
    WalkTo(CatchPointOfCurrentStage());
    if (anim) anim->SetBool("IsWalk", true);
    Ref<Transform> back = CatchPointOfCurrentStage();
    // Ends within 0.6 of the catch point or after 8 seconds, so a blocked path cannot hold the
    // sequence for good. Without a catch point the loop is skipped.
    for (float waited = 0; back && waited < 8.0f && Vec3::Distance(GetTransform().Position(), back->Position()) > 0.6f;
         waited += GetTime().deltaTime)
        co_await NextFrame{};
    if (anim) anim->SetBool("IsWalk", false);
    co_await WaitSeconds(1.0f);
    // Set before the run resumes: from now on a pass contact or the arrival at the target
    // broadcasts EnemyLeave.
    lookState = LookState::Done;
    onSecondLookOver.Invoke();
    size_t next = static_cast<size_t>(nextTargetIndex);
    if (next < targets.size()) WalkTo(targets[next]);
    if (anim) anim->SetBool("IsRun", true);
}

void EnemyController::PlayerFind(Transform* playerPos) {
    // Unless it is still running, the speed rule now stands the seeker still for the pause.
    if (anim) anim->SetBool("IsWalk", false);
    StartSequence(*this, WalkToPlayer(Ref<Transform>(playerPos)));
}

// The Ref is taken by value, so the coroutine keeps its own copy across the wait.
Sequence EnemyController::WalkToPlayer(Ref<Transform> playerPos) {
    co_await WaitSeconds(0.5f);
    WalkTo(playerPos);
    if (anim) anim->SetBool("IsWalk", true);
    // For a find raised by OnTriggerContact this is the hiding spot, so OnUpdate's 3.0 test
    // measures the distance to the spot.
    player = playerPos;
    SetRadar(false);
    // Set after the pause, so that test cannot end the chase during the half second, however near
    // the seeker already is.
    isCatchPlayer = true;
}

void EnemyController::PlayerCatched() {
    // Without this the speed rule in OnUpdate would set the walking speed again on the next frame.
    if (anim) anim->SetBool("IsWalk", false);
    if (navMesh) navMesh->speed = 0;
    if (GameManager* gm = GameManager::_instance.Get()) gm->isGameFailed = true;
}

void EnemyController::PlayerEscape() {
    // Further Back contacts are ignored once the flag is set, so they do not start another
    // RunBack.
    if (isDoBack) return;
    if (anim) anim->SetBool("IsRun", false);
    StartSequence(*this, "RunBack");
    isDoBack = true;
}

Sequence EnemyController::RunBack() {
    co_await WaitSeconds(1.2f);
    // nextTargetIndex stays: reaching entry 0 only stops the run when it is also the target.
    if (!targets.empty()) WalkTo(targets[0]);
    if (anim) anim->SetBool("IsRun", true);
}

HS_COMPONENT(EnemyController) {
    type.Field("runSpeed", &EnemyController::runSpeed);
    type.Field("walkSpeed", &EnemyController::walkSpeed);
    type.Field("targets", &EnemyController::targets);
    type.Field("catchPos", &EnemyController::catchPos);
    type.Field("secondLooks", &EnemyController::secondLooks);
    type.Field("onSecondLook", &EnemyController::onSecondLook);
    type.Field("onSecondLookOver", &EnemyController::onSecondLookOver);
    // These names must match the strings given to StartSequence. WalkToPlayer takes an argument
    // and is started by a direct call instead.
    type.Sequence("RunBack", &EnemyController::RunBack);
    type.Sequence("SecondLook", &EnemyController::SecondLook);
}

} // namespace hs
