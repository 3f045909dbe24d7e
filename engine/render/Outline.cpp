/*
 * Registers the outline's width and colour for reflection and keeps it listed for the renderer
 * while enabled.
 */
#include "engine/render/Outline.h"

#include "engine/data/Reflect.h"
#include "engine/render/RenderLists.h"

namespace hs {

HS_COMPONENT(Outline) {
    type.Field("width", &Outline::width);
    type.Field("color", &Outline::color);
}
void Outline::OnEnable() { RenderLists::Joined(*this); }
void Outline::OnDisable() { RenderLists::Left(*this); }

} // namespace hs
