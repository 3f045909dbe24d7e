#pragma once
// Ties a point of the rigid body on this object to a point of another body (or to a fixed point
// of the world): a ball-and-socket link, as the limbs of a ragdoll need. Before every simulation
// step it changes the two bodies' velocities so that the points close the gap they have
// (including the drift gravity caused last step); rotations stay free. A kinematic side does
// not move. The joint owns no simulation state; destroying it simply lets the bodies go.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"

namespace hs {

class RigidBody;

class Joint : public Component {
public:
    Ref<RigidBody> connectedBody;  // unset: held to the world
    Vec3 anchor;                   // on this object, in its local space
    // On the connected body's object in its local space, or in world space without one.
    Vec3 connectedAnchor;
    // Takes connectedAnchor from where `anchor` is at the first step, so the pose the scene
    // set is the rest pose.
    bool autoConfigureConnectedAnchor = true;
    // Share of the remaining gap closed per step (0..1): below 1 the link gives a little.
    float stiffness = 0.5f;

    // Distance between the two points now.
    float Separation() const;

    void OnPhysicsStep() override;

private:
    Vec3 ConnectedPoint() const;
    bool configured_ = false;
};

} // namespace hs
