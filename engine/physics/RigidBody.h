#pragma once
// A simulated body for the colliders on its object and its children. Dynamic bodies move under
// forces, gravity and contacts and write their pose back to the Transform after every physics
// step; kinematic bodies follow their Transform and push dynamic ones. Moving a body's
// Transform by code teleports it. The physics world owns the simulation state behind it.
#include "engine/core/Component.h"
#include "engine/core/Vector.h"

namespace hs {

class PhysicsWorld;
struct BodyEntry;

enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

// Force: continuous force (newtons) over the next step. Acceleration: the same, ignoring mass.
// Impulse: momentum change now. VelocityChange: velocity change now, ignoring mass.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class RigidBody : public Component {
public:
    // Read by the physics world before every step, so scene data and code may set them freely.
    float mass = 1.0f;
    float drag = 0.0f;         // fraction of linear velocity lost per second, 0..1
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

    RigidBody();
    ~RigidBody() override;

    Vec3 Velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 AngularVelocity() const;  // radians per second
    void SetAngularVelocity(Vec3 w);
    void SetKinematic(bool kinematic) { isKinematic = kinematic; }
    void SetCollisionDetectionMode(CollisionDetectionMode m) { collisionDetectionMode = m; }

    // Ignored by kinematic bodies.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // Pushes the body away from `position`, with a strength falling linearly from `force` at
    // the centre to nothing at `radius` (no fall-off when radius <= 0; nothing beyond it). The
    // direction is taken from a centre lowered by `upwardsModifier`, which lifts the push.
    void AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    BodyEntry* entry_ = nullptr;  // owned by the physics world while registered
    // Kept while the body is not registered, so values set early are not lost.
    Vec3 velocity_, angularVelocity_;
};

} // namespace hs
