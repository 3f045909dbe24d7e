#pragma once
// The world's physics: a rigid-body simulation for solid colliders and bodies, and a second,
// collision-only world in which every enabled collider stands as itself, for trigger contacts,
// overlap queries and rays. Each physics step: settings, shapes and poses are read from the
// components and Transforms, the simulation steps, dynamic bodies write their poses back, and
// then every overlap that started this step is reported to the components of both sides.
//
// A trigger contact is reported for a pair of colliders when at least one is a trigger, both are
// enabled on active objects, their layers collide, and they are on different objects and do
// not belong to the same rigid body. A pair reported once is not reported again until it has
// stopped overlapping (or one side was disabled) and starts again.
//
// Joints become constraints of the simulation once both their bodies are in it, and leave it
// before either body does (a body leaves when it is disabled, destroyed or reshaped), so the
// simulation never holds a constraint that names a body outside it.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Vector.h"
#include "engine/core/WorldSystem.h"

class btRigidBody;
class btTypedConstraint;

namespace hs {

class Collider;
class Joint;
class RigidBody;
struct RaycastHit;

class PhysicsWorld : public WorldSystem {
public:
    static constexpr int kLayerCount = 32;
    static constexpr uint32_t kAllLayers = 0xffffffffu;
    static uint32_t LayerBit(int layer) { return layer >= 0 && layer < kLayerCount ? 1u << layer : 0u; }

    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    // Physics has no per-frame work; the stage only places it in the world's list.
    FrameStage Stage() const override { return FrameStage::Sequences; }
    void PhysicsStep(float dt) override;
    void HierarchyChanged(SceneObject& o) override;

    Vec3 Gravity() const { return gravity_; }
    void SetGravity(Vec3 g);

    // All layers collide with all until told otherwise.
    void SetLayerCollision(int a, int b, bool collide);
    // Asked by the simulation's filter for each new pair and for every touching trigger pair of a step.
    bool LayersCollide(int a, int b) const {
        // Layers outside the table behave as the default layer.
        if (a < 0 || a >= kLayerCount) a = 0;
        if (b < 0 || b >= kLayerCount) b = 0;
        return (layerMasks_[a] & LayerBit(b)) != 0;
    }

    // Colliders whose volume touches the sphere, on the layers of `layerMask`, triggers
    // included, in registration order.
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask);
    // The nearest collider hit by the ray within maxDistance.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit);

    // Called by colliders and bodies as they become live and stop being live.
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(RigidBody& b);
    void RemoveBody(RigidBody& b);
    void AddJoint(Joint& j);
    void RemoveJoint(Joint& j);
    // Called by rigid bodies as they are made and destroyed, enabled or not.
    void BodiesChanged();

    // Constraints in the simulation now.
    int LinkCount() const;

    // The simulation's body behind a registered RigidBody; null while it is not registered.
    static btRigidBody* NativeBody(const RigidBody& b);
    // The simulation's constraint behind a Joint while it is in the simulation; null otherwise.
    static btTypedConstraint* NativeConstraint(const Joint& j);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Vec3 gravity_{0, -9.81f, 0};
    std::array<uint32_t, kLayerCount> layerMasks_;
};

} // namespace hs
