#include "engine/render/Outline.h"

#include "engine/data/Reflect.h"

namespace hs {

HS_COMPONENT(Outline) {
    type.Field("width", &Outline::width);
    type.Field("color", &Outline::color);
}
} // namespace hs
