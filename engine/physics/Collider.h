#pragma once
// A collision volume on a scene object: solid (it collides with rigid bodies) or a trigger
// (it reports the start of every overlap to the components of both sides). The volume follows
// the object's Transform, scale included. A collider belongs to the rigid body on its object or
// the nearest parent that has one; without one it is static. The physics world owns the
// simulation state behind it; the collider registers itself while it is enabled on an active
// object.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Vector.h"

namespace hs {

class RigidBody;
class PhysicsWorld;
struct ColliderEntry;

enum class ColliderShape { Box, Sphere, Capsule };

// The unscaled volume in the object's local space. Box: dims = size; sphere: dims.x = radius;
// capsule: dims.x = radius, dims.y = height (caps included), axis 0/1/2 = x/y/z.
struct ColliderSpec {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center;
    Vec3 dims;
    int axis = 1;
    bool operator==(const ColliderSpec&) const = default;
};

// World-space axis-aligned box.
struct Bounds {
    Vec3 min, max;
    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Size() const { return max - min; }
};

class Collider : public Component {
public:
    bool isTrigger = false;

    // The rigid body on this object or the nearest parent carrying one; null for a static one.
    RigidBody* AttachedRigidBody() const;
    virtual ColliderSpec Spec() const = 0;
    // The world-space box around the volume as the Transform places it now.
    Bounds WorldBounds() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    ColliderEntry* entry_ = nullptr;  // owned by the physics world while registered
};

} // namespace hs
