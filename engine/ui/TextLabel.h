#pragma once
// A UI text element: the text, its size and alignment inside its UIRect. Laying the glyphs out
// and drawing them is the renderer's.
#include <string>

#include "engine/ui/UIGraphic.h"

namespace hs {

enum class TextAlignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class TextLabel : public UIGraphic {
public:
    std::string text;
    float fontSize = 32;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool wrap = true;

    TextLabel() { raycastTarget = false; }  // labels let taps through to what they label
    ~TextLabel() override;
    void SetText(std::string t) { text = std::move(t); }
    const std::string& Text() const { return text; }
};

} // namespace hs
