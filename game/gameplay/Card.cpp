/*
 * A tap broadcasts the card's number, and each listening card compares it with its own, so the
 * cards dim one another without holding references. The listener lives from OnCreate to OnDestroy.
 * The tap's result goes to GameManager and GameUIManager, each skipped when absent.
 */
#include "game/gameplay/Card.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "game/core/EventCenter.h"
#include "game/core/GameManager.h"
#include "game/gameplay/GameUIManager.h"

namespace hs {

void Card::OnCreate() {
    EventCenter::AddListener(EventDefine::ShowMask, CallBack<int>::Connect<&Card::ShowMask>(this));
    originScale = GetTransform().LocalScale();
}

void Card::OnStart() {
    if (mask) mask->SetActive(false);
}

void Card::OnDestroy() {
    EventCenter::RemoveListener(EventDefine::ShowMask, CallBack<int>::Connect<&Card::ShowMask>(this));
}

void Card::InitItem(const AssetRef<Sprite>& sprite, const std::string& spriteName) {
    if (img) img->SetSprite(sprite);
    if (name) name->SetText(spriteName);
    if (mask) mask->SetActive(false);
}

void Card::SetTint(Color t) { tint = t; }

void Card::OnPointerClick(const PointerEventData&) {
    // The punch's shape belongs to the tween library; the scale is put back exactly afterwards
    // so repeated taps never drift.
    Tween::PunchScale(GetTransform(), Vec3{0.2f, 0.2f, 0.2f}, 0.5f, 1, 0)
        .SetEase(Ease::Linear)
        .OnComplete([this] { GetTransform().SetLocalScale(originScale); });
    EventCenter::Broadcast(EventDefine::ShowMask, itemIndex);
    // This event counts from 0: card 3 sends 2.
    EventCenter::Broadcast(EventDefine::ShowTransform, itemIndex - 1);
    if (GameManager* gm = GameManager::_instance.Get()) {
        // Stage 1 reads entry 0. At stage 0 the -1 becomes a huge size_t, fails the range test and
        // leaves correctHide false.
        size_t stage = static_cast<size_t>(gm->currentSceneIndex - 1);
        gm->correctHide = stage < gm->correctShifter.size() && itemIndex == gm->correctShifter[stage];
    }
    if (GameUIManager* ui = GameUIManager::_instance.Get()) ui->isSelect = true;
}

void Card::ShowMask(int index) {
    // The tapped card hears its own broadcast too; returning here leaves its scale to the punch
    // just started.
    if (index == itemIndex) {
        if (mask) mask->SetActive(false);
        return;
    }
    GetTransform().SetLocalScale(originScale);
    if (mask) mask->SetActive(true);
}

HS_COMPONENT(Card) {
    type.Field("itemIndex", &Card::itemIndex);
    type.Field("img", &Card::img);
    type.Field("name", &Card::name);
    type.Field("mask", &Card::mask);
}

} // namespace hs
