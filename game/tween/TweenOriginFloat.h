#pragma once
// A float tween component whose values may be read against the property's own value as it was
// found (the origin): added to it with `relative`, multiplied with `multiplier` (relative wins
// when both are set), or absolute with neither. The origin is taken once, at the first write
// that needs it, and only while the target is there. Members say what the target is and how
// its property is read and written.
#include "game/tween/TweenValue.h"

namespace hs {

class TweenOriginFloat : public TweenValue<float> {
public:
    bool relative = false;
    bool multiplier = false;

protected:
    // Every origin-relative member starts, activates and completes by the same rules.
    TweenOriginFloat();

    // Null-safe access to the member's target property; false when the target is gone.
    virtual bool ReadProperty(float& out) = 0;
    virtual bool WriteProperty(float value) = 0;

    void Write(float value) override;

private:
    float OriginValue();

    float originValue = 0;
    bool originValueSetted = false;
};

} // namespace hs
