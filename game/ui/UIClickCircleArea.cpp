/*
 * Answers a pointer down with a ripple and a haptic request. The rect is looked up once, in
 * OnStart; before that, or without a rect or ripple, a press still requests the haptic.
 */
#include "game/ui/UIClickCircleArea.h"

#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/ui/UIRect.h"
#include "game/core/HapticManager.h"
#include "game/ui/UIClickCircle.h"

namespace hs {

void UIClickCircleArea::OnStart() { rectTransform = Ref<UIRect>(GetComponent<UIRect>()); }

void UIClickCircleArea::OnPointerDown(const PointerEventData& data) {
    if (clickCircle && rectTransform) {
        // No camera: the canvas is drawn over the screen.
        Vec2 local = rectTransform->ScreenPointToLocalPoint(data.position);
        // Zero z keeps the ripple in the area's own plane.
        clickCircle->GetTransform().SetLocalPosition(Vec3(local.x, local.y, 0));
        clickCircle->Show();
    }
    HapticManager::Instance(GetWorld()).Trigger(hapticType);
}

HS_COMPONENT(UIClickCircleArea) {
    type.Field("clickCircle", &UIClickCircleArea::clickCircle);
    type.Field("hapticType", &UIClickCircleArea::hapticType);
}

} // namespace hs
