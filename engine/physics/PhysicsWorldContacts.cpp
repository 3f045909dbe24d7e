// Trigger contacts. After the simulation's step and the write-back, the collision-only world
// finds the pairs that started to overlap this step, and each is delivered to both sides.
//
// Order, deterministic whatever the broadphase's: pairs in the order of their colliders' ids
// (the lower id of each pair first, then the higher; an id is given as a collider becomes live,
// so a collider switched off and on comes after those that stayed), and within a pair the
// lower id's side hears first. Each side is heard by its object's enabled listeners and then by
// those of the object holding its rigid body, when that is another object.
#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace hs {

bool PhysicsWorld::Impl::QueryFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* a = static_cast<const ColliderEntry*>(static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserPointer());
    auto* b = static_cast<const ColliderEntry*>(static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserPointer());
    return a && b && a->built && b->built && (a->trigger || b->trigger) && &a->collider->Owner() != &b->collider->Owner();
}

// The pairs of the collision-only world that started to overlap this step, into `started`
// in the order of their colliders' ids. Each pair of volumes has one manifold there, which
// lives while their boxes overlap and carries whether the pair was reported (its companion
// id, which only a solver would use, and this world has none): a pair is reported when it
// overlaps and was not, and forgotten when it stops overlapping or its manifold goes (a side
// disabled, removed or moved apart). So a step costs one look at each manifold, and lookups
// and sorting only for the pairs that start.
void PhysicsWorld::Impl::FindStarted() {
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
void PhysicsWorld::Impl::CollectReceivers(Collider& self, std::vector<Ref<Component>>& out) const {
    auto add = [&](SceneObject& o) {
        for (Component* c : o.ContactListeners())
            if (c->IsActiveAndEnabled()) out.emplace_back(c);
    };
    add(self.Owner());
    RigidBody* rb = self.entry_ && !membershipDirty ? self.entry_->rigid : self.AttachedRigidBody();
    if (rb && &rb->Owner() != &self.Owner()) add(rb->Owner());
}

// Runs only for pairs that started, and costs each what its two objects listen with.
void PhysicsWorld::Impl::Deliver(Ref<Collider> self, Ref<Collider> other) {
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

void PhysicsWorld::Impl::ReportContacts() {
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

} // namespace hs
