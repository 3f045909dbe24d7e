#pragma once
// The runner: runs the route one leg per stage, stops at the stage's trigger and hands over to
// the hide phase, vanishes into the chosen disguise, comes back when the seeker has passed and
// runs on, and wins at the escape trigger; when caught it shows the caught pose at the stage's
// caught place. It reads no input: every change comes from the event bus or its own trigger
// contacts. The scene owns the route points; the runner drives its own rigid body and animator.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/sequence/Sequence.h"

namespace hs {

class Animator;
class RigidBody;
class SceneObject;
class Transform;

class PlayerController : public Component {
public:
    float speed = 0;  // scene units per second
    // Entry k is the head point of leg k + 1 and where the runner is put once the seeker has
    // passed stage k + 1; the entry after the last stage heads for the escape.
    std::vector<Ref<Transform>> scenePoints;
    // Per stage (entry stage − 1), the yaw in degrees of the caught pose. Where a stage has no
    // entry, stages 1 to 3 take their fixed angles and later stages keep the runner's heading.
    std::vector<float> caughtAngles;
    // Seconds the runner stands at the escape trigger playing its animator's "Cheer" state
    // before it boards and the escape is told; 0 boards at once.
    float cheerSeconds = 0;
    // Seconds the runner crouches (its animator's "Crouch" state) into the disguise before it
    // vanishes; 0 vanishes at once.
    float crouchSeconds = 0;

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnTriggerContact(Collider& other) override;
    void OnDestroy() override;

    // Whether touching `trigger` stops the runner at `stage`: the fixed names "First", "Second"
    // and "Third" for stages 1 to 3, or a StageStop carrying the stage's number.
    static bool IsStopOf(const SceneObject& trigger, int stage);

    // Puts the runner where `stage` begins, as it stands once the seeker has passed the stage
    // before: at that stage's point, facing on, with the level controller at `stage`. Stage 1
    // begins where the scene put the runner.
    void StartAtStage(int stage);

    bool IsCatched() const { return isCatched; }
    bool IsNotHide() const { return isNotHide; }

private:
    void Listen(bool add);
    void StartRun();
    void Hide(int dummy);
    void EnemyLeave();
    void BeCatched();
    void NotHide();
    void Board();
    Sequence CheerThenBoard();
    void Vanish();
    Sequence CrouchThenVanish();
    // scenePoints entry `currentSceneIndex` − 1, when there is one.
    Ref<Transform> PointOfStage(int stage) const;
    // IsStopOf, remembered for the last object within one frame: an object of many colliders
    // makes a contact with each, and its components are searched once, not once per contact.
    bool IsStopHere(SceneObject& trigger, int stage);
    struct StopMemo {
        Ref<SceneObject> object;
        int stage = 0;
        size_t components = 0;
        uint64_t frame = 0;
        bool stop = false;
    } stopMemo_;

    bool isGoNextScene = true;
    bool isCatched = false;
    bool isNotHide = false;
    bool isCheering = false;
    bool isCrouching = false;
    Ref<RigidBody> rigid;
    Ref<Animator> anim;
    Ref<Transform> target;
};

} // namespace hs
