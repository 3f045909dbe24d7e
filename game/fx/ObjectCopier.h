#pragma once
// Makes a live copy of a scene object and its subtree: names, tags, layers, active flags, local
// poses, and every component the type registry knows with its editor-set fields. References
// that point inside the copied subtree are turned to the copy's own objects; references to
// anything else keep their target. Components of unregistered types are left out. The world
// owns the copy; creation and enable hooks run inside the call, after every field is set.
#include "engine/core/SceneObject.h"

namespace hs {

class ObjectCopier {
public:
    // The copy's root goes under `parent` (a root of the world when null) at the source's world
    // position and rotation, with its local scale; below it the local poses are kept. Returns
    // the copy's root.
    static SceneObject& Copy(SceneObject& source, Transform* parent = nullptr);
};

} // namespace hs
