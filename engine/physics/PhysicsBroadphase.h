#pragma once
// Private to the physics world: the pieces that keep Bullet's broadphases and dispatchers from
// allocating in play. Nothing outside engine/physics includes this.
#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <vector>

namespace hs {

// User index of every simulation object, telling what its user pointer is.
enum PhysicsObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

// Room made when a world is created, more than a shipped level's busiest moment needs, so that
// pairs starting to touch do not grow the pair cache or the dispatcher's list in play.
inline constexpr int kReservedPairs = 1024;

// A dispatcher whose list of manifolds has its room from the start.
struct ReservedDispatcher : btCollisionDispatcher {
    ReservedDispatcher(btCollisionConfiguration* config, int manifolds) : btCollisionDispatcher(config) {
        m_manifoldsPtr.reserve(manifolds);
    }
};

// Grows a pair cache to room for `pairs` the way play would (its hash table grows with its
// array), by adding pairs of stand-in proxies and taking them out again. Before any filter is
// set: the stand-ins have no collision object behind them.
void ReservePairs(btOverlappingPairCache& cache, btDispatcher& dispatcher, int pairs);

// The broadphase moves a box that was not updated in the last pass from its tree of moving boxes
// to a tree of resting ones, and back when it moves again. Each such move makes a node of the
// receiving tree (a tree keeps one spare), so a walker that stops and starts, or a trigger
// that first moves in play, would allocate. Called before a pass, this keeps every box in the
// moving tree by marking the boxes the pass would move as updated in it (the broadphase's
// stage lists are plain linked lists): a box that never moved keeps its exact size there, as
// the resting tree would have it, and none is moved from one tree to the other.
void KeepAllMoving(btDbvtBroadphase& bp);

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

    KeepingBroadphase();
    ~KeepingBroadphase() override;

    btBroadphaseProxy* createProxy(const btVector3& lo, const btVector3& hi, int shapeType, void* user, int group, int mask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* p, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* p, const btVector3& lo, const btVector3& hi, btDispatcher* d) override { tree_.setAabb(p, lo, hi, d); }
    void getAabb(btBroadphaseProxy* p, btVector3& lo, btVector3& hi) const override { tree_.getAabb(p, lo, hi); }
    void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& cb, const btVector3& lo,
                 const btVector3& hi) override {
        tree_.rayTest(from, to, cb, lo, hi);
    }
    void aabbTest(const btVector3& lo, const btVector3& hi, btBroadphaseAabbCallback& cb) override { tree_.aabbTest(lo, hi, cb); }
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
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

} // namespace hs
