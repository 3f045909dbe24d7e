/*
 * Pays a reward and shows its floater in one call, mapping the target's position to the canvas
 * once, so the floater doesn't follow a moving target.
 */
#include "game/ui/UIHudReward.h"

#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "game/core/LevelRewards.h"
#include "game/ui/UIGame.h"

namespace hs {

void UIHudReward::Show() {
    // Must stay ahead of the early return, which skips only the floater.
    if (LevelRewards* r = rewards.Get()) r->Earn(value);
    UIGame* root = UIGame::instance.Get();
    Transform* at = target.Get();
    if (!root || !at || !root->areaHud) return;
    // AddAt, because Add would flatten the point to z 0.
    root->areaHud->AddAt(value, root->WorldToCanvas(at->Position() + sceneOffset), type);
}

HS_COMPONENT(UIHudReward) {
    type.Field("value", &UIHudReward::value);
    type.Field("target", &UIHudReward::target);
    type.Field("sceneOffset", &UIHudReward::sceneOffset);
    type.Field("type", &UIHudReward::type);
    type.Field("rewards", &UIHudReward::rewards);
    type.Method("Show", &UIHudReward::Show);
}

} // namespace hs
