#include "game/ui/UIPopTip.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/UIRect.h"
#include "game/ui/UIPopTipItem.h"

namespace hs {

void UIPopTip::OnCreate() {
    rectTransform = GetComponent<UIRect>();
    for (int32_t i = 0; i < prebuiltItems && popTipItemPrefab; ++i) {
        UIPopTipItem* item = BuildItem();
        if (!item) break;
        idleItems.emplace_back(item);
    }
}

void UIPopTip::Add(PopTipType type, Json value) { infos.push_back(Info{type, std::move(value)}); }

void UIPopTip::AddPureText(const std::string& text) {
    // Built from the out-of-line string helper: inlined, GCC 12 warns falsely inside the JSON
    // library here.
    Json payload = Json::object();
    payload.emplace("text", JsonText(text));
    Add(PopTipType::PureText, std::move(payload));
}

void UIPopTip::Clear() {
    for (const Ref<UIPopTipItem>& item : activeItems)
        if (UIPopTipItem* i = item.Get()) GetWorld().Destroy(i->Owner());
    activeItems.clear();
    infos.clear();
}

UIPopTipItem* UIPopTip::TakeItem() {
    while (!idleItems.empty()) {
        Ref<UIPopTipItem> item = idleItems.front();
        idleItems.pop_front();
        // An item destroyed behind the pool's back (its object removed by the scene) is skipped.
        if (UIPopTipItem* i = item.Get(); i && !i->Owner().IsDestroyRequested()) return i;
    }
    return BuildItem();
}

UIPopTipItem* UIPopTip::BuildItem() {
    if (!popTipItemPrefab) return nullptr;
    SceneObject* root = popTipItemPrefab.Instantiate(GetWorld(), &GetTransform());
    if (!root) return nullptr;
    if (UIPopTipItem* item = root->GetComponent<UIPopTipItem>()) return item;
    // Nothing could ever reuse such an object: without its removal every tip would leave one
    // more behind.
    if (!itemlessPrefabReported)
        Log::Warning(popTipItemPrefab.Path(), ": popTipItemPrefab of ", Owner().Path(),
                     " has no UIPopTipItem on its root; its tips are dropped");
    itemlessPrefabReported = true;
    GetWorld().Destroy(*root);
    return nullptr;
}

void UIPopTip::OnUpdate() {
    if (infos.empty()) return;
    if (stepInfos.size() < 2) {
        // Every item reads the step it stands on and the next: a shorter table shows nothing.
        if (!tooFewStepsReported)
            Log::Warning(Owner().Path(), " (UIPopTip): stepInfos needs at least two steps; tips stay queued");
        tooFewStepsReported = true;
        return;
    }
    addTimer += GetTime().deltaTime;
    if (addTimer < addTime) return;
    addTimer = 0;
    Info info = std::move(infos.front());
    infos.pop_front();

    UIPopTipItem* item = TakeItem();
    if (!item) return;  // no idle item and nothing to make one from: the tip is dropped
    if (item->audioIn) item->audioIn->Play(GetWorld());
    item->SetValue(std::move(info.value));
    item->SetType(info.type);
    item->Reset();
    item->isActive = true;
    activeItems.emplace_back(item);
    MoveAll();
}

void UIPopTip::MoveAll() {
    // Items step oldest first; Step may not remove any of them, so the list stays put.
    for (const Ref<UIPopTipItem>& item : activeItems)
        if (UIPopTipItem* i = item.Get()) i->Step();
    if (activeItems.empty()) return;
    UIPopTipItem* oldest = activeItems.front().Get();
    if (oldest && oldest->step == static_cast<int>(stepInfos.size()) - 1) {
        // Retired with the last step's look, without a fade.
        oldest->isActive = false;
        idleItems.push_back(activeItems.front());
        activeItems.pop_front();
    }
}

using PopTipStepInfo = UIPopTip::StepInfo;
HS_RECORD(PopTipStepInfo) {
    type.Field("alpha", &PopTipStepInfo::alpha);
    type.Field("scale", &PopTipStepInfo::scale);
    type.Field("offset", &PopTipStepInfo::offset);
    type.Field("stayTime", &PopTipStepInfo::stayTime);
}

HS_ENUM(PopTipType) {
    type.Value("None", PopTipType::None);
    type.Value("PureText", PopTipType::PureText);
    type.Value("Level", PopTipType::Level);
}

HS_COMPONENT(UIPopTip) {
    type.Field("addTime", &UIPopTip::addTime);
    type.Field("stayTime", &UIPopTip::stayTime);
    type.Field("timeStep", &UIPopTip::timeStep);
    type.Field("stepInfos", &UIPopTip::stepInfos);
    type.Field("popTipItemPrefab", &UIPopTip::popTipItemPrefab);
    type.Field("prebuiltItems", &UIPopTip::prebuiltItems);
    type.Method("AddPureText", &UIPopTip::AddPureText);
    type.Method("Clear", &UIPopTip::Clear);
}

} // namespace hs
