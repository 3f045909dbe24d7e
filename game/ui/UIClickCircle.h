#pragma once
// A touch ripple: each Show restarts its fade and its growth from their out values, also while
// they still run. What it does after growing in is set on its two tweens in the data. The
// tweens are components of the ripple's own scene object; this only drives them.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace hs {

class TweenAlpha;
class TweenScale;

class UIClickCircle : public Component {
public:
    Ref<TweenAlpha> tweenAlpha;
    Ref<TweenScale> tweenScale;

    void Show();
};

} // namespace hs
