// Sphere overlaps and rays, asked of the collision-only world between steps. Each first brings
// the volumes up to date with the Transforms, so a query sees what code moved since the step.
#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/SceneObject.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace hs {

// The probe is a stack object that never joins the world: contactTest pairs it with the volumes
// near it and calls back once per contact point. Triggers are found like solid colliders, since
// only the layer and `built` are tested. A zero or negative radius becomes kMinExtent.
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
        // Replaces Bullet's group and mask test with the engine's layers.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            auto* e = static_cast<const ColliderEntry*>(o->getUserPointer());
            return e && e->built && (LayerBit(e->collider->Owner().Layer()) & mask);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            // Bullet also reports points slightly apart, with a positive distance; touching at
            // exactly 0 counts as overlap.
            if (cp.getDistance() > 0) return 0;
            // The probe can be on either side of the pair. It has no user pointer, so it drops out
            // here, and the set merges a collider's several points.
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

// `hit` is written only when this returns true. The negated comparison also turns away a NaN
// distance.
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
    // Each accepted hit shortens the ray, so the nearest one is left at the end.
    m.query.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    // needsCollision let through only objects with an entry, so the pointer is not null here.
    hit.collider = static_cast<const ColliderEntry*>(cb.m_collisionObject->getUserPointer())->collider;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).Normalized();
    // `d` has unit length, so the fraction scales straight to world units: 0.25 of a ray of length
    // 20 is 5.
    hit.distance = cb.m_closestHitFraction * len;
    return true;
}

} // namespace hs
