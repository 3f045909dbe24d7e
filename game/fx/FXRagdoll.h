#pragma once
// Switches a rigged character between animated and physical. Off: kinematic bodies, trigger
// colliders, animator and rig on, carried objects shown. On: dynamic bodies, solid colliders,
// animator and rig off, and each carried object replaced by a loose copy that falls on its own.
// The copies are left to the scene; the ragdoll does not track them. Two set-up operations
// collect the bodies under the rig's root or strip them. Nothing is applied on creation: until
// EnableRagdoll is first written the character stays as the scene left it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/physics/RigidBody.h"

namespace hs {

class Animator;
class AnimationRig;
class SceneObject;
class Transform;

class FXRagdoll : public Component {
public:
    Ref<Animator> animator;
    Ref<AnimationRig> animationRig;
    std::vector<Ref<RigidBody>> rigidbodies;
    std::vector<Ref<SceneObject>> detachableObjects;
    Ref<Transform> rigRoot;

    // Each setter stores the value and applies it to every listed body.
    bool IsKinematic() const { return isKinematic; }
    void SetIsKinematic(bool value);
    bool IsTrigger() const { return isTrigger; }
    void SetIsTrigger(bool value);
    CollisionDetectionMode CollisionDetecionMode() const { return collisionDetecionMode; }
    void SetCollisionDetecionMode(CollisionDetectionMode value);

    bool EnableRagdoll() const { return enableRagdoll; }
    void SetEnableRagdoll(bool value);

    // Fills `rigidbodies` from rigRoot and its active descendants; finds the animator on this
    // object when none is set.
    void FindObjects();
    // Destroys at once each listed body's collider, joint and body, in that order.
    void RemoveAll();

private:
    HS_REFLECT_FRIEND(FXRagdoll);
    void Detach(SceneObject& carried);

    bool isKinematic = false;
    bool isTrigger = false;
    CollisionDetectionMode collisionDetecionMode = CollisionDetectionMode::Discrete;
    bool enableRagdoll = false;
};

} // namespace hs
