#include "engine/render/MeshRenderer.h"

#include "engine/data/Reflect.h"

namespace hs {

HS_ENUM(MeshKind) {
    type.Value("Box", MeshKind::Box);
    type.Value("Sphere", MeshKind::Sphere);
    type.Value("Capsule", MeshKind::Capsule);
    type.Value("Cylinder", MeshKind::Cylinder);
    type.Value("Cone", MeshKind::Cone);
    type.Value("Plane", MeshKind::Plane);
    type.Value("Quad", MeshKind::Quad);
}

HS_COMPONENT(MeshRenderer) {
    type.Base<Renderer>();
    type.Field("mesh", &MeshRenderer::mesh);
    type.Field("material", &MeshRenderer::material);
}
} // namespace hs
