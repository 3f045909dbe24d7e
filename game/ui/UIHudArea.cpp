#include "game/ui/UIHudArea.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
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
        UIHudItem* item = Take(info.prefab);
        if (!item) return;
        item->SetPoint(value);
        if (UIRect* rect = item->GetComponent<UIRect>()) rect->SetAnchoredPosition(canvasPos);
        item->flight_ = {};
        if (const UIRect* to = flyTo.Get(); to && GetComponent<UIRect>()) {
            // The target's centre in the area's own space, which the floater is placed in.
            Vec2 at = GetComponent<UIRect>()->ScreenPointToLocalPoint(to->ScreenRect().Center());
            item->flight_ = {Ref<UIHudArea>(this), at - canvasPos};
        }
        item->In();
        return;
    }
}

size_t UIHudArea::IdleCount() const {
    size_t n = 0;
    for (const Kept& k : kept_) n += k.idle && k.item ? 1 : 0;
    return n;
}

void UIHudArea::OnCreate() {
    if (prebuiltFloaters <= 0) return;
    kept_.reserve(static_cast<size_t>(prebuiltFloaters) * prefabInfos.size() + 4);
    for (const PrefabInfo& info : prefabInfos) {
        if (!info.prefab) continue;
        for (int i = 0; i < prebuiltFloaters; ++i) {
            if (!Build(info.prefab, true)) break;
            Park(kept_.back());
        }
    }
}

void UIHudArea::OnDestroy() {
    // The ones on screen go with the area's object; the idle ones are nobody's child (and go
    // with the world when it is the world that ends).
    if (!GetWorld().IsTearingDown())
        for (Kept& k : kept_)
            if (k.idle && k.item) GetWorld().Destroy(k.item->Owner());
    kept_.clear();
}

UIHudItem* UIHudArea::Take(const TemplateRef& prefab) {
    for (Kept& k : kept_) {
        if (!k.idle || !k.item || !(k.prefab == prefab)) continue;
        k.idle = false;
        UIHudItem& item = *k.item;
        // Appended as a new floater would be, so it is drawn over the ones already showing.
        item.GetTransform().SetParent(&GetTransform(), false);
        item.Owner().SetActive(true);
        item.Rewind();
        return &item;
    }
    return Build(prefab, enableRecycle);
}

UIHudItem* UIHudArea::Build(const TemplateRef& prefab, bool kept) {
    SceneObject* root = prefab.Instantiate(GetWorld(), &GetTransform());
    UIHudItem* item = root ? root->GetComponent<UIHudItem>() : nullptr;
    if (!item) return nullptr;
    if (!kept) return item;
    item->area_ = this;
    // Entries whose floater was destroyed by someone else make room first.
    std::erase_if(kept_, [](const Kept& k) { return !k.item; });
    kept_.push_back({prefab, Ref<UIHudItem>(item), false});
    return item;
}

void UIHudArea::Recycle(UIHudItem& item) {
    for (Kept& k : kept_) {
        if (k.item.Get() != &item || k.idle) continue;
        if (enableRecycle) {
            Park(k);
            return;
        }
        // A prebuilt floater without recycling is shown once, as a new one would be.
        k.item.Reset();
        break;
    }
    GetWorld().Destroy(item.Owner());
}

// Needs a live item, since it is dereferenced unchecked; both callers have just built or matched
// it.
void UIHudArea::Park(Kept& k) {
    SceneObject& o = k.item->Owner();
    o.SetActive(false);
    o.GetTransform().SetParent(nullptr, false);
    k.idle = true;
}

using HudAreaType = UIHudArea::Type;
HS_ENUM(HudAreaType) { type.Value("AddPoint", HudAreaType::AddPoint); }

using HudPrefabInfo = UIHudArea::PrefabInfo;
HS_RECORD(HudPrefabInfo) {
    type.Field("type", &HudPrefabInfo::type);
    type.Field("prefab", &HudPrefabInfo::prefab);
}

HS_COMPONENT(UIHudArea) {
    type.Field("prefabInfos", &UIHudArea::prefabInfos);
    type.Field("prebuiltFloaters", &UIHudArea::prebuiltFloaters);
    type.Field("enableRecycle", &UIHudArea::enableRecycle);
    type.Field("flyTo", &UIHudArea::flyTo);
    type.Field("onLanded", &UIHudArea::onLanded);
}

} // namespace hs
