#pragma once
// Fades its scene object: the alpha of its canvas group, or else of its UI image and sprite
// renderer. Without any of them it still runs its tweens and events, as a timer. The targets
// are the scene object's; this component only writes their alpha.
#include "engine/core/Ref.h"
#include "game/tween/TweenValue.h"

namespace hs {

class CanvasGroup;
class Image;
class SpriteRenderer;

class TweenAlpha : public TweenValue<float> {
public:
    TweenAlpha();

    using TweenValue::SetValue;
    void Switch() { state ? Out() : In(); }

protected:
    void FindTargets() override;
    void Write(float value) override;

private:
    Ref<CanvasGroup> canvasGroup;
    Ref<Image> image;
    Ref<SpriteRenderer> spriteRenderer;
};

} // namespace hs
