/*
 * Turns a volume into eight world-space corners and signs it in and out of the navigation system.
 * A collider gives an axis-aligned box; without one the corners go through the Transform and keep
 * the object's rotation.
 */
#include "engine/nav/NavVolume.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/physics/Collider.h"

namespace hs {

HS_COMPONENT_BASE(NavVolume) {
    type.Field("center", &NavVolume::center);
    type.Field("size", &NavVolume::size);
    type.Field("useColliderBounds", &NavVolume::useColliderBounds);
}

NavBox NavVolume::WorldBox() const {
    NavBox b;
    b.walkable = Walkable();
    const Collider* c = useColliderBounds ? GetComponent<Collider>() : nullptr;
    if (c) {
        Bounds w = c->WorldBounds();
        // Bits 0, 1 and 2 of i choose max over min in x, y and z: corner 5 is max x, min y, max z.
        for (int i = 0; i < 8; ++i)
            b.corners[i] = {i & 1 ? w.max.x : w.min.x, i & 2 ? w.max.y : w.min.y, i & 4 ? w.max.z : w.min.z};
        return b;
    }
    Vec3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i)
        b.corners[i] = GetTransform().TransformPoint(center + Vec3{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    return b;
}

void NavVolume::OnEnable() { GetWorld().System<NavMeshSystem>().AddVolume(*this); }

void NavVolume::OnDisable() {
    if (auto* s = GetWorld().FindSystem<NavMeshSystem>()) s->RemoveVolume(*this);
}

} // namespace hs
