#include "game/ui/UIHudArea.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UIRect.h"
#include "game/ui/UIGame.h"
#include "game/ui/UIHudItem.h"

namespace hs {

void UIHudArea::Add(int value, Vec2 worldPos, Type type) {
    AddAt(value, UIGame::instance->WorldToCanvas(Vec3{worldPos.x, worldPos.y, 0}), type);
}

void UIHudArea::AddAt(int value, Vec2 canvasPos, Type type) {
    for (const PrefabInfo& info : prefabInfos) {
        if (info.type != type) continue;
        if (!info.prefab) return;
        SceneObject* root = info.prefab.Instantiate(GetWorld(), &GetTransform());
        UIHudItem* item = root ? root->GetComponent<UIHudItem>() : nullptr;
        if (!item) return;
        item->SetPoint(value);
        if (UIRect* rect = item->GetComponent<UIRect>()) rect->SetAnchoredPosition(canvasPos);
        item->In();
        return;
    }
}

using HudAreaType = UIHudArea::Type;
HS_ENUM(HudAreaType) { type.Value("AddPoint", HudAreaType::AddPoint); }

using HudPrefabInfo = UIHudArea::PrefabInfo;
HS_RECORD(HudPrefabInfo) {
    type.Field("type", &HudPrefabInfo::type);
    type.Field("prefab", &HudPrefabInfo::prefab);
}

HS_COMPONENT(UIHudArea) { type.Field("prefabInfos", &UIHudArea::prefabInfos); }

} // namespace hs
