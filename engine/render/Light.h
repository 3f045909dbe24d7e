#pragma once
// A light on its scene object: the directional sun shines along the transform's forward and
// may cast the scene's one shadow map; point lights fall off to nothing at their range.
#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace hs {

enum class LightType { Directional, Point };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::White();
    float intensity = 1.0f;
    float range = 10.0f;           // point lights only
    bool shadows = true;           // the first shadowed directional light casts
    float shadowStrength = 0.6f;   // 0 none, 1 black

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace hs
