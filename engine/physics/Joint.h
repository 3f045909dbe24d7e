#pragma once
// Ties a point of the rigid body on this object to a point of another body (or to a fixed point
// of the world): a ball-and-socket link, as the limbs of a ragdoll need. The physics world
// turns it into a constraint of the simulation between the two bodies while both are live, and
// takes the constraint out before either body leaves the simulation, so destroying or disabling
// either side, or the joint, simply lets the bodies go. Rotations stay free; the linked bodies
// do not collide with each other. A kinematic side does not move.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"

namespace hs {

class RigidBody;
class PhysicsWorld;
struct JointEntry;

class Joint : public Component {
public:
    Ref<RigidBody> connectedBody;  // unset: held to the world
    Vec3 anchor;                   // on this object, in its local space
    // On the connected body's object in its local space, or in world space without one.
    Vec3 connectedAnchor;
    // Takes connectedAnchor from where `anchor` is when the link is first made, so the pose
    // the scene set is the rest pose.
    bool autoConfigureConnectedAnchor = true;
    // Share of the remaining gap closed per step (0..1): below 1 the link gives a little.
    float stiffness = 0.5f;

    // Distance between the two points now.
    float Separation() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    // Where the connected end is in the world now.
    Vec3 ConnectedPoint() const;
    JointEntry* entry_ = nullptr;  // owned by the physics world while registered
    bool configured_ = false;
};

} // namespace hs
