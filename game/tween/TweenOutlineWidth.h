#pragma once
// Tweens the width of its scene object's outline effect and switches the effect on with every
// change of state and off when an out tween completes, so the outline shows only while in or
// moving. Always on scaled time. The effect is looked up at first use and again while absent.
#include "engine/core/Ref.h"
#include "game/tween/TweenValue.h"

namespace hs {

class Outline;

class TweenOutlineWidth : public TweenValue<float> {
public:
    TweenOutlineWidth();

    bool enableWhenIn = true;
    bool disableWhenOut = true;

protected:
    void Write(float value) override;
    void Activate() override;
    void DisableTarget() override;

private:
    Outline* GetOutline();

    Ref<Outline> outline;
};

} // namespace hs
