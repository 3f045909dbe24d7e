/*
 * Moves a character between animation and physics by switching its listed bodies, their colliders,
 * the animator and the rig together. SetEnableRagdoll drives the other setters and, when switching
 * on, hands each carried object to Detach. FindObjects or scene data must have filled the body
 * list first, since the setters reach only what it holds.
 */
#include "game/fx/FXRagdoll.h"

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/render/AnimationRig.h"
#include "game/fx/FXUtils.h"
#include "game/fx/ObjectCopier.h"

namespace hs {

void FXRagdoll::SetIsKinematic(bool value) {
    isKinematic = value;
    for (auto& b : rigidbodies)
        if (b) b->SetKinematic(value);
}

void FXRagdoll::SetIsTrigger(bool value) {
    isTrigger = value;
    // One collider per body: the first on the body's own object.
    for (auto& b : rigidbodies)
        if (b)
            if (Collider* c = b->Owner().GetComponent<Collider>()) c->isTrigger = value;
}

void FXRagdoll::SetCollisionDetecionMode(CollisionDetectionMode value) {
    collisionDetecionMode = value;
    for (auto& b : rigidbodies)
        if (b) b->SetCollisionDetectionMode(value);
}

// The flag is inverted for everything but enableRagdoll itself: true gives kinematic false,
// trigger false, animator and rig disabled.
void FXRagdoll::SetEnableRagdoll(bool value) {
    enableRagdoll = value;
    SetIsKinematic(!value);
    SetIsTrigger(!value);
    if (animator) animator->SetEnabled(!value);
    if (animationRig) animationRig->SetEnabled(!value);
    if (value) {
        // An inactive carried object means this list was detached already (or was never shown):
        // the walk stops there, so a second switch-on makes no further copies.
        for (auto& o : detachableObjects) {
            if (!o) continue;
            if (!o->ActiveSelf()) break;
            Detach(*o);
        }
    } else {
        for (auto& o : detachableObjects)
            if (o) o->SetActive(true);
    }
}

// Copies the object without a parent, so the copy no longer follows the character.
void FXRagdoll::Detach(SceneObject& carried) {
    SceneObject& copy = ObjectCopier::Copy(carried, nullptr);
    // The copy's own effect controller would otherwise go on driving it, for instance spinning or
    // scaling it.
    if (FXUtils* fx = copy.GetComponent<FXUtils>()) GetWorld().DestroyImmediate(*fx);
    // The copy's body is not in rigidbodies, so SetIsKinematic does not reach it; it has to be
    // freed here to fall.
    if (RigidBody* body = copy.GetComponent<RigidBody>()) body->SetKinematic(false);
    copy.GetTransform().SetPosition(carried.GetTransform().Position());
    copy.GetTransform().SetRotation(carried.GetTransform().Rotation());
    // Hidden only after copying, because the copier carries the active state over and the copy
    // would be hidden too.
    carried.SetActive(false);
}

// Replaces the list rather than adding to it, and leaves it alone when rigRoot is empty. Bodies
// found here do not receive the stored kinematic, trigger or collision settings until a setter is
// called.
void FXRagdoll::FindObjects() {
    if (!rigRoot) return;
    std::vector<RigidBody*> found;
    rigRoot->Owner().GetComponentsInChildren<RigidBody>(found, false);
    rigidbodies.assign(found.begin(), found.end());
    if (!animator) animator = GetComponent<Animator>();
}

void FXRagdoll::RemoveAll() {
    World& world = GetWorld();
    for (auto& b : rigidbodies) {
        if (!b) continue;
        SceneObject& o = b->Owner();
        if (Collider* c = o.GetComponent<Collider>()) world.DestroyImmediate(*c);
        if (Joint* j = o.GetComponent<Joint>()) world.DestroyImmediate(*j);
        // Fetched again through the reference, not from a pointer held across the two removals
        // above. The list keeps its length; its entries are left empty, and the setters skip
        // those.
        if (RigidBody* body = b.Get()) world.DestroyImmediate(*body);
    }
}

HS_COMPONENT(FXRagdoll) {
    type.Field("animator", &FXRagdoll::animator);
    type.Field("animationRig", &FXRagdoll::animationRig);
    type.Field("rigidbodies", &FXRagdoll::rigidbodies);
    type.Field("detachableObjects", &FXRagdoll::detachableObjects);
    type.Field("rigRoot", &FXRagdoll::rigRoot);
    type.Method("SetEnableRagdoll", &FXRagdoll::SetEnableRagdoll);
    type.Method("SetIsKinematic", &FXRagdoll::SetIsKinematic);
    type.Method("SetIsTrigger", &FXRagdoll::SetIsTrigger);
    type.Method("SetCollisionDetecionMode", &FXRagdoll::SetCollisionDetecionMode);
    type.Method("FindObjects", &FXRagdoll::FindObjects);
    type.Method("RemoveAll", &FXRagdoll::RemoveAll);
}

} // namespace hs
