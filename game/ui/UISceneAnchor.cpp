/*
 * Adds one offset in world space and the other after the canvas mapping, then writes the sum to
 * the element's anchored position.
 */
#include "game/ui/UISceneAnchor.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"
#include "engine/ui/UIRect.h"
#include "game/ui/UIGame.h"

namespace hs {

void UISceneAnchor::OnUpdate() {
    Transform* t = target.Get();
    // Without a target the element and uiPos keep their last values.
    if (!t) return;
    Vec3 w = t->Position() + sceneOffset;
    uiPos = UIGame::instance->WorldToCanvas(w) + uiOffset;
    // Looked up on first use and then kept.
    if (!rectTransform) rectTransform = GetComponent<UIRect>();
    if (UIRect* rect = rectTransform.Get()) rect->SetAnchoredPosition(uiPos);
}

HS_COMPONENT(UISceneAnchor) {
    type.Field("target", &UISceneAnchor::target);
    type.Field("sceneOffset", &UISceneAnchor::sceneOffset);
    type.Field("uiOffset", &UISceneAnchor::uiOffset);
}

} // namespace hs
