#pragma once
// Keeps its UI element over a point in the world, every frame: the target's world position
// plus an offset, mapped onto the canvas by the canvas root, plus an offset in canvas units.
// It does not hide the element when the point is behind the camera or off screen. The element's
// scene owns the anchor; the target is only referred to.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"

namespace hs {

class UIRect;

class UISceneAnchor : public Component {
public:
    Ref<Transform> target;
    Vec3 sceneOffset;
    Vec2 uiOffset;

    Vec2 UIPos() const { return uiPos; }

    void OnUpdate() override;

private:
    Vec2 uiPos;
    Ref<UIRect> rectTransform;
};

} // namespace hs
