/*
 * Declares the static query calls and the record a ray cast fills in.
 */
#pragma once
// Queries against a world's colliders, as free-standing calls for code that holds a World.
#include <limits>
#include <vector>

#include "engine/core/Vector.h"
#include "engine/physics/PhysicsWorld.h"

namespace hs {

class World;
class Collider;

// Written only when a ray hits; `distance` is in world units from the origin, whatever the
// direction's length.
struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

class Physics {
public:
    static constexpr uint32_t kAllLayers = PhysicsWorld::kAllLayers;

    static std::vector<Collider*> OverlapSphere(World& world, Vec3 center, float radius,
                                                uint32_t layerMask = kAllLayers);
    // Returns false for a zero direction or a maxDistance that is not positive. An infinite
    // distance is cut to 1e6.
    static bool Raycast(World& world, Vec3 origin, Vec3 direction, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        uint32_t layerMask = kAllLayers);
    static void IgnoreLayerCollision(World& world, int a, int b, bool ignore = true);
};

} // namespace hs
