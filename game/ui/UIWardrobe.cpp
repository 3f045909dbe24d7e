/*
 * Draws the wardrobe page from the campaign's progress and the list of looks, and handles a choice
 * made on it. Refresh only reads: it matches slots to looks by index and rewrites the coins and
 * each slot's elements. Choose changes the progress through the campaign, then calls Refresh so
 * the page shows the new state.
 */
#include "game/ui/UIWardrobe.h"

#include <string>

#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "game/core/CampaignPlay.h"

namespace hs {

namespace {

bool Owned(const Progress& p, const Wardrobe::Look& look) { return look.price <= 0 || p.Owns(look.name); }

// The worn look: the one the progress names, else the first free one (the runner's own).
const Wardrobe::Look* Worn(const Progress& p, const Wardrobe& w) {
    // A name the wardrobe doesn't hold falls through to the first free look in list order; with no
    // free look either, nothing is worn.
    if (const Wardrobe::Look* look = w.Find(p.look)) return look;
    for (const Wardrobe::Look& look : w.looks)
        if (look.price <= 0) return &look;
    return nullptr;
}

} // namespace

void UIWardrobe::OnStart() { Refresh(); }

void UIWardrobe::Refresh() {
    const CampaignPlay* campaign = CampaignPlay::Of(GetWorld());
    // Stands in when there is no campaign; it is declared outside the expression because p may
    // refer to it until the end of the call.
    const Progress none;
    const Progress& p = campaign ? campaign->GetProgress() : none;
    if (coinsLabel) coinsLabel->SetText(std::to_string(p.coins));
    if (!wardrobe) return;
    const Wardrobe::Look* worn = Worn(p, *wardrobe);
    for (size_t i = 0; i < slots.size(); ++i) {
        const Slot& s = slots[i];
        const Wardrobe::Look* look = i < wardrobe->looks.size() ? &wardrobe->looks[i] : nullptr;
        bool owned = look && Owned(p, *look);
        if (s.picture && look) s.picture->SetSprite(look->picture);
        // The test on `look` matters: a slot past the last look has a null look, which would equal
        // a null `worn` and take the worn colour. Such a slot gets the locked one.
        if (s.frame) s.frame->SetColor(look == worn && look ? wornFrame : owned ? ownedFrame : lockedFrame);
        if (s.name) s.name->SetText(look ? look->name : std::string());
        if (s.price) s.price->SetText(look && !owned ? std::to_string(look->price) : std::string());
        if (s.status) s.status->SetText(look && look == worn ? kWornTerm : "");
    }
}

void UIWardrobe::Choose(int index) {
    CampaignPlay* campaign = CampaignPlay::Of(GetWorld());
    if (!campaign || !wardrobe || index < 0 || static_cast<size_t>(index) >= wardrobe->looks.size()) return;
    const Wardrobe::Look& look = wardrobe->looks[static_cast<size_t>(index)];
    // The purchase is tried only for a look not yet owned, so choosing an owned one again costs
    // nothing. A refusal returns before WearLook, leaving the worn look as it was.
    if (!Owned(campaign->GetProgress(), look) && !campaign->BuyLook(look.name, look.price)) {
        onRefused.Invoke();
        return;
    }
    campaign->WearLook(look.name);
    Refresh();
    onChange.Invoke();
}

using WardrobeSlot = UIWardrobe::Slot;
HS_RECORD(WardrobeSlot) {
    type.Field("picture", &WardrobeSlot::picture);
    type.Field("frame", &WardrobeSlot::frame);
    type.Field("name", &WardrobeSlot::name);
    type.Field("price", &WardrobeSlot::price);
    type.Field("status", &WardrobeSlot::status);
}

HS_COMPONENT(UIWardrobe) {
    type.Field("wardrobe", &UIWardrobe::wardrobe);
    type.Field("slots", &UIWardrobe::slots);
    type.Field("coinsLabel", &UIWardrobe::coinsLabel);
    type.Field("wornFrame", &UIWardrobe::wornFrame);
    type.Field("ownedFrame", &UIWardrobe::ownedFrame);
    type.Field("lockedFrame", &UIWardrobe::lockedFrame);
    type.Field("onChange", &UIWardrobe::onChange);
    type.Field("onRefused", &UIWardrobe::onRefused);
    type.Method("Choose", &UIWardrobe::Choose);
    type.Method("Refresh", &UIWardrobe::Refresh);
}

} // namespace hs
