#pragma once
// A colour grade over the whole frame (vignette and saturation), applied in proportion to
// `weight` in [0, 1]; enabled volumes add up, clamped at full strength.
#include "engine/core/Component.h"

namespace hs {

class PostVolume : public Component {
public:
    float weight = 1.0f;
    float vignette = 0.4f;     // darkening at the corners at full weight, 0..1
    float saturation = 1.3f;   // colour saturation at full weight (1 leaves it)

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace hs
