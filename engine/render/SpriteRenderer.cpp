/*
 * Registers the tint and flips on top of Renderer's fields, and tells RenderLists when the
 * component is enabled or disabled.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/data/Reflect.h"
#include "engine/render/RenderLists.h"

namespace hs {

HS_COMPONENT(SpriteRenderer) {
    type.Base<Renderer>();
    type.Field("color", &SpriteRenderer::color);
    type.Field("flipX", &SpriteRenderer::flipX);
    type.Field("flipY", &SpriteRenderer::flipY);
}
void SpriteRenderer::OnEnable() { RenderLists::Joined(*this); }
void SpriteRenderer::OnDisable() { RenderLists::Left(*this); }

} // namespace hs
