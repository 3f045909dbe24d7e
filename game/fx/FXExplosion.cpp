/*
 * Finds the colliders in a sphere, pushes the bodies they belong to, then fires the object's
 * impulse source if it has one; the blast runs on start or when Explode is called.
 */
#include "game/fx/FXExplosion.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/vcam/ImpulseSource.h"
#include "game/util/VectorUtils.h"

namespace hs {

void FXExplosion::Explode() {
    // Passed through the transform, so the centre moves and turns with the object.
    const Vec3 centre = GetTransform().TransformPoint(offset);
    for (Collider* c : Physics::OverlapSphere(GetWorld(), centre, radius, layerMask)) {
        RigidBody* body = c->AttachedRigidBody();
        if (!body) continue;
        // The strength is drawn anew for each collider found, so bodies in one blast get different
        // pushes.
        body->AddExplosionForce(VectorUtils::Random(GetWorld().GetRandom(), forceRange), centre, radius, upward, ForceMode::Force);
    }
    // Outside the loop: one impulse per blast, even when no body was hit.
    if (ImpulseSource* impulse = GetComponent<ImpulseSource>()) impulse->GenerateImpulse();
}

void FXExplosion::OnStart() {
    if (explodeOnStart) Explode();
}

HS_COMPONENT(FXExplosion) {
    type.Field("layerMask", &FXExplosion::layerMask);
    type.Field("explodeOnStart", &FXExplosion::explodeOnStart);
    type.Field("offset", &FXExplosion::offset);
    type.Field("radius", &FXExplosion::radius);
    type.Field("forceRange", &FXExplosion::forceRange);
    type.Field("upward", &FXExplosion::upward);
    type.Method("Explode", &FXExplosion::Explode);
}

} // namespace hs
