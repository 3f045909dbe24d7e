/*
 * Translates a localised label's text each time SetText runs, with creation calling it only if no
 * translation was made yet, and registers the label's fields and alignment names for reflection.
 */
#include "engine/ui/TextLabel.h"

#include "engine/data/Reflect.h"
#include "engine/services/Localisation.h"

namespace hs {

TextLabel::~TextLabel() = default;

void TextLabel::SetText(std::string t) {
    if (!localise) {
        // Leaves term_ and translated_ as they were; Term() ignores both while localise is false.
        text = std::move(t);
        return;
    }
    // Has to come before the move below, which empties t into term_.
    text = Localisation::Of(GetWorld()).Translate(t);
    term_ = std::move(t);
    translated_ = true;
}

// The text read from data is the term; it is shown translated from the label's creation on.
void TextLabel::OnCreate() {
    // Without the translated_ check, a label already translated before creation would have its
    // translation looked up as a term and stored over the real one.
    if (localise && !translated_) SetText(text);
}

HS_ENUM(TextAlignment) {
    type.Value("UpperLeft", TextAlignment::UpperLeft);
    type.Value("UpperCenter", TextAlignment::UpperCenter);
    type.Value("UpperRight", TextAlignment::UpperRight);
    type.Value("MiddleLeft", TextAlignment::MiddleLeft);
    type.Value("MiddleCenter", TextAlignment::MiddleCenter);
    type.Value("MiddleRight", TextAlignment::MiddleRight);
    type.Value("LowerLeft", TextAlignment::LowerLeft);
    type.Value("LowerCenter", TextAlignment::LowerCenter);
    type.Value("LowerRight", TextAlignment::LowerRight);
}

HS_COMPONENT(TextLabel) {
    type.Base<UIGraphic>();
    type.Field("text", &TextLabel::text);
    type.Field("fontSize", &TextLabel::fontSize);
    type.Field("alignment", &TextLabel::alignment);
    type.Field("wrap", &TextLabel::wrap);
    type.Field("localise", &TextLabel::localise);
}

} // namespace hs
