/*
 * Looks up a graphic's rect, canvas and effective colour on each call, caching none of them.
 */
#include "engine/ui/UIGraphic.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIRect.h"

namespace hs {

Color UIGraphic::DrawColor() const {
    Color c = color;
    // Scales a copy, so repeated calls don't fade the stored colour further.
    c.a *= CanvasGroup::EffectiveAlpha(Owner());
    return c;
}

UIRect* UIGraphic::Rect() const { return GetComponent<UIRect>(); }

Canvas* UIGraphic::GetCanvas() const { return GetComponentInParent<Canvas>(); }

HS_COMPONENT_BASE(UIGraphic) {
    type.Field("color", &UIGraphic::color);
    type.Field("raycastTarget", &UIGraphic::raycastTarget);
}

} // namespace hs
