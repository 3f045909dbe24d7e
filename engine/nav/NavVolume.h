#pragma once
// A box that takes part in the navigation mesh: the bounds of the object's collider when it has
// one (and `useColliderBounds` is set), else `size` around `center` in the object's local
// space, so a unit primitive's box is the default. It registers with the navigation system
// while enabled on an active object; the system rebuilds the mesh when a volume appears,
// disappears or moves.
#include "engine/core/Component.h"
#include "engine/core/Vector.h"
#include "engine/nav/NavMesh.h"

namespace hs {

class NavVolume : public Component {
public:
    Vec3 center;
    Vec3 size = Vec3::One();
    bool useColliderBounds = true;

    virtual bool Walkable() const = 0;
    NavBox WorldBox() const;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace hs
