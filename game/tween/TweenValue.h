#pragma once
// The part of a tween component that depends on its value's type: the two end values, the value
// written last and the tween between them. The tween's getter returns the value written last,
// not the target's own property, so a new tween always starts where the last write left off.
// Members supply Write, which puts a value on their target.
#include "engine/core/Vector.h"
#include "engine/tween/Tween.h"
#include "game/tween/TweenBase.h"

namespace hs {

template <class T>
class TweenValue : public TweenBase {
public:
    T valueIn{};
    T valueOut{};

protected:
    using TweenBase::TweenBase;

    // Records the value whether or not a target exists, then writes it.
    void SetValue(T value) {
        curValue = value;
        Write(value);
    }
    virtual void Write(T value) = 0;

    void WriteEnd(bool in) override { SetValue(in ? valueIn : valueOut); }
    TweenHandle StartTween(bool in, float duration) override {
        return Tween::To(
            static_cast<Component&>(*this), [this] { return curValue; }, [this](T v) { SetValue(v); },
            in ? valueIn : valueOut, duration);
    }

    T curValue{};
};

// The transform tweens write only their selected axes: `current` with each selected axis set to
// `value` + `origin`, the others left as they are.
inline Vec3 WithAxes(Vec3 current, Vec3 value, Vec3 origin, bool x, bool y, bool z) {
    if (x) current.x = value.x + origin.x;
    if (y) current.y = value.y + origin.y;
    if (z) current.z = value.z + origin.z;
    return current;
}

} // namespace hs
