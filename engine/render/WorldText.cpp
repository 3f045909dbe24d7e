/*
 * Describes the label and its alignments to reflection, translates its text on creation, and has
 * it join the render lists when enabled and leave them when disabled.
 */
#include "engine/render/WorldText.h"

#include "engine/data/Reflect.h"
#include "engine/services/Localisation.h"
#include "engine/render/RenderLists.h"

namespace hs {

HS_ENUM(WorldTextAlignment) {
    type.Value("Left", WorldTextAlignment::Left);
    type.Value("Center", WorldTextAlignment::Center);
    type.Value("Right", WorldTextAlignment::Right);
}

void WorldText::OnCreate() {
    // The translation overwrites the term, so a later change of language cannot be applied from
    // `text`.
    if (localise) text = Localisation::Of(GetWorld()).Translate(text);
}

HS_COMPONENT(WorldText) {
    type.Field("text", &WorldText::text);
    type.Field("color", &WorldText::color);
    type.Field("characterSize", &WorldText::characterSize);
    type.Field("alignment", &WorldText::alignment);
    type.Field("faceCamera", &WorldText::faceCamera);
    type.Field("localise", &WorldText::localise);
}
void WorldText::OnEnable() { RenderLists::Joined(*this); }
void WorldText::OnDisable() { RenderLists::Left(*this); }

} // namespace hs
