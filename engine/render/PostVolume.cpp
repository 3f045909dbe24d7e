#include "engine/render/PostVolume.h"

#include "engine/data/Reflect.h"

namespace hs {

HS_COMPONENT(PostVolume) {
    type.Field("weight", &PostVolume::weight);
    type.Field("vignette", &PostVolume::vignette);
    type.Field("saturation", &PostVolume::saturation);
}
} // namespace hs
