// The physics world's lifetime, its settings and the order of a step. A step reads everything
// from the components first (shapes, membership, poses, body settings, joints), then steps the
// simulation, writes the moved bodies back with what they carry, and only then looks for the
// trigger pairs that started, so a contact hook sees every pose of this step settled.
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/BulletConvert.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace hs {

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
    ReservePairs(*dynamics.getPairCache(), dynDispatcher, kReservedPairs);
    ReservePairs(*query.getPairCache(), queryDispatcher, kReservedPairs);
    dynDispatcher.setDispatcherFlags(0);
    dynamics.getPairCache()->setOverlapFilterCallback(&dynFilter);
    query.getPairCache()->setOverlapFilterCallback(&queryFilter);
    dynFilter.impl = this;
    queryFilter.impl = this;
    // Static volumes keep their boxes until they are moved, and are then updated one by one.
    dynamics.setForceUpdateAllAabbs(false);
    query.setForceUpdateAllAabbs(false);
    // Room for a busy step's starts from the first one on.
    startedIds.reserve(64);
    started.reserve(64);
    receivers.reserve(16);
    // Room for the entries of what a level switches off in play (the player hiding).
    spare.reserve(16);
    spareBodies.reserve(4);
}

PhysicsWorld::Impl::~Impl() {
    for (auto& j : joints) TakeOut(*j);
    for (auto& c : colliders) DetachCollider(*c);
    for (auto* list : {&colliders, &spare})
        for (auto& c : *list)
            if (c->query && c->query->getBroadphaseHandle()) query.removeCollisionObject(c->query.get());
    for (auto& b : bodies)
        if (b->inWorld) dynamics.removeRigidBody(b->rb.get());
}

void PhysicsWorld::Impl::Prepare() {
    RefreshShapes();
    RefreshMembership();
    SyncQueryPoses();
    for (auto& b : bodies) {
        if (b->shapeDirty) RebuildCompound(*b);
        ApplySettings(*b);
        PoseFromTransform(*b);
        RefreshMemberPoses(*b);
    }
    SyncJoints();
}

PhysicsWorld::PhysicsWorld(World& world) : WorldSystem(world), impl_(std::make_unique<Impl>(*this)) {
    layerMasks_.fill(kAllLayers);
    impl_->dynamics.setGravity(ToBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the system must not reach back into it.
    for (auto& c : impl_->colliders) c->collider->entry_ = nullptr;
    for (auto& b : impl_->bodies) b->body->entry_ = nullptr;
    for (auto& j : impl_->joints) j->joint->entry_ = nullptr;
}

void PhysicsWorld::SetGravity(Vec3 g) {
    gravity_ = g;
    impl_->dynamics.setGravity(ToBt(g));
    for (auto& b : impl_->bodies)
        if (b->inWorld && b->gravity) b->rb->setGravity(ToBt(g));
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
    if (collide) {
        layerMasks_[a] |= LayerBit(b);
        layerMasks_[b] |= LayerBit(a);
    } else {
        layerMasks_[a] &= ~LayerBit(b);
        layerMasks_[b] &= ~LayerBit(a);
    }
}

void PhysicsWorld::PhysicsStep(float dt) {
    Impl& m = *impl_;
    m.Prepare();
    m.dynamics.stepSimulation(dt, 0);
    m.WriteBack();
    m.SyncRiderPoses();
    m.ReportContacts();
}

// A collider moved under another parent may belong to another body now.
void PhysicsWorld::HierarchyChanged(SceneObject&) { impl_->membershipDirty = true; }

void PhysicsWorld::BodiesChanged() { impl_->membershipDirty = true; }

} // namespace hs
