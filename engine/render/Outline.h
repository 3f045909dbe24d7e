#pragma once
// Draws an outline of `width` pixels around every mesh renderer on its scene object and its
// children while the component is enabled.
#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace hs {

class Outline : public Component {
public:
    float width = 2.0f;
    Color color = Color{0.1f, 0.1f, 0.1f, 1};

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace hs
