/*
 * Registers the shadow flags and sorting order as named fields, without the property block.
 */
#include "engine/render/Renderer.h"

#include "engine/data/Reflect.h"

namespace hs {

HS_COMPONENT_BASE(Renderer) {
    type.Field("castShadows", &Renderer::castShadows);
    type.Field("receiveShadows", &Renderer::receiveShadows);
    type.Field("sortingOrder", &Renderer::sortingOrder);
}
} // namespace hs
