/*
 * Supplies the colour tween's rules, default ends and write. No targets are looked up in the
 * creation hook: each write asks for all three kinds, and a cached reference answers once its
 * component has been found. One colour therefore reaches every target present at that moment.
 */
#include "game/tween/TweenColor.h"

#include "engine/render/WorldText.h"
#include "engine/tween/EaseCodec.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace hs {

namespace {
using S = TweenBase::Step;

// Keeps the found component in `field`. While the reference is empty every call searches again, so
// a label added later is picked up by the next write.
template <class T> T* Lookup(Ref<T>& field, const Component& self) {
    if (T* t = field.Get()) return t;
    field = self.GetComponent<T>();
    return field.Get();
}
} // namespace

// Activation follows every change, so with activeWhenIn set, going out also activates the object
// first. There is no chain step, which is why triggerOutWhenInComplete is not registered below.
static const TweenBase::Rules kColorRules{
    TweenBase::StartRule::FirstFrame, TweenBase::Activation::EveryChangeAfter, false, true,
    {S::State, S::Event, S::End, S::End},
    {S::State, S::Destroy, S::Deactivate, S::Event, S::End}};

TweenColor::TweenColor() : TweenValue(kColorRules) {
    valueIn = Color::White();
    valueOut = Color{0.5f, 0.5f, 0.5f, 1};
    curValue = Color::Clear();
}

TextLabel* TweenColor::TextUI() { return Lookup(textUI, *this); }
WorldText* TweenColor::Text() { return Lookup(text, *this); }
Image* TweenColor::GetImage() { return Lookup(image, *this); }

void TweenColor::Write(Color c) {
    if (TextLabel* l = TextUI()) l->color = c;
    if (WorldText* t = Text()) t->color = c;
    if (Image* i = GetImage()) i->color = c;
}

HS_COMPONENT(TweenColor) {
    type.Base<TweenBase>();
    type.Field("valueIn", &TweenColor::valueIn);
    type.Field("valueOut", &TweenColor::valueOut);
    type.Field("activeWhenIn", &TweenColor::activeWhenIn);
    type.Field("destroyWhenOut", &TweenColor::destroyWhenOut);
    type.Field("disactiveWhenOut", &TweenColor::disactiveWhenOut);
    type.Field("ignoreTimeScale", &TweenColor::ignoreTimeScale);
    type.Method("Switch", &TweenColor::Switch);
    type.Method("SetValue", &TweenColor::SetValue);
    type.Method("SetValueIn", &TweenColor::SetValueIn);
    type.Method("SetValueOut", &TweenColor::SetValueOut);
}

} // namespace hs
