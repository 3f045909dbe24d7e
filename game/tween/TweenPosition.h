#pragma once
// Moves its scene object: the anchored position of its UI rect, or without one the local
// position. Only the selected axes are written, so other systems may move the rest meanwhile;
// with `relative` the values are offsets from the position found at the first relative write.
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "game/tween/TweenValue.h"

namespace hs {

class UIRect;

class TweenPosition : public TweenValue<Vec3> {
public:
    TweenPosition();

    bool x = true;
    bool y = true;
    bool z = true;
    bool relative = false;

    // The next relative write takes the position found then as its origin, as the first did.
    void ForgetOrigin() { originPosSetted = false; }

protected:
    void Write(Vec3 value) override;

private:
    Vec3 OriginPos();
    // Looked up again at each write while the object has none.
    UIRect* RectTransform();

    Vec3 originPos;
    bool originPosSetted = false;
    Ref<UIRect> rectTransform;
};

} // namespace hs
