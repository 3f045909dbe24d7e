#pragma once
// The root of the game's UI canvas. It publishes itself for the components that place UI over
// world points, opens the menu page before its first frame, and holds the canvas's pages,
// pop-tip queues and HUD area for code and editor-bound events to reach. The canvas's scene
// owns all of them; this component only refers to them.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"

namespace hs {

class UIRect;
class UIPage;
class UIPopTip;
class UIHudArea;

class UIGame : public Component {
public:
    // The last one created wins; never cleared.
    static Ref<UIGame> instance;

    // Kept for the layout of screens with a notch, which nothing applies yet.
    Ref<UIRect> areaAdapter;
    Ref<UIPage> pageMenu;
    Ref<UIPage> pageOptions;
    Ref<UIPage> pageLevels;
    Ref<UIPage> pageShop;
    Ref<UIPage> pageGame;
    Ref<UIPage> pagePause;
    Ref<UIPage> pageFailed;
    Ref<UIPage> pageSucceeded;
    Ref<UIPage> pageAdFailed;
    Ref<UIPopTip> popTipNotification;
    Ref<UIPopTip> popTipGeneral;
    Ref<UIHudArea> areaHud;
    Vec2 adapterOffesetCommon;
    Vec2 adapterOffesetNotch;

    // The canvas position of a world point, from the canvas centre, in canvas units, through
    // the registry's main camera. Points behind the camera are not refused: their viewport
    // x and y are used as the projection gives them.
    Vec2 WorldToCanvas(Vec3 worldPos) const;

    void OnCreate() override;
    void OnStart() override;
};

} // namespace hs
