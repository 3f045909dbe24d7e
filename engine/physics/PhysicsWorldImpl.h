#pragma once
// Private to the physics world: what it keeps per collider, body and joint, and the two Bullet
// worlds it runs. PhysicsWorld.h stays the only header the rest of the engine and the game see.
//
// The world's source is split by role, each file defining its share of Impl:
//   PhysicsWorld.cpp          lifetime, settings and the order of a step
//   PhysicsWorldColliders.cpp shapes, which body carries which collider, the collision-only
//                             world's volumes and their sleep
//   PhysicsWorldBodies.cpp    the simulation's bodies: compounds, settings, poses in and out
//   PhysicsWorldJoints.cpp    joints as constraints of the simulation
//   PhysicsWorldContacts.cpp  trigger pairs: which started this step and their delivery
//   PhysicsWorldQueries.cpp   sphere overlaps and rays on the collision-only world
//   PhysicsBroadphase.cpp     the broadphase and dispatcher tweaks that keep play from allocating
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Quat.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBroadphase.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace hs {

class Joint;
class SceneObject;
struct BodyEntry;

inline constexpr float kMinExtent = 1e-4f;

inline bool SamePose(Vec3 p, Quat q, Vec3 p2, Quat q2) { return p == p2 && q == q2; }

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
    void Reset();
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

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& o);
    ~Impl();

    struct DynamicsFilter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };
    // Only pairs that can make a trigger contact are worth the narrow phase.
    struct QueryFilter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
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

    // Everything read from the components and Transforms before the simulation steps.
    void Prepare();

    // --- colliders (PhysicsWorldColliders.cpp) ------------------------------------------------
    // The inline ones run once per collider in a pass and are used by that file alone, which
    // defines them where the pass's loops can take them in.
    void DetachCollider(ColliderEntry& e);
    static inline void VolumePose(const ColliderEntry& e, Vec3& pos, Quat& rot);
    void RefreshShapes();
    inline RigidBody* BodyOf(const SceneObject& o);
    inline BodyOfSlot* FindSlot(const SceneObject& o);
    void RefreshMembership();
    inline void Wake(ColliderEntry& e);
    void SyncPose(ColliderEntry& e);
    void SyncQueryPoses();

    // --- bodies (PhysicsWorldBodies.cpp) ------------------------------------------------------
    static btTransform BodyPose(const BodyEntry& b);
    void RemoveFromWorld(BodyEntry& b);
    void RebuildCompound(BodyEntry& b);
    void ApplySettings(BodyEntry& b);
    void PoseFromTransform(BodyEntry& b);
    void RefreshMemberPoses(BodyEntry& b);
    void WriteBack();
    void PoseToTransform(BodyEntry& b);
    void SyncRiderPoses();

    // --- joints (PhysicsWorldJoints.cpp) ------------------------------------------------------
    void TakeOut(JointEntry& j);
    void Drop(JointEntry& j);
    void Unlink(BodyEntry& b, bool forGood);
    void Build(JointEntry& j, BodyEntry& a, BodyEntry* b, bool held);
    void SyncJoints();

    // --- contacts (PhysicsWorldContacts.cpp) --------------------------------------------------
    void FindStarted();
    void CollectReceivers(Collider& self, std::vector<Ref<Component>>& out) const;
    void Deliver(Ref<Collider> self, Ref<Collider> other);
    void ReportContacts();
};

} // namespace hs
