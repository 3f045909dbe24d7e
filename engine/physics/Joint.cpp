/*
 * Measures the gap between a joint's two anchor points and signs the joint in and out of the
 * physics world. ConnectedPoint decides whether connectedAnchor is read in the other body's local
 * space or in world space; Separation and the physics world's constraint code both rely on it.
 */
#include "engine/physics/Joint.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace hs {

Vec3 Joint::ConnectedPoint() const {
    if (RigidBody* other = connectedBody.Get()) return other->GetTransform().TransformPoint(connectedAnchor);
    return connectedAnchor;
}

float Joint::Separation() const { return Vec3::Distance(GetTransform().TransformPoint(anchor), ConnectedPoint()); }

void Joint::OnEnable() { GetWorld().System<PhysicsWorld>().AddJoint(*this); }

void Joint::OnDisable() {
    if (auto* p = GetWorld().FindSystem<PhysicsWorld>()) p->RemoveJoint(*this);
}

HS_COMPONENT(Joint) {
    type.Field("connectedBody", &Joint::connectedBody);
    type.Field("anchor", &Joint::anchor);
    type.Field("connectedAnchor", &Joint::connectedAnchor);
    type.Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor);
    type.Field("stiffness", &Joint::stiffness);
}

} // namespace hs
