// Rigid bodies in the simulation: each is one Bullet body over a compound of its solid
// colliders, given its settings and its pose from the Transform before a step, and writing its
// pose back after it when the step moved it. Bodies switched off keep their entry for the next.
#include <algorithm>
#include <new>

#include "engine/core/SceneObject.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace hs {

namespace {

int LayerOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kColliderObject)
        return static_cast<const ColliderEntry*>(o->getUserPointer())->collider->Owner().Layer();
    if (o->getUserIndex() == kBodyObject)
        return static_cast<const BodyEntry*>(o->getUserPointer())->body->Owner().Layer();
    return 0;
}

} // namespace

void BodyEntry::Reset() {
    body = nullptr;
    id = 0;
    // The compound is kept for the next body, without children that may not outlive it.
    if (compound) EmptyCompound(*compound);
    members.clear();
    riders.clear();
    written = false;
    membersMoved = true;
    shapeDirty = true;
    inWorld = posed = applied = false;
    lastPos = {};
    lastRot = {};
    mass = drag = angularDrag = 0;
    kinematic = gravity = freeze = false;
    ccd = CollisionDetectionMode::Discrete;
}

bool PhysicsWorld::Impl::DynamicsFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    for (auto* o : {a, b})
        if (o->getUserIndex() != kColliderObject && o->getUserIndex() != kBodyObject) return false;
    for (auto* o : {a, b})
        if (o->getUserIndex() == kBodyObject && static_cast<const BodyEntry*>(o->getUserPointer())->members.empty())
            return false;
    return impl->owner.LayersCollide(LayerOf(a), LayerOf(b));
}

btTransform PhysicsWorld::Impl::BodyPose(const BodyEntry& b) {
    const Transform& t = b.body->GetTransform();
    return ToBt(t.Position(), t.Rotation());
}

void PhysicsWorld::Impl::RemoveFromWorld(BodyEntry& b) {
    if (b.inWorld) {
        Unlink(b, false);
        dynamics.removeRigidBody(b.rb.get());
    }
    b.inWorld = false;
}

void PhysicsWorld::Impl::RebuildCompound(BodyEntry& b) {
    // Cached pair algorithms know the old shape; leaving the world drops them.
    RemoveFromWorld(b);
    std::sort(b.members.begin(), b.members.end(), [](auto* x, auto* y) { return x->id < y->id; });
    // The body keeps its compound: emptied, its children's tree keeps a node and the child
    // list its room, so a body of one collider switched off and on makes nothing.
    if (!b.compound) b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.members.size()));
    btCompoundShape& compound = *b.compound;
    EmptyCompound(compound);
    btTransform inv = BodyPose(b).inverse();
    for (ColliderEntry* m : b.members) {
        m->localOnBody = inv * ToBt(m->pos, m->rot);
        compound.addChildShape(m->localOnBody, m->shape.get());
    }
    // As a new compound would have it: the bounds of these children only.
    compound.recalculateLocalAabb();
    b.rb->setCollisionShape(b.members.empty() ? static_cast<btCollisionShape*>(b.placeholder.get()) : &compound);
    b.shapeDirty = false;
    b.applied = false;  // inertia depends on the shape
}

void PhysicsWorld::Impl::ApplySettings(BodyEntry& b) {
    const RigidBody& r = *b.body;
    float mass = std::max(1e-4f, r.mass);
    float drag = std::clamp(r.drag, 0.0f, 1.0f), angularDrag = std::clamp(r.angularDrag, 0.0f, 1.0f);
    if (b.applied && b.inWorld && mass == b.mass && drag == b.drag && angularDrag == b.angularDrag &&
        r.isKinematic == b.kinematic && r.useGravity == b.gravity && r.freezeRotation == b.freeze &&
        r.collisionDetectionMode == b.ccd)
        return;
    RemoveFromWorld(b);
    btRigidBody& rb = *b.rb;
    b.mass = mass;
    b.drag = drag;
    b.angularDrag = angularDrag;
    b.kinematic = r.isKinematic;
    b.gravity = r.useGravity;
    b.freeze = r.freezeRotation;
    b.ccd = r.collisionDetectionMode;
    int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT & ~btCollisionObject::CF_STATIC_OBJECT;
    if (b.kinematic) {
        rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        rb.setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        rb.getCollisionShape()->calculateLocalInertia(mass, inertia);
        rb.setMassProps(mass, inertia);
        rb.forceActivationState(ACTIVE_TAG);
        // A body that was at rest would doze off again at once with its old sleep timer.
        rb.activate(true);
    }
    rb.updateInertiaTensor();
    rb.setDamping(drag, angularDrag);
    rb.setAngularFactor(b.freeze ? 0.0f : 1.0f);
    rb.setFlags(b.gravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
    if (b.ccd != CollisionDetectionMode::Discrete && !b.members.empty()) {
        btVector3 c;
        btScalar radius;
        rb.getCollisionShape()->getBoundingSphere(c, radius);
        rb.setCcdMotionThreshold(radius * 0.5f);
        rb.setCcdSweptSphereRadius(radius * 0.4f);
    } else {
        rb.setCcdMotionThreshold(0);
    }
    dynamics.addRigidBody(b.rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    rb.setGravity(b.gravity ? ToBt(owner.gravity_) : btVector3(0, 0, 0));
    b.inWorld = true;
    b.applied = true;
}

// Pose from the Transform: kinematic bodies follow it; a dynamic one jumps when code moved
// it since the last step.
void PhysicsWorld::Impl::PoseFromTransform(BodyEntry& b) {
    const Transform& t = b.body->GetTransform();
    Vec3 p = t.Position();
    Quat q = t.Rotation();
    btRigidBody& rb = *b.rb;
    if (!b.posed) {
        rb.setWorldTransform(ToBt(p, q));
        rb.setInterpolationWorldTransform(rb.getWorldTransform());
        b.posed = true;
    } else if (b.kinematic) {
        rb.setWorldTransform(ToBt(p, q));
    } else if (!SamePose(p, q, b.lastPos, b.lastRot)) {
        rb.setWorldTransform(ToBt(p, q));
        rb.setInterpolationWorldTransform(rb.getWorldTransform());
        rb.activate(true);
    }
    b.lastPos = p;
    b.lastRot = q;
}

// Children of a body moved by code relative to it keep their place on the body.
void PhysicsWorld::Impl::RefreshMemberPoses(BodyEntry& b) {
    if (b.members.empty() || !b.compound || !b.membersMoved) return;
    b.membersMoved = false;
    btTransform inv = BodyPose(b).inverse();
    bool changed = false;
    for (int i = 0; i < static_cast<int>(b.members.size()); ++i) {
        ColliderEntry& m = *b.members[i];
        btTransform local = inv * ToBt(m.pos, m.rot);
        if (&m.collider->Owner() == &b.body->Owner() || local == m.localOnBody) continue;
        m.localOnBody = local;
        b.compound->updateChildTransform(i, local, false);
        changed = true;
    }
    if (changed) {
        b.compound->recalculateLocalAabb();
    }
}

// In the order RefreshMembership settled; only bodies the step moved are written.
void PhysicsWorld::Impl::WriteBack() {
    for (const auto& [depth, i] : writeOrder) PoseToTransform(*bodies[i]);
}

void PhysicsWorld::Impl::PoseToTransform(BodyEntry& b) {
    b.written = false;
    // A sleeping body did not move: its Transform already says where it is.
    if (b.kinematic || !b.inWorld || !b.rb->isActive()) return;
    b.written = true;
    Transform& t = b.body->GetTransform();
    const btTransform& w = b.rb->getWorldTransform();
    t.SetPosition(FromBt(w.getOrigin()));
    t.SetRotation(FromBt(w.getRotation()));
    b.lastPos = t.Position();
    b.lastRot = t.Rotation();
}

// After the write-back only what the moved bodies carry can have moved.
void PhysicsWorld::Impl::SyncRiderPoses() {
    for (auto& b : bodies)
        if (b->written)
            for (ColliderEntry* e : b->riders) SyncPose(*e);
}

void PhysicsWorld::AddBody(RigidBody& b) {
    if (b.entry_) return;
    std::unique_ptr<BodyEntry> e;
    if (impl_->spareBodies.empty()) {
        e = std::make_unique<BodyEntry>();
        e->placeholder = std::make_unique<btSphereShape>(0.05f);
    } else {
        e = std::move(impl_->spareBodies.back());
        impl_->spareBodies.pop_back();
    }
    e->body = &b;
    e->id = impl_->nextId++;
    btRigidBody::btRigidBodyConstructionInfo info(std::max(1e-4f, b.mass), nullptr, e->placeholder.get());
    if (e->rb) {
        // A kept body, out of the simulation and linked to nothing: made anew where it is.
        e->rb->~btRigidBody();
        new (e->rb.get()) btRigidBody(info);
    } else {
        e->rb = std::make_unique<btRigidBody>(info);
    }
    e->rb->setUserIndex(kBodyObject);
    e->rb->setUserPointer(e.get());
    e->rb->setLinearVelocity(ToBt(b.velocity_));
    e->rb->setAngularVelocity(ToBt(b.angularVelocity_));
    b.entry_ = e.get();
    // Its colliders leave the static set at the next step: membership is recomputed then.
    impl_->bodies.push_back(std::move(e));
    impl_->membershipDirty = true;
}

void PhysicsWorld::RemoveBody(RigidBody& b) {
    BodyEntry* e = b.entry_;
    if (!e) return;
    b.velocity_ = FromBt(e->rb->getLinearVelocity());
    b.angularVelocity_ = FromBt(e->rb->getAngularVelocity());
    impl_->Unlink(*e, true);
    impl_->RemoveFromWorld(*e);
    for (ColliderEntry* m : e->members) m->body = nullptr;
    b.entry_ = nullptr;
    impl_->membershipDirty = true;
    auto& all = impl_->bodies;
    auto it = std::find_if(all.begin(), all.end(), [&](const auto& u) { return u.get() == e; });
    e->Reset();
    impl_->spareBodies.push_back(std::move(*it));
    all.erase(it);
}

btRigidBody* PhysicsWorld::NativeBody(const RigidBody& b) { return b.entry_ ? b.entry_->rb.get() : nullptr; }

} // namespace hs
