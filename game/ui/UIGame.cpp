/*
 * Publishes the canvas root and converts world points to canvas positions, which the HUD area uses
 * to place its items. A caller needs the instance to be set, so it must not ask before OnCreate
 * has run.
 */
#include "game/ui/UIGame.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIRect.h"
#include "game/camera/CameraManager.h"
#include "game/ui/UIHudArea.h"
#include "game/ui/UIPage.h"
#include "game/ui/UIPopTip.h"

namespace hs {

Ref<UIGame> UIGame::instance;

void UIGame::OnCreate() { instance = this; }

void UIGame::OnStart() {
    // A canvas without a menu page simply opens nothing.
    if (UIPage* page = pageMenu.Get()) page->In();
}

Vec2 UIGame::WorldToCanvas(Vec3 worldPos) const {
    // A missing registry, camera or rect is a dead reference: it throws, and the hook that
    // asked is logged and ends.
    const Camera& cam = *CameraManager::instance->main;
    Vec3 vp = cam.WorldToViewportPoint(worldPos);
    Vec2 size = Ref<UIRect>(GetComponent<UIRect>())->sizeDelta;
    // Scales the viewport position to the canvas and moves the zero point to its centre. On a 1000
    // by 600 canvas, viewport (0.75, 0.5) gives 750 - 500 = 250 and 300 - 300 = 0, while (0.5,
    // 0.5) gives (0, 0).
    return Vec2{vp.x * size.x - size.x * 0.5f, vp.y * size.y - size.y * 0.5f};
}

HS_COMPONENT(UIGame) {
    type.Field("areaAdapter", &UIGame::areaAdapter);
    type.Field("pageMenu", &UIGame::pageMenu);
    type.Field("pageOptions", &UIGame::pageOptions);
    type.Field("pageLevels", &UIGame::pageLevels);
    type.Field("pageShop", &UIGame::pageShop);
    type.Field("pageGame", &UIGame::pageGame);
    type.Field("pagePause", &UIGame::pagePause);
    type.Field("pageFailed", &UIGame::pageFailed);
    type.Field("pageSucceeded", &UIGame::pageSucceeded);
    type.Field("pageAdFailed", &UIGame::pageAdFailed);
    type.Field("popTipNotification", &UIGame::popTipNotification);
    type.Field("popTipGeneral", &UIGame::popTipGeneral);
    type.Field("areaHud", &UIGame::areaHud);
    type.Field("adapterOffesetCommon", &UIGame::adapterOffesetCommon);
    type.Field("adapterOffesetNotch", &UIGame::adapterOffesetNotch);
}

} // namespace hs
