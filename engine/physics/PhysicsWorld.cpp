#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <set>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"

namespace hs {

namespace {

// User index of every simulation object, telling what its user pointer is.
enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

constexpr float kMinExtent = 1e-4f;

// Room made when a world is created, more than a shipped level's busiest moment needs, so that
// pairs starting to touch do not grow the pair cache or the dispatcher's list in play.
constexpr int kReservedPairs = 1024;

// A dispatcher whose list of manifolds has its room from the start.
struct ReservedDispatcher : btCollisionDispatcher {
    ReservedDispatcher(btCollisionConfiguration* config, int manifolds) : btCollisionDispatcher(config) {
        m_manifoldsPtr.reserve(manifolds);
    }
};

// Grows a pair cache to room for `pairs` the way play would (its hash table grows with its
// array), by adding pairs of stand-in proxies and taking them out again. Before any filter is
// set: the stand-ins have no collision object behind them.
void ReservePairs(btOverlappingPairCache& cache, btDispatcher& dispatcher, int pairs) {
    std::vector<btBroadphaseProxy> proxies(static_cast<size_t>(std::sqrt(2.0 * pairs)) + 2);
    for (size_t i = 0; i < proxies.size(); ++i) {
        proxies[i].m_uniqueId = static_cast<int>(i) + 1;
        proxies[i].m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
        proxies[i].m_collisionFilterMask = btBroadphaseProxy::AllFilter;
    }
    std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> added;
    for (size_t i = 0; i < proxies.size() && cache.getOverlappingPairArray().capacity() < pairs; ++i)
        for (size_t j = i + 1; j < proxies.size() && cache.getOverlappingPairArray().capacity() < pairs; ++j) {
            cache.addOverlappingPair(&proxies[i], &proxies[j]);
            added.emplace_back(&proxies[i], &proxies[j]);
        }
    for (auto it = added.rbegin(); it != added.rend(); ++it) cache.removeOverlappingPair(it->first, it->second, &dispatcher);
}

float MaxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

float AxisOf(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 2 ? v.z : v.y; }

bool SamePose(Vec3 p, Quat q, Vec3 p2, Quat q2) { return p == p2 && q == q2; }

// The broadphase moves a box that was not updated in the last pass from its tree of moving boxes
// to a tree of resting ones, and back when it moves again. Each such move makes a node of the
// receiving tree (a tree keeps one spare), so a walker that stops and starts, or a trigger
// that first moves in play, would allocate. Called before a pass, this keeps every box in the
// moving tree by marking the boxes the pass would move as updated in it (the broadphase's
// stage lists are plain linked lists): a box that never moved keeps its exact size there, as
// the resting tree would have it, and none is moved from one tree to the other.
void KeepAllMoving(btDbvtBroadphase& bp) {
    const int now = bp.m_stageCurrent;
    btDbvtProxy*& resting = bp.m_stageRoots[(now + 1) % btDbvtBroadphase::STAGECOUNT];
    if (!resting) return;
    btDbvtProxy* last = resting;
    for (btDbvtProxy* p = resting; p; p = p->links[1]) {
        p->stage = now;
        last = p;
    }
    btDbvtProxy*& moving = bp.m_stageRoots[now];
    last->links[1] = moving;
    if (moving) moving->links[0] = last;
    moving = resting;
    resting = nullptr;
}

// The simulation's broadphase: Bullet's tree of boxes, except that the entry of a body leaving
// the simulation is kept for the next body that comes in, since leaving and coming back (a
// body switched off and on, reshaped or given new settings) would otherwise free an entry and
// make a new one. A kept entry stays in the tree of moving boxes where it was, paired with
// nothing: it stands for an object that collides with nothing and passes every filter's test.
// Coming back, it is moved to the body's box, given a new id as a new entry would be, and
// paired with what it overlaps.
class KeepingBroadphase : public btBroadphaseInterface {
public:
    static constexpr size_t kKept = 16;

    KeepingBroadphase() {
        kept_.reserve(kKept);
        nobodyProxy_.m_clientObject = &nobody_;
        nobodyProxy_.m_collisionFilterGroup = 0;
        nobodyProxy_.m_collisionFilterMask = 0;
        nobody_.setBroadphaseHandle(&nobodyProxy_);
        nobody_.setUserIndex(0);
    }
    ~KeepingBroadphase() override {
        for (btBroadphaseProxy* p : kept_) tree_.destroyProxy(p, dispatcher_);
    }

    btBroadphaseProxy* createProxy(const btVector3& lo, const btVector3& hi, int shapeType, void* user, int group, int mask,
                                   btDispatcher* dispatcher) override {
        if (kept_.empty() || static_cast<btCollisionObject*>(user)->getUserIndex() != kBodyObject)
            return tree_.createProxy(lo, hi, shapeType, user, group, mask, dispatcher);
        btBroadphaseProxy* p = kept_.back();
        kept_.pop_back();
        p->m_clientObject = user;
        p->m_collisionFilterGroup = group;
        p->m_collisionFilterMask = mask;
        p->m_uniqueId = ++tree_.m_gid;
        tree_.setAabbForceUpdate(p, lo, hi, dispatcher);
        return p;
    }
    void destroyProxy(btBroadphaseProxy* p, btDispatcher* dispatcher) override {
        dispatcher_ = dispatcher;
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        // Only a moving entry can rest without being moved between the tree's sets.
        if (kept_.size() == kKept || o->getUserIndex() != kBodyObject || static_cast<btDbvtProxy*>(p)->stage == btDbvtBroadphase::STAGECOUNT) {
            tree_.destroyProxy(p, dispatcher);
            return;
        }
        tree_.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(p, dispatcher);
        p->m_clientObject = &nobody_;
        p->m_collisionFilterGroup = 0;
        p->m_collisionFilterMask = 0;
        kept_.push_back(p);
    }
    void setAabb(btBroadphaseProxy* p, const btVector3& lo, const btVector3& hi, btDispatcher* d) override { tree_.setAabb(p, lo, hi, d); }
    void getAabb(btBroadphaseProxy* p, btVector3& lo, btVector3& hi) const override { tree_.getAabb(p, lo, hi); }
    void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& cb, const btVector3& lo,
                 const btVector3& hi) override {
        tree_.rayTest(from, to, cb, lo, hi);
    }
    void aabbTest(const btVector3& lo, const btVector3& hi, btBroadphaseAabbCallback& cb) override { tree_.aabbTest(lo, hi, cb); }
    void calculateOverlappingPairs(btDispatcher* dispatcher) override {
        // A kept entry not updated in a pass would be moved to the tree's set of resting boxes.
        for (btBroadphaseProxy* p : kept_) {
            const btVector3 lo = p->m_aabbMin, hi = p->m_aabbMax;
            tree_.setAabb(p, lo, hi, dispatcher);
        }
        // And so would a body standing still for a few steps (the runner waiting at a stop).
        KeepAllMoving(tree_);
        tree_.calculateOverlappingPairs(dispatcher);
    }
    btOverlappingPairCache* getOverlappingPairCache() override { return tree_.getOverlappingPairCache(); }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return tree_.getOverlappingPairCache(); }
    void getBroadphaseAabb(btVector3& lo, btVector3& hi) const override { tree_.getBroadphaseAabb(lo, hi); }
    void resetPool(btDispatcher* dispatcher) override { tree_.resetPool(dispatcher); }
    void printStats() override { tree_.printStats(); }

private:
    btDbvtBroadphase tree_;
    std::vector<btBroadphaseProxy*> kept_;
    btCollisionObject nobody_;
    btBroadphaseProxy nobodyProxy_;
    btDispatcher* dispatcher_ = nullptr;
};

} // namespace

struct BodyEntry;

// From the last child on, which leaves the compound's tree its spare node and the rest of the
// children in place.
inline void EmptyCompound(btCompoundShape& c) {
    for (int i = c.getNumChildShapes() - 1; i >= 0; --i) c.removeChildShapeByIndex(i);
}

struct ColliderEntry {
    Collider* collider = nullptr;
    uint64_t id = 0;
    ColliderSpec spec;
    Vec3 scale;
    bool built = false;
    bool trigger = false;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> query;  // in the collision-only world, always
    std::unique_ptr<btCollisionObject> fixed;  // in the simulation when solid and on no body
    BodyEntry* body = nullptr;                 // when solid and part of a live body
    RigidBody* rigid = nullptr;                // the attached rigid body, trigger or not
    btTransform localOnBody;                   // pose relative to the body, when on one
    Vec3 pos;
    Quat rot;
};

struct BodyEntry {
    RigidBody* body = nullptr;
    uint64_t id = 0;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;
    std::vector<ColliderEntry*> members;
    std::vector<ColliderEntry*> riders;  // every collider the body carries, triggers included
    bool written = false;                // its pose went to the Transform this step
    bool membersMoved = true;            // a member's volume moved since the compound was posed
    bool shapeDirty = true;
    bool inWorld = false;
    bool posed = false;   // the simulation has had a pose from the Transform
    Vec3 lastPos;         // the pose last written to or read from the Transform
    Quat lastRot;
    // Settings as last applied to the simulation.
    bool applied = false;
    float mass = 0, drag = 0, angularDrag = 0;
    bool kinematic = false, gravity = false, freeze = false;
    CollisionDetectionMode ccd = CollisionDetectionMode::Discrete;

    // Back to a fresh entry, keeping the simulation body's memory and the lists' capacity.
    void Reset() {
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
};

struct JointEntry {
    Joint* joint = nullptr;
    std::unique_ptr<btPoint2PointConstraint> constraint;
    bool inWorld = false;
    // What the constraint was built for; any change builds it again.
    BodyEntry* a = nullptr;
    BodyEntry* b = nullptr;  // null: held to a point of the world
    bool held = false;       // that point is a connected body's that is not simulated now
    Vec3 anchor, connectedAnchor;
};

namespace {

int LayerOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kColliderObject)
        return static_cast<const ColliderEntry*>(o->getUserPointer())->collider->Owner().Layer();
    if (o->getUserIndex() == kBodyObject)
        return static_cast<const BodyEntry*>(o->getUserPointer())->body->Owner().Layer();
    return 0;
}

} // namespace

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& o) : owner(o) {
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
    ~Impl() {
        for (auto& j : joints) TakeOut(*j);
        for (auto& c : colliders) DetachCollider(*c);
        for (auto* list : {&colliders, &spare})
            for (auto& c : *list)
                if (c->query && c->query->getBroadphaseHandle()) query.removeCollisionObject(c->query.get());
        for (auto& b : bodies)
            if (b->inWorld) dynamics.removeRigidBody(b->rb.get());
    }

    struct DynamicsFilter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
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
    };
    // Only pairs that can make a trigger contact are worth the narrow phase.
    struct QueryFilter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            auto* a = static_cast<const ColliderEntry*>(static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserPointer());
            auto* b = static_cast<const ColliderEntry*>(static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserPointer());
            return a && b && a->built && b->built && (a->trigger || b->trigger) && &a->collider->Owner() != &b->collider->Owner();
        }
    };

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration dynConfig;
    ReservedDispatcher dynDispatcher{&dynConfig, kReservedPairs};
    KeepingBroadphase dynBroadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dynDispatcher, &dynBroadphase, &solver, &dynConfig};
    btDefaultCollisionConfiguration queryConfig;
    ReservedDispatcher queryDispatcher{&queryConfig, kReservedPairs};
    btDbvtBroadphase queryBroadphase;
    btCollisionWorld query{&queryDispatcher, &queryBroadphase, &queryConfig};
    DynamicsFilter dynFilter;
    QueryFilter queryFilter;

    std::vector<std::unique_ptr<ColliderEntry>> colliders;  // registration order
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    std::vector<std::unique_ptr<JointEntry>> joints;  // registration order
    std::vector<std::pair<int, size_t>> writeOrder;    // bodies by depth, rebuilt with the membership
    // Entries of colliders that left, kept with their collision object and shape for the next
    // collider that comes, so that switching a trigger on and off allocates nothing.
    std::vector<std::unique_ptr<ColliderEntry>> spare;
    std::vector<std::unique_ptr<BodyEntry>> spareBodies;  // likewise, for bodies switched off
    // Kept between steps, so that a step allocates nothing: the pairs that started, as ids
    // (for the order of delivery) and as handles, and the receivers of one delivery.
    struct Pair {
        uint64_t first, second;
        ColliderEntry *a, *b;
        bool operator<(const Pair& o) const { return first != o.first ? first < o.first : second < o.second; }
    };
    std::vector<Pair> startedIds;
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> started;
    std::vector<Ref<Component>> receivers;
    // Which colliders belong to which bodies, and in what order bodies write back, change only
    // when colliders or bodies come and go, a trigger flag flips or an object is re-parented.
    bool membershipDirty = true;
    // Volumes of the collision-only world that moved or changed since its last pass. The rest
    // stay asleep there: a pair of two sleeping volumes keeps the manifold it had, which is
    // still right since neither moved, so a pass costs what moved, not what exists.
    std::vector<ColliderEntry*> awake;
    uint64_t nextId = 1;
    struct BodyOfSlot {
        const SceneObject* object = nullptr;
        RigidBody* body = nullptr;
    };
    std::vector<BodyOfSlot> bodyOf;  // see BodyOf
    size_t bodyOfUsed = 0;

    // --- colliders ---------------------------------------------------------------------------

    // A shape of type S in `slot`: made anew, or, when `reuse` says the slot already holds an
    // S, remade in the same place, so that everything pointing at it (the collision objects, a
    // body's compound) keeps pointing at it and no memory is allocated.
    template <class S, class... A> static S& Emplace(std::unique_ptr<btCollisionShape>& slot, bool reuse, A... args) {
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
    static void MakeShape(std::unique_ptr<btCollisionShape>& slot, bool reuse, const ColliderSpec& s, Vec3 scale) {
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

    static bool SameKind(const ColliderSpec& a, const ColliderSpec& b) {
        return a.shape == b.shape && (a.shape != ColliderShape::Capsule || a.axis == b.axis);
    }

    // Out of both worlds' pairs. The collision-only world keeps the volume where it was, asleep,
    // paired with nothing: taken out and put back, it would make a new broadphase entry. The
    // filter and the queries pass over it while it has no collider or is not built.
    void DetachCollider(ColliderEntry& e) {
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
    static void VolumePose(const ColliderEntry& e, Vec3& pos, Quat& rot) {
        const Transform& t = e.collider->GetTransform();
        rot = t.Rotation();
        pos = t.Position() + rot * Vec3::Scale(e.spec.center, e.scale);
    }

    // Rebuilds shapes whose size, kind or scale changed, and notes trigger flag changes. A
    // volume that only changed size (a pulsing scale) is resized in place and stays where it is
    // in both worlds.
    void RefreshShapes() {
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
    RigidBody* BodyOf(const SceneObject& o) {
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
    BodyOfSlot* FindSlot(const SceneObject& o) {
        const size_t mask = bodyOf.size() - 1;
        size_t i = (reinterpret_cast<uintptr_t>(&o) >> 4) * 0x9E3779B97F4A7C15ull & mask;
        while (bodyOf[i].object && bodyOf[i].object != &o) i = (i + 1) & mask;
        return &bodyOf[i];
    }

    // Puts solid colliders on their bodies or in the simulation as static volumes, and notes
    // which body carries each collider.
    void RefreshMembership() {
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

    // --- bodies ------------------------------------------------------------------------------

    static btTransform BodyPose(const BodyEntry& b) {
        const Transform& t = b.body->GetTransform();
        return ToBt(t.Position(), t.Rotation());
    }

    void RemoveFromWorld(BodyEntry& b) {
        if (b.inWorld) {
            Unlink(b, false);
            dynamics.removeRigidBody(b.rb.get());
        }
        b.inWorld = false;
    }

    // --- joints ------------------------------------------------------------------------------

    void TakeOut(JointEntry& j) {
        if (j.inWorld) dynamics.removeConstraint(j.constraint.get());
        j.inWorld = false;
    }

    void Drop(JointEntry& j) {
        TakeOut(j);
        j.constraint.reset();
        j.a = j.b = nullptr;
    }

    // Before a body leaves the simulation; `forGood` when its simulation body is about to go
    // too, so no constraint keeps a reference to it.
    void Unlink(BodyEntry& b, bool forGood) {
        for (auto& j : joints)
            if (j->constraint && (j->a == &b || j->b == &b)) {
                if (forGood) Drop(*j);
                else TakeOut(*j);
            }
    }

    static bool Moved(const btRigidBody& rb) { return !(rb.getWorldTransform() == rb.getInterpolationWorldTransform()); }

    void Build(JointEntry& j, BodyEntry& a, BodyEntry* b, bool held) {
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
    void SyncJoints() {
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

    void RebuildCompound(BodyEntry& b) {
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

    void ApplySettings(BodyEntry& b) {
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
    void PoseFromTransform(BodyEntry& b) {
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

    // In the order RefreshMembership settled; only bodies the step moved are written.
    void WriteBack() {
        for (const auto& [depth, i] : writeOrder) PoseToTransform(*bodies[i]);
    }

    void PoseToTransform(BodyEntry& b) {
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

    // Children of a body moved by code relative to it keep their place on the body.
    void RefreshMemberPoses(BodyEntry& b) {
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

    // --- the step ----------------------------------------------------------------------------

    void Wake(ColliderEntry& e) {
        if (e.query->getActivationState() == ACTIVE_TAG) return;
        e.query->forceActivationState(ACTIVE_TAG);
        awake.push_back(&e);
    }

    void SyncPose(ColliderEntry& e) {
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

    void SyncQueryPoses() {
        for (auto& up : colliders) SyncPose(*up);
    }

    // After the write-back only what the moved bodies carry can have moved.
    void SyncRiderPoses() {
        for (auto& b : bodies)
            if (b->written)
                for (ColliderEntry* e : b->riders) SyncPose(*e);
    }

    void Prepare() {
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

    // The pairs of the collision-only world that started to overlap this step, into `started`
    // in the order of their colliders' ids. Each pair of volumes has one manifold there, which
    // lives while their boxes overlap and carries whether the pair was reported (its companion
    // id, which only a solver would use, and this world has none): a pair is reported when it
    // overlaps and was not, and forgotten when it stops overlapping or its manifold goes (a side
    // disabled, removed or moved apart). So a step costs one look at each manifold, and lookups
    // and sorting only for the pairs that start.
    void FindStarted() {
        KeepAllMoving(queryBroadphase);
        query.performDiscreteCollisionDetection();
        for (ColliderEntry* e : awake) e->query->forceActivationState(ISLAND_SLEEPING);
        awake.clear();
        startedIds.clear();
        int n = queryDispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = queryDispatcher.getManifoldByIndexInternal(i);
            bool overlap = false;
            for (int j = 0; j < m->getNumContacts() && !overlap; ++j) overlap = m->getContactPoint(j).getDistance() <= 0;
            if (overlap) {
                auto* a = static_cast<ColliderEntry*>(m->getBody0()->getUserPointer());
                auto* b = static_cast<ColliderEntry*>(m->getBody1()->getUserPointer());
                overlap = a && b && (a->trigger || b->trigger) && !(a->rigid && a->rigid == b->rigid) &&
                          owner.LayersCollide(a->collider->Owner().Layer(), b->collider->Owner().Layer());
                if (overlap && !m->m_companionIdA) {
                    if (b->id < a->id) std::swap(a, b);
                    startedIds.push_back({a->id, b->id, a, b});
                }
            }
            m->m_companionIdA = overlap ? 1 : 0;
        }
        std::sort(startedIds.begin(), startedIds.end());
    }

    // The listeners of the collider's object and of its body's. The body is the one the last
    // membership pass noted, unless something changed what rides what since (a hook of this
    // step, a body made or destroyed): every such change marks the membership for a new pass.
    void CollectReceivers(Collider& self, std::vector<Ref<Component>>& out) const {
        auto add = [&](SceneObject& o) {
            for (Component* c : o.ContactListeners())
                if (c->IsActiveAndEnabled()) out.emplace_back(c);
        };
        add(self.Owner());
        RigidBody* rb = self.entry_ && !membershipDirty ? self.entry_->rigid : self.AttachedRigidBody();
        if (rb && &rb->Owner() != &self.Owner()) add(rb->Owner());
    }

    // Runs only for pairs that started, and costs each what its two objects listen with.
    void Deliver(Ref<Collider> self, Ref<Collider> other) {
        if (!self || !other) return;
        receivers.clear();
        CollectReceivers(*self, receivers);
        World& world = owner.GetWorld();
        // By index: a receiver's hook never delivers, but the list must not be walked by an
        // iterator a nested clear could invalidate.
        for (size_t i = 0; i < receivers.size(); ++i) {
            Component* c = receivers[i].Get();
            Collider* o = other.Get();
            if (!c || !o || !c->IsActiveAndEnabled()) continue;
            world.InvokeHook(*c, "OnTriggerContact", [&] { c->OnTriggerContact(*o); });
        }
    }

    void ReportContacts() {
        FindStarted();
        started.clear();
        for (const Pair& p : startedIds) started.emplace_back(p.a->collider, p.b->collider);
        // By index, over handles: a contact hook may disable or destroy colliders.
        for (size_t i = 0; i < started.size(); ++i) {
            Ref<Collider> a = started[i].first, b = started[i].second;
            Deliver(a, b);
            Deliver(b, a);
        }
    }
};

// --- PhysicsWorld ----------------------------------------------------------------------------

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

bool PhysicsWorld::LayersCollide(int a, int b) const {
    // Layers outside the table behave as the default layer.
    if (a < 0 || a >= kLayerCount) a = 0;
    if (b < 0 || b >= kLayerCount) b = 0;
    return (layerMasks_[a] & LayerBit(b)) != 0;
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

btRigidBody* PhysicsWorld::NativeBody(const RigidBody& b) { return b.entry_ ? b.entry_->rb.get() : nullptr; }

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

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t layerMask) {
    Impl& m = *impl_;
    m.RefreshShapes();
    m.SyncQueryPoses();
    btSphereShape sphere(std::max(kMinExtent, radius));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(ToBt(center, Quat::Identity()));

    struct Callback : btCollisionWorld::ContactResultCallback {
        uint32_t mask = 0;
        std::set<std::pair<uint64_t, Collider*>> found;  // by id: registration order
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            auto* e = static_cast<const ColliderEntry*>(o->getUserPointer());
            return e && e->built && (LayerBit(e->collider->Owner().Layer()) & mask);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            if (cp.getDistance() > 0) return 0;
            for (auto* w : {w0, w1})
                if (auto* e = static_cast<const ColliderEntry*>(w->getCollisionObject()->getUserPointer()))
                    if (w->getCollisionObject()->getUserIndex() == kColliderObject) found.insert({e->id, e->collider});
            return 0;
        }
    } cb;
    cb.mask = layerMask;
    m.query.contactTest(&probe, cb);
    std::vector<Collider*> out;
    for (const auto& [id, collider] : cb.found) out.push_back(collider);
    return out;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit) {
    Impl& m = *impl_;
    Vec3 d = direction.Normalized();
    if (d.SqrLength() == 0 || !(maxDistance > 0)) return false;
    m.RefreshShapes();
    m.SyncQueryPoses();
    // An endless ray is cut at a length no level reaches.
    float len = std::isfinite(maxDistance) ? maxDistance : 1e6f;
    btVector3 from = ToBt(origin), to = ToBt(origin + d * len);
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        uint32_t mask = 0;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            auto* e = static_cast<const ColliderEntry*>(o->getUserPointer());
            return e && e->built && (LayerBit(e->collider->Owner().Layer()) & mask);
        }
    } cb(from, to);
    cb.mask = layerMask;
    m.query.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    hit.collider = static_cast<const ColliderEntry*>(cb.m_collisionObject->getUserPointer())->collider;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).Normalized();
    hit.distance = cb.m_closestHitFraction * len;
    return true;
}

} // namespace hs
