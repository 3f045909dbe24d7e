#pragma once
// A text label drawn in the 3D scene at its transform, facing the camera; `characterSize` is
// the height of a line in world units. Marked `localise`, the text from data is a term of the
// language tables and is shown in the current language from the label's creation on.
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
    bool localise = false;

    void OnCreate() override;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace hs
