#pragma once
// A UI text element: the text, its size and alignment inside its UIRect. Laying the glyphs out
// and drawing them is the renderer's. A label marked `localise` holds a term of the language
// tables: the text it is given (from data, or later through SetText) is shown in the current
// language, and Term() keeps what it was given.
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
    bool localise = false;

    TextLabel() { raycastTarget = false; }  // labels let taps through to what they label
    ~TextLabel() override;
    void SetText(std::string t);
    // What is shown.
    const std::string& Text() const { return text; }
    // What the label was given: the term of a localised label, else the text itself.
    const std::string& Term() const { return localise && translated_ ? term_ : text; }

    void OnCreate() override;

private:
    std::string term_;
    bool translated_ = false;
};

} // namespace hs
