#pragma once
// One tappable card of the hide phase's row. A tap disguises the runner as the card's object
// (through the event bus), dims the other cards and records whether this is the stage's right
// card; the last tap of a phase counts. The scene owns the card's picture, label and mask; the
// hide-phase controller fills the picture and label when a phase starts.
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/data/AssetRef.h"
#include "engine/ui/PointerHandler.h"

namespace hs {

class Image;
class SceneObject;
class Sprite;
class TextLabel;

class Card : public Component, public PointerHandler {
public:
    int itemIndex = 0;      // the card's number in the row, counted from 1
    Ref<Image> img;
    Ref<TextLabel> name;
    Ref<SceneObject> mask;  // dims a card that was not chosen

    void InitItem(const AssetRef<Sprite>& sprite, const std::string& spriteName);
    // The colour of the card's disguise in a stage that offers one kind in several colours (its
    // picture is drawn in that colour); Clear for a disguise in the template's own colours.
    void SetTint(Color tint);
    Color Tint() const { return tint; }
    void OnPointerClick(const PointerEventData& eventData) override;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void ShowMask(int index);
    Vec3 originScale = Vec3::One();
    Color tint = Color::Clear();
};

} // namespace hs
