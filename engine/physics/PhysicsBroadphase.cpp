/*
 * Keeps Bullet's pair cache and tree of boxes from allocating during play. ReservePairs grows the
 * cache up front. KeepingBroadphase passes most calls on to tree_, but destroyProxy parks a body's
 * entry in kept_ and createProxy hands it to the next body. Before each pass,
 * calculateOverlappingPairs renews the parked entries and calls KeepAllMoving, so that the pass
 * puts none of them to rest.
 */
#include "engine/physics/PhysicsBroadphase.h"

#include <cmath>
#include <utility>

namespace hs {

void ReservePairs(btOverlappingPairCache& cache, btDispatcher& dispatcher, int pairs) {
    // n proxies make n(n-1)/2 pairs. For 1024 pairs this gives 45 + 2 = 47 proxies and up to 1081
    // pairs, enough to reach the room asked for.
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
    // The pairs point at local proxies, so all must be gone before this returns. Newest first,
    // each removal takes the last entry of the array.
    for (auto it = added.rbegin(); it != added.rend(); ++it) cache.removeOverlappingPair(it->first, it->second, &dispatcher);
}

void KeepAllMoving(btDbvtBroadphase& bp) {
    const int now = bp.m_stageCurrent;
    // The list the next pass would put to rest; it is joined in front of the current one by
    // relinking, with links[0] leading back and links[1] forward.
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

KeepingBroadphase::KeepingBroadphase() {
    kept_.reserve(kKept);
    nobodyProxy_.m_clientObject = &nobody_;
    nobodyProxy_.m_collisionFilterGroup = 0;
    nobodyProxy_.m_collisionFilterMask = 0;
    nobody_.setBroadphaseHandle(&nobodyProxy_);
    nobody_.setUserIndex(0);
}

KeepingBroadphase::~KeepingBroadphase() {
    for (btBroadphaseProxy* p : kept_) tree_.destroyProxy(p, dispatcher_);
}

btBroadphaseProxy* KeepingBroadphase::createProxy(const btVector3& lo, const btVector3& hi, int shapeType, void* user, int group,
                                                  int mask, btDispatcher* dispatcher) {
    // user must be a btCollisionObject, as its user index decides whether a kept entry may serve
    // it.
    if (kept_.empty() || static_cast<btCollisionObject*>(user)->getUserIndex() != kBodyObject)
        return tree_.createProxy(lo, hi, shapeType, user, group, mask, dispatcher);
    btBroadphaseProxy* p = kept_.back();
    kept_.pop_back();
    p->m_clientObject = user;
    p->m_collisionFilterGroup = group;
    p->m_collisionFilterMask = mask;
    p->m_uniqueId = ++tree_.m_gid;
    // Comes after the owner and filters are set, because this call can already look for overlaps
    // and test them.
    tree_.setAabbForceUpdate(p, lo, hi, dispatcher);
    return p;
}

void KeepingBroadphase::destroyProxy(btBroadphaseProxy* p, btDispatcher* dispatcher) {
    dispatcher_ = dispatcher;
    auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
    // Only a moving entry can rest without being moved between the tree's sets.
    if (kept_.size() == kKept || o->getUserIndex() != kBodyObject || static_cast<btDbvtProxy*>(p)->stage == btDbvtBroadphase::STAGECOUNT) {
        tree_.destroyProxy(p, dispatcher);
        return;
    }
    tree_.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(p, dispatcher);
    // The body may be deleted once its entry is given up, so the entry must stop pointing at it.
    p->m_clientObject = &nobody_;
    p->m_collisionFilterGroup = 0;
    p->m_collisionFilterMask = 0;
    kept_.push_back(p);
}

void KeepingBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // A kept entry not updated in a pass would be moved to the tree's set of resting boxes.
    for (btBroadphaseProxy* p : kept_) {
        // Copies, because setAabb writes the very fields they are read from.
        const btVector3 lo = p->m_aabbMin, hi = p->m_aabbMax;
        tree_.setAabb(p, lo, hi, dispatcher);
    }
    // And so would a body standing still for a few steps (the runner waiting at a stop).
    KeepAllMoving(tree_);
    tree_.calculateOverlappingPairs(dispatcher);
}

} // namespace hs
