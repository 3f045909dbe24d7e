// Joints as point constraints of the simulation. A constraint is built once both its bodies
// are registered and goes into the simulation only while both are in it; it leaves before
// either body does, and is built again when what it joins changes.
#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace hs {

namespace {

bool Moved(const btRigidBody& rb) { return !(rb.getWorldTransform() == rb.getInterpolationWorldTransform()); }

} // namespace

void PhysicsWorld::Impl::TakeOut(JointEntry& j) {
    if (j.inWorld) dynamics.removeConstraint(j.constraint.get());
    j.inWorld = false;
}

void PhysicsWorld::Impl::Drop(JointEntry& j) {
    TakeOut(j);
    j.constraint.reset();
    j.a = j.b = nullptr;
}

// Before a body leaves the simulation; `forGood` when its simulation body is about to go
// too, so no constraint keeps a reference to it.
void PhysicsWorld::Impl::Unlink(BodyEntry& b, bool forGood) {
    for (auto& j : joints)
        if (j->constraint && (j->a == &b || j->b == &b)) {
            if (forGood) Drop(*j);
            else TakeOut(*j);
        }
}

void PhysicsWorld::Impl::Build(JointEntry& j, BodyEntry& a, BodyEntry* b, bool held) {
    Joint& joint = *j.joint;
    const Vec3 pointA = joint.GetTransform().TransformPoint(joint.anchor);
    if (!joint.configured_) {
        joint.configured_ = true;
        if (joint.autoConfigureConnectedAnchor) {
            RigidBody* other = joint.connectedBody.Get();
            joint.connectedAnchor = other ? other->GetTransform().InverseTransformPoint(pointA) : pointA;
        }
    }
    const btVector3 pivotA = a.rb->getWorldTransform().inverse() * ToBt(pointA);
    if (b) {
        const btVector3 pivotB = b->rb->getWorldTransform().inverse() * ToBt(joint.ConnectedPoint());
        j.constraint = std::make_unique<btPoint2PointConstraint>(*a.rb, *b->rb, pivotA, pivotB);
    } else {
        j.constraint = std::make_unique<btPoint2PointConstraint>(*a.rb, pivotA);
        j.constraint->setPivotB(ToBt(joint.ConnectedPoint()));
    }
    j.a = &a;
    j.b = b;
    j.held = held;
    j.anchor = joint.anchor;
    j.connectedAnchor = joint.connectedAnchor;
}

// After every body is in the simulation with its settings and pose for this step.
void PhysicsWorld::Impl::SyncJoints() {
    for (auto& up : joints) {
        JointEntry& j = *up;
        Joint& joint = *j.joint;
        RigidBody* self = joint.GetComponent<RigidBody>();
        BodyEntry* a = self ? self->entry_ : nullptr;
        BodyEntry* b = nullptr;
        bool held = false;
        bool linkable = a != nullptr;
        if (joint.connectedBody.IsSet()) {
            RigidBody* other = joint.connectedBody.Get();
            // A connected body that is gone leaves nothing to hold on to; one switched off
            // still holds its end where it is, without being moved itself.
            if (!other || other == self) linkable = false;
            else if (other->entry_) b = other->entry_;
            else held = true;
        }
        if (!linkable) {
            Drop(j);
            continue;
        }
        if (j.constraint && (j.a != a || j.b != b || j.held != held || j.anchor != joint.anchor ||
                             j.connectedAnchor != joint.connectedAnchor))
            Drop(j);
        if (!j.constraint) Build(j, *a, b, held);
        btPoint2PointConstraint& c = *j.constraint;
        c.setParam(BT_CONSTRAINT_ERP, std::clamp(joint.stiffness, 0.0f, 1.0f));
        if (held) {
            const btVector3 at = ToBt(joint.ConnectedPoint());
            if (at != c.getPivotInB()) {
                c.setPivotB(at);
                a->rb->activate(true);
            }
        }
        // Between two bodies that cannot move there is nothing to solve.
        const bool wanted = a->inWorld && (!b || b->inWorld) && !(a->kinematic && (!b || b->kinematic));
        if (wanted && !j.inWorld) {
            dynamics.addConstraint(&c, true);
            j.inWorld = true;
        } else if (!wanted) {
            TakeOut(j);
        }
        // A moving kinematic side does not wake the islands it is linked to.
        if (j.inWorld && b) {
            if (a->kinematic && !b->kinematic && Moved(*a->rb)) b->rb->activate(true);
            if (b->kinematic && !a->kinematic && Moved(*b->rb)) a->rb->activate(true);
        }
    }
}

void PhysicsWorld::AddJoint(Joint& j) {
    if (j.entry_) return;
    auto e = std::make_unique<JointEntry>();
    e->joint = &j;
    j.entry_ = e.get();
    // The constraint is made at the next step, once both bodies are in the simulation.
    impl_->joints.push_back(std::move(e));
}

void PhysicsWorld::RemoveJoint(Joint& j) {
    JointEntry* e = j.entry_;
    if (!e) return;
    impl_->Drop(*e);
    j.entry_ = nullptr;
    std::erase_if(impl_->joints, [&](const auto& u) { return u.get() == e; });
}

int PhysicsWorld::LinkCount() const { return impl_->dynamics.getNumConstraints(); }

btTypedConstraint* PhysicsWorld::NativeConstraint(const Joint& j) {
    return j.entry_ && j.entry_->inWorld ? j.entry_->constraint.get() : nullptr;
}

} // namespace hs
