// Colliders in the physics world: their shapes, which body carries each, and their volumes in
// the collision-only world, where every enabled collider stands as itself and sleeps until it
// moves or changes.
#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/SceneObject.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace hs {

namespace {

float MaxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

float AxisOf(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 2 ? v.z : v.y; }

// A shape of type S in `slot`: made anew, or, when `reuse` says the slot already holds an
// S, remade in the same place, so that everything pointing at it (the collision objects, a
// body's compound) keeps pointing at it and no memory is allocated.
template <class S, class... A> S& Emplace(std::unique_ptr<btCollisionShape>& slot, bool reuse, A... args) {
    if (reuse) {
        S* p = static_cast<S*>(slot.get());
        p->~S();
        return *new (p) S(args...);
    }
    auto made = std::make_unique<S>(args...);
    S& r = *made;
    slot = std::move(made);
    return r;
}

// Builds the shape for `s` at `scale` into `slot`; `reuse` when the slot holds the shape
// built for the same kind (and axis) of volume.
void MakeShape(std::unique_ptr<btCollisionShape>& slot, bool reuse, const ColliderSpec& s, Vec3 scale) {
    switch (s.shape) {
    case ColliderShape::Sphere:
        Emplace<btSphereShape>(slot, reuse, std::max(kMinExtent, std::fabs(s.dims.x) * MaxAbs(scale)));
        return;
    case ColliderShape::Capsule: {
        float along = std::fabs(AxisOf(scale, s.axis));
        float across = s.axis == 0   ? std::max(std::fabs(scale.y), std::fabs(scale.z))
                       : s.axis == 2 ? std::max(std::fabs(scale.x), std::fabs(scale.y))
                                     : std::max(std::fabs(scale.x), std::fabs(scale.z));
        float r = std::max(kMinExtent, std::fabs(s.dims.x) * across);
        float cyl = std::max(0.0f, std::fabs(s.dims.y) * along - 2 * r);
        if (s.axis == 0) Emplace<btCapsuleShapeX>(slot, reuse, r, cyl);
        else if (s.axis == 2) Emplace<btCapsuleShapeZ>(slot, reuse, r, cyl);
        else Emplace<btCapsuleShape>(slot, reuse, r, cyl);
        return;
    }
    case ColliderShape::Box:
    default: {
        Vec3 h = Vec3::Scale(s.dims, scale) * 0.5f;
        btVector3 half(std::max(kMinExtent, std::fabs(h.x)), std::max(kMinExtent, std::fabs(h.y)),
                       std::max(kMinExtent, std::fabs(h.z)));
        btBoxShape& box = Emplace<btBoxShape>(slot, reuse, half);
        // The margin sits inside the box; a thin box needs a thinner one.
        box.setMargin(std::min<btScalar>(0.04f, half.minAxis() * 0.5f));
        return;
    }
    }
}

bool SameKind(const ColliderSpec& a, const ColliderSpec& b) {
    return a.shape == b.shape && (a.shape != ColliderShape::Capsule || a.axis == b.axis);
}

} // namespace

// Out of both worlds' pairs. The collision-only world keeps the volume where it was, asleep,
// paired with nothing: taken out and put back, it would make a new broadphase entry. The
// filter and the queries pass over it while it has no collider or is not built.
void PhysicsWorld::Impl::DetachCollider(ColliderEntry& e) {
    membershipDirty = true;
    if (e.query && e.query->getBroadphaseHandle()) {
        queryBroadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(e.query->getBroadphaseHandle(),
                                                                                        &queryDispatcher);
        e.query->forceActivationState(ISLAND_SLEEPING);
    }
    e.built = false;
    if (e.fixed && e.fixed->getBroadphaseHandle()) dynamics.removeCollisionObject(e.fixed.get());
    e.fixed.reset();
    if (e.body) {
        // Its compound still names this collider's shape: out of the world until rebuilt.
        RemoveFromWorld(*e.body);
        e.body->shapeDirty = true;
        std::erase(e.body->members, &e);
        e.body = nullptr;
    }
}

// World pose of the collider's volume, scale folded into the offset of the centre.
void PhysicsWorld::Impl::VolumePose(const ColliderEntry& e, Vec3& pos, Quat& rot) {
    const Transform& t = e.collider->GetTransform();
    rot = t.Rotation();
    pos = t.Position() + rot * Vec3::Scale(e.spec.center, e.scale);
}

// Rebuilds shapes whose size, kind or scale changed, and notes trigger flag changes. A
// volume that only changed size (a pulsing scale) is resized in place and stays where it is
// in both worlds.
void PhysicsWorld::Impl::RefreshShapes() {
    for (auto& up : colliders) {
        ColliderEntry& e = *up;
        ColliderSpec spec = e.collider->Spec();
        Vec3 scale = e.collider->GetTransform().LossyScale();
        bool trig = e.collider->isTrigger;
        if (e.built && spec == e.spec && scale == e.scale && trig == e.trigger) continue;
        if (e.built && trig == e.trigger && SameKind(spec, e.spec)) {
            e.spec = spec;
            e.scale = scale;
            // A body's compound holds the shape too: it is rebuilt around the new size
            // (mass and inertia follow it), while the volume keeps its place here.
            if (e.body) {
                RemoveFromWorld(*e.body);
                e.body->shapeDirty = true;
            }
            MakeShape(e.shape, true, spec, scale);
            // The centre's offset is scaled too, so the pose may have moved with the size.
            VolumePose(e, e.pos, e.rot);
            e.query->setWorldTransform(ToBt(e.pos, e.rot));
            query.updateSingleAabb(e.query.get());
            Wake(e);
            if (e.fixed) {
                e.fixed->setWorldTransform(ToBt(e.pos, e.rot));
                dynamics.updateSingleAabb(e.fixed.get());
            }
            continue;
        }
        DetachCollider(e);
        // A reused entry's shape of the same kind is remade in place; nothing holds it now.
        bool reuse = e.shape && SameKind(spec, e.spec);
        e.spec = spec;
        e.scale = scale;
        e.trigger = trig;
        MakeShape(e.shape, reuse, spec, scale);
        if (!e.query) {
            e.query = std::make_unique<btCollisionObject>();
            e.query->setUserIndex(kColliderObject);
            e.query->setUserPointer(&e);
        }
        e.query->setCollisionShape(e.shape.get());
        VolumePose(e, e.pos, e.rot);
        e.query->setWorldTransform(ToBt(e.pos, e.rot));
        e.built = true;  // before it is paired: the filter pairs only built volumes
        if (btBroadphaseProxy* proxy = e.query->getBroadphaseHandle()) {
            // Back from its rest: moved to its box, and paired as a new entry would be.
            btVector3 lo, hi;
            e.shape->getAabb(e.query->getWorldTransform(), lo, hi);
            queryBroadphase.setAabbForceUpdate(proxy, lo, hi, &queryDispatcher);
        } else {
            query.addCollisionObject(e.query.get());
        }
        e.query->forceActivationState(ISLAND_SLEEPING);
        Wake(e);
    }
}

// The rigid body on `o` or its nearest parent carrying one, as Collider::AttachedRigidBody
// finds it, but looked up once per object in a pass: one object may carry thousands of
// colliders, and searching its components once per collider would make the pass grow with
// their square. The table is kept between passes (open addressing, keyed by the object) and
// grows only with the colliders, so a pass in play allocates nothing.
RigidBody* PhysicsWorld::Impl::BodyOf(const SceneObject& o) {
    BodyOfSlot* slot = FindSlot(o);
    if (slot->object) return slot->body;
    RigidBody* found = o.GetComponent<RigidBody>();
    if (!found)
        if (const Transform* p = o.GetTransform().Parent()) found = BodyOf(p->Owner());
    // Past half full the table stops taking objects, and lookups go on unremembered.
    if (bodyOfUsed * 2 < bodyOf.size()) {
        *FindSlot(o) = {&o, found};  // the parents' lookups may have taken the slot found above
        ++bodyOfUsed;
    }
    return found;
}

PhysicsWorld::Impl::BodyOfSlot* PhysicsWorld::Impl::FindSlot(const SceneObject& o) {
    const size_t mask = bodyOf.size() - 1;
    size_t i = (reinterpret_cast<uintptr_t>(&o) >> 4) * 0x9E3779B97F4A7C15ull & mask;
    while (bodyOf[i].object && bodyOf[i].object != &o) i = (i + 1) & mask;
    return &bodyOf[i];
}

// Puts solid colliders on their bodies or in the simulation as static volumes, and notes
// which body carries each collider.
void PhysicsWorld::Impl::RefreshMembership() {
    if (!membershipDirty) return;
    membershipDirty = false;
    for (auto& b : bodies) b->riders.clear();
    size_t want = 64;
    while (want < 4 * colliders.size()) want *= 2;
    if (bodyOf.size() < want) bodyOf.resize(want);
    std::fill(bodyOf.begin(), bodyOf.end(), BodyOfSlot{});
    bodyOfUsed = 0;
    for (auto& up : colliders) {
        ColliderEntry& e = *up;
        e.rigid = BodyOf(e.collider->Owner());
        BodyEntry* carrier = e.rigid ? e.rigid->entry_ : nullptr;
        if (carrier) carrier->riders.push_back(&e);
        BodyEntry* want = e.trigger ? nullptr : carrier;
        if (want != e.body) {
            if (e.body) {
                e.body->shapeDirty = true;
                std::erase(e.body->members, &e);
            }
            e.body = want;
            if (want) {
                want->members.push_back(&e);
                want->shapeDirty = true;
            }
        }
        bool wantFixed = !e.trigger && !want;
        if (wantFixed && !e.fixed) {
            e.fixed = std::make_unique<btCollisionObject>();
            e.fixed->setUserIndex(kColliderObject);
            e.fixed->setUserPointer(&e);
            e.fixed->setCollisionShape(e.shape.get());
            e.fixed->setWorldTransform(ToBt(e.pos, e.rot));
            dynamics.addCollisionObject(e.fixed.get(), btBroadphaseProxy::StaticFilter,
                                        btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        } else if (!wantFixed && e.fixed) {
            dynamics.removeCollisionObject(e.fixed.get());
            e.fixed.reset();
        }
    }
    // Parents before children: a parent body written after its child would carry the
    // child's fresh pose away with it.
    writeOrder.clear();
    for (size_t i = 0; i < bodies.size(); ++i) {
        int depth = 0;
        for (const Transform* t = bodies[i]->body->GetTransform().Parent(); t; t = t->Parent()) ++depth;
        writeOrder.emplace_back(depth, i);
    }
    std::sort(writeOrder.begin(), writeOrder.end());
}

void PhysicsWorld::Impl::Wake(ColliderEntry& e) {
    if (e.query->getActivationState() == ACTIVE_TAG) return;
    e.query->forceActivationState(ACTIVE_TAG);
    awake.push_back(&e);
}

void PhysicsWorld::Impl::SyncPose(ColliderEntry& e) {
    Vec3 p;
    Quat q;
    VolumePose(e, p, q);
    if (SamePose(p, q, e.pos, e.rot)) return;
    e.pos = p;
    e.rot = q;
    e.query->setWorldTransform(ToBt(p, q));
    query.updateSingleAabb(e.query.get());
    Wake(e);
    if (e.fixed) {
        e.fixed->setWorldTransform(ToBt(p, q));
        dynamics.updateSingleAabb(e.fixed.get());
    }
    if (e.body) e.body->membersMoved = true;
}

void PhysicsWorld::Impl::SyncQueryPoses() {
    for (auto& up : colliders) SyncPose(*up);
}

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.entry_) return;
    std::unique_ptr<ColliderEntry> e;
    if (impl_->spare.empty()) {
        e = std::make_unique<ColliderEntry>();
    } else {
        e = std::move(impl_->spare.back());
        impl_->spare.pop_back();
    }
    e->collider = &c;
    e->id = impl_->nextId++;
    c.entry_ = e.get();
    impl_->colliders.push_back(std::move(e));
    impl_->membershipDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    ColliderEntry* e = c.entry_;
    if (!e) return;
    impl_->DetachCollider(*e);
    std::erase(impl_->awake, e);
    c.entry_ = nullptr;
    impl_->membershipDirty = true;
    auto& all = impl_->colliders;
    auto it = std::find_if(all.begin(), all.end(), [&](const auto& u) { return u.get() == e; });
    // Kept for reuse with its collision object and shape; the rest is set afresh by the next
    // AddCollider and the build at the following step.
    e->collider = nullptr;
    e->built = false;
    e->body = nullptr;
    e->rigid = nullptr;
    impl_->spare.push_back(std::move(*it));
    all.erase(it);
}

} // namespace hs
