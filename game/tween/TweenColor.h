#pragma once
// Tints its scene object: the colour of its UI text label, world text label and UI image,
// every one present, channel by channel including alpha. The targets are looked up at first
// use and again while absent.
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "game/tween/TweenValue.h"

namespace hs {

class Image;
class TextLabel;
class WorldText;

class TweenColor : public TweenValue<Color> {
public:
    TweenColor();

    using TweenValue::SetValue;
    void SetValueIn() { SetValue(valueIn); }
    void SetValueOut() { SetValue(valueOut); }
    void Switch() { state ? Out() : In(); }

protected:
    void Write(Color value) override;

private:
    TextLabel* TextUI();
    WorldText* Text();
    Image* GetImage();

    Ref<TextLabel> textUI;
    Ref<WorldText> text;
    Ref<Image> image;
};

} // namespace hs
