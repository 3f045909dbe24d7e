/*
 * Exposes the sprite reference and the aspect flag to reflection, on top of UIGraphic's fields.
 */
#include "engine/ui/Image.h"

#include "engine/data/Reflect.h"

namespace hs {

Image::~Image() = default;

HS_COMPONENT(Image) {
    type.Base<UIGraphic>();
    type.Field("sprite", &Image::sprite);
    type.Field("preserveAspect", &Image::preserveAspect);
}

} // namespace hs
