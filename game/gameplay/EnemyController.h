#pragma once
// The seeker: walks the level's walkable surface through its navigation agent. It patrols a
// list of points one step per telling; at the end of each hide phase it runs on past the stage,
// searches the hiding spot and walks up to it, or walks up to the runner who did not hide, and
// then announces the catch. Its speed follows its animator, so it only runs once the run clip
// really plays. The scene owns the points; the seeker drives its own agent, animator and radar.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/EditorEvent.h"
#include "engine/sequence/Sequence.h"

namespace hs {

class Animator;
class NavAgent;
class SphereCollider;
class Transform;

class EnemyController : public Component {
public:
    float runSpeed = 0;
    float walkSpeed = 0;
    std::vector<Ref<Transform>> targets;   // patrol points; entry 0 is also the turn-back point
    std::vector<Ref<Transform>> catchPos;  // per stage, where the search walks to
    // Stages (counted from 1) where the seeker, fooled, comes back for a second look: at the
    // stage's pass trigger it turns, walks back to the catch point, looks, and only on its way
    // past again does the runner run on. None: every stage is passed at the first crossing.
    std::vector<int> secondLooks;
    // Called as the seeker turns back for a second look, and as it runs on after it: what the
    // player sees of it (the shipped base shows a "?" over the seeker between the two).
    EditorEvent onSecondLook;
    EditorEvent onSecondLookOver;

    Sequence WalkToPlayer(Ref<Transform> playerPos);
    Sequence RunBack();
    Sequence SecondLook();

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnTriggerContact(Collider& other) override;
    void OnDestroy() override;

    // Stands the seeker at patrol point `index`, as it stands there once it has run to it.
    void StartAtTarget(int index);

    int NextTargetIndex() const { return nextTargetIndex; }
    bool IsLookingForPlayer() const { return isLookForPlayer; }
    bool IsCatchingPlayer() const { return isCatchPlayer; }
    // The stage whose second look is under way or done, 0 before any.
    int SecondLookStage() const { return lookStage; }
    bool IsLookingBack() const { return lookState == LookState::Back; }

private:
    void Listen(bool add);
    void RunToNextPoint();
    void GameStart();
    void PlayerFind(Transform* playerPos);
    void PlayerCatched();
    void WrongHide();
    void PlayerEscape();
    void PlayerNotHide();
    void WalkTo(const Ref<Transform>& point);
    void SetRadar(bool on);
    Ref<Transform> CatchPointOfCurrentStage() const;

    int nextTargetIndex = 0;
    bool isLookForPlayer = false;
    bool isCatchPlayer = false;
    bool isDoBack = false;
    bool isNotHide = false;
    bool LooksTwiceAt(int stage) const;
    void Passed();
    enum class LookState { None, Back, Done };
    LookState lookState = LookState::None;
    int lookStage = 0;
    Ref<NavAgent> navMesh;
    Ref<Animator> anim;
    Ref<SphereCollider> radar;
    Ref<Transform> player;
};

} // namespace hs
