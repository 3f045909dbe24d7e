#pragma once
// A text label drawn in the 3D scene at its transform, facing the camera; `characterSize` is
// the height of a line in world units.
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace hs {

enum class WorldTextAlignment { Left, Center, Right };

class WorldText : public Component {
public:
    std::string text;
    Color color = Color::White();
    float characterSize = 0.5f;
    WorldTextAlignment alignment = WorldTextAlignment::Center;
    bool faceCamera = true;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace hs
