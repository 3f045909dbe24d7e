/*
 * Forwards each call to the world's PhysicsWorld system and keeps no state itself.
 */
#include "engine/physics/Physics.h"

#include "engine/core/World.h"

namespace hs {

std::vector<Collider*> Physics::OverlapSphere(World& world, Vec3 center, float radius, uint32_t layerMask) {
    return world.System<PhysicsWorld>().OverlapSphere(center, radius, layerMask);
}

bool Physics::Raycast(World& world, Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask) {
    return world.System<PhysicsWorld>().Raycast(origin, direction, maxDistance, layerMask, hit);
}

void Physics::IgnoreLayerCollision(World& world, int a, int b, bool ignore) {
    // The flag turns round here: ignoring a pair means collide = false. The change applies both
    // ways, and layer numbers outside the table are passed over.
    world.System<PhysicsWorld>().SetLayerCollision(a, b, !ignore);
}

} // namespace hs
