#pragma once
// Shows a count of lives as a number and makes the life icon pulse each time the count drops.
// The label and the icon's scale tween belong to the scene; this component only drives them.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace hs {

class TextLabel;
class TweenScale;

class UILifeCounter : public Component {
public:
    Ref<TextLabel> text;
    Ref<TweenScale> icon;

    int Count() const { return count; }
    // A drop restarts the pulse from the icon's out scale, even while one is running.
    void SetCount(int n);

private:
    int count = 0;
};

} // namespace hs
