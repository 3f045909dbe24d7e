#include "engine/ui/TextLabel.h"

#include "engine/data/Reflect.h"

namespace hs {

TextLabel::~TextLabel() = default;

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
}

} // namespace hs
