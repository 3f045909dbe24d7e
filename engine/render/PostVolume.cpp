/*
 * Registers the grade's weight, vignette and saturation for reflection, and lists the volume for
 * the renderer from enabling until disabling.
 */
#include "engine/render/PostVolume.h"

#include "engine/data/Reflect.h"
#include "engine/render/RenderLists.h"

namespace hs {

HS_COMPONENT(PostVolume) {
    type.Field("weight", &PostVolume::weight);
    type.Field("vignette", &PostVolume::vignette);
    type.Field("saturation", &PostVolume::saturation);
}
void PostVolume::OnEnable() { RenderLists::Joined(*this); }
void PostVolume::OnDisable() { RenderLists::Left(*this); }

} // namespace hs
