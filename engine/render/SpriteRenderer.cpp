#include "engine/render/SpriteRenderer.h"

#include "engine/data/Reflect.h"

namespace hs {

HS_COMPONENT(SpriteRenderer) {
    type.Base<Renderer>();
    type.Field("color", &SpriteRenderer::color);
    type.Field("flipX", &SpriteRenderer::flipX);
    type.Field("flipY", &SpriteRenderer::flipY);
}
} // namespace hs
