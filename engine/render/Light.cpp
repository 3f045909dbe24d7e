/*
 * Registers a light's kinds and fields with reflection under text names, and enters the light in
 * RenderLists when it is enabled and takes it out again when it is disabled.
 */
#include "engine/render/Light.h"

#include "engine/data/Reflect.h"
#include "engine/render/RenderLists.h"

namespace hs {

HS_ENUM(LightType) {
    type.Value("Directional", LightType::Directional);
    type.Value("Point", LightType::Point);
}

HS_COMPONENT(Light) {
    type.Field("type", &Light::type);
    type.Field("color", &Light::color);
    type.Field("intensity", &Light::intensity);
    type.Field("range", &Light::range);
    type.Field("shadows", &Light::shadows);
    type.Field("shadowStrength", &Light::shadowStrength);
}
void Light::OnEnable() { RenderLists::Joined(*this); }
void Light::OnDisable() { RenderLists::Left(*this); }

} // namespace hs
