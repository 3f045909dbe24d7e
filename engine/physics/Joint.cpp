#include "engine/physics/Joint.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/physics/RigidBody.h"

namespace hs {

Vec3 Joint::ConnectedPoint() const {
    if (RigidBody* other = connectedBody.Get()) return other->GetTransform().TransformPoint(connectedAnchor);
    return connectedAnchor;
}

float Joint::Separation() const { return Vec3::Distance(GetTransform().TransformPoint(anchor), ConnectedPoint()); }

void Joint::OnPhysicsStep() {
    RigidBody* self = GetComponent<RigidBody>();
    if (!self || !self->IsActiveAndEnabled()) return;
    // A connected body that is gone leaves nothing to hold on to; one switched off still holds
    // its end where it is, without being moved itself.
    if (connectedBody.IsSet() && !connectedBody) return;
    RigidBody* other = connectedBody.Get();
    const bool otherMoves = other && other->IsActiveAndEnabled();
    const Vec3 pointA = GetTransform().TransformPoint(anchor);
    if (!configured_) {
        configured_ = true;
        if (autoConfigureConnectedAnchor)
            connectedAnchor = connectedBody ? connectedBody->GetTransform().InverseTransformPoint(pointA) : pointA;
    }
    const float invA = self->isKinematic || self->mass <= 0 ? 0.0f : 1.0f / self->mass;
    const float invB = !otherMoves || other->isKinematic || other->mass <= 0 ? 0.0f : 1.0f / other->mass;
    if (invA + invB == 0) return;
    const float dt = GetTime().fixedDeltaTime;
    if (dt <= 0) return;
    const Vec3 pointB = ConnectedPoint();
    const Vec3 velA = self->Velocity();
    const Vec3 velB = otherMoves ? other->Velocity() : Vec3{};
    // The relative velocity the points need to close the chosen share of the gap this step.
    const Vec3 wanted = (pointB - pointA) * (std::clamp(stiffness, 0.0f, 1.0f) / dt);
    const Vec3 change = wanted - (velA - velB);
    const float share = 1.0f / (invA + invB);
    if (invA > 0) self->SetVelocity(velA + change * (invA * share));
    if (invB > 0) other->SetVelocity(velB - change * (invB * share));
}

HS_COMPONENT(Joint) {
    type.Field("connectedBody", &Joint::connectedBody);
    type.Field("anchor", &Joint::anchor);
    type.Field("connectedAnchor", &Joint::connectedAnchor);
    type.Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor);
    type.Field("stiffness", &Joint::stiffness);
}

} // namespace hs
