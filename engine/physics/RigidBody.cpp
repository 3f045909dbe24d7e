/*
 * Connects the RigidBody component to the Bullet body that the physics world keeps for it.
 * Enabling and disabling register and unregister the body, while creation and destruction only
 * tell the world to work out again which collider rides which body. Velocities go to the Bullet
 * body when there is one and are also kept in the component; forces and torques have no such copy
 * and are dropped without a Bullet body. Explosions are turned into a single push through
 * AddForce.
 */
#include "engine/physics/RigidBody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"

namespace hs {

HS_ENUM(CollisionDetectionMode) {
    type.Value("Discrete", CollisionDetectionMode::Discrete);
    type.Value("Continuous", CollisionDetectionMode::Continuous);
    type.Value("ContinuousDynamic", CollisionDetectionMode::ContinuousDynamic);
    type.Value("ContinuousSpeculative", CollisionDetectionMode::ContinuousSpeculative);
}

HS_ENUM(ForceMode) {
    type.Value("Force", ForceMode::Force);
    type.Value("Acceleration", ForceMode::Acceleration);
    type.Value("Impulse", ForceMode::Impulse);
    type.Value("VelocityChange", ForceMode::VelocityChange);
}

// Only settings are registered; the velocities and `entry_` are run-time state and stay out.
HS_COMPONENT(RigidBody) {
    type.Field("mass", &RigidBody::mass);
    type.Field("drag", &RigidBody::drag);
    type.Field("angularDrag", &RigidBody::angularDrag);
    type.Field("useGravity", &RigidBody::useGravity);
    type.Field("isKinematic", &RigidBody::isKinematic);
    type.Field("freezeRotation", &RigidBody::freezeRotation);
    type.Field("collisionDetectionMode", &RigidBody::collisionDetectionMode);
}

RigidBody::RigidBody() = default;
RigidBody::~RigidBody() = default;

// A body belongs to the colliders below it whether it is enabled or not: as one comes or goes
// the physics world looks again at which collider rides which body.
void RigidBody::OnCreate() { GetWorld().System<PhysicsWorld>().BodiesChanged(); }

// FindSystem can return null where System is used as a reference, so a body that goes when there
// is no physics world skips the call. OnDisable does the same.
void RigidBody::OnDestroy() {
    if (auto* p = GetWorld().FindSystem<PhysicsWorld>()) p->BodiesChanged();
}

void RigidBody::OnEnable() { GetWorld().System<PhysicsWorld>().AddBody(*this); }

void RigidBody::OnDisable() {
    if (auto* p = GetWorld().FindSystem<PhysicsWorld>()) p->RemoveBody(*this);
}

// Contacts and forces change the simulated velocity without touching `velocity_`, so the stored
// value is only the fallback.
Vec3 RigidBody::Velocity() const {
    btRigidBody* rb = PhysicsWorld::NativeBody(*this);
    return rb ? FromBt(rb->getLinearVelocity()) : velocity_;
}

void RigidBody::SetVelocity(Vec3 v) {
    velocity_ = v;
    if (btRigidBody* rb = PhysicsWorld::NativeBody(*this)) {
        rb->setLinearVelocity(ToBt(v));
        // A zero velocity does not wake a sleeping body.
        if (v.SqrLength() > 0) rb->activate(true);
    }
}

Vec3 RigidBody::AngularVelocity() const {
    btRigidBody* rb = PhysicsWorld::NativeBody(*this);
    return rb ? FromBt(rb->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::SetAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    if (btRigidBody* rb = PhysicsWorld::NativeBody(*this)) {
        rb->setAngularVelocity(ToBt(w));
        if (w.SqrLength() > 0) rb->activate(true);
    }
}

// Force and Acceleration add to the force Bullet applies over the next step; the other two change
// the velocity at once. With mass 2 and a force of 10, Acceleration applies 20, and Impulse adds 5
// to the velocity. The floor on the mass keeps the division finite.
void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    btRigidBody* rb = PhysicsWorld::NativeBody(*this);
    if (!rb || isKinematic) return;
    float m = std::max(1e-4f, mass);
    switch (mode) {
    case ForceMode::Force: rb->applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: rb->applyCentralForce(ToBt(force * m)); break;
    case ForceMode::Impulse: rb->setLinearVelocity(rb->getLinearVelocity() + ToBt(force / m)); break;
    case ForceMode::VelocityChange: rb->setLinearVelocity(rb->getLinearVelocity() + ToBt(force)); break;
    }
    // Bullet does not wake a sleeping body for a force or a new velocity, so without this the push
    // would have no effect on it.
    rb->activate(true);
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
    btRigidBody* rb = PhysicsWorld::NativeBody(*this);
    if (!rb || isKinematic) return;
    switch (mode) {
    case ForceMode::Force: rb->applyTorque(ToBt(torque)); break;
    case ForceMode::Acceleration:
        // Skips the inertia by adding one fixed step's worth of spin at once: a torque of 10 with
        // a step of 0.02 adds 0.2 radians per second.
        rb->setAngularVelocity(rb->getAngularVelocity() + ToBt(torque * GetTime().fixedDeltaTime));
        break;
    case ForceMode::Impulse: rb->applyTorqueImpulse(ToBt(torque)); break;
    case ForceMode::VelocityChange: rb->setAngularVelocity(rb->getAngularVelocity() + ToBt(torque)); break;
    }
    rb->activate(true);
}

void RigidBody::AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier, ForceMode mode) {
    btRigidBody* rb = PhysicsWorld::NativeBody(*this);
    if (!rb || isKinematic) return;
    // The Transform, not the simulation: a body placed by code this frame has not been stepped yet.
    Vec3 at = GetTransform().Position();
    float distance = Vec3::Distance(at, position);
    if (radius > 0 && distance > radius) return;
    // With force 100 and radius 5, a body at distance 2 gets 100 * (1 - 0.4) = 60. The distance is
    // to the real centre; lowering it below changes only the direction.
    float strength = radius > 0 ? force * (1.0f - distance / radius) : force;
    Vec3 from = position - Vec3::Up() * upwardsModifier;
    Vec3 dir = (at - from).Normalized();
    // A body at the very centre has no way out but up.
    if (dir.SqrLength() == 0) dir = Vec3::Up();
    AddForce(dir * strength, mode);
}

} // namespace hs
