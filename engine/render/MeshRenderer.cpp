/*
 * Gives mesh renderers their world bounds, their reflected fields and their place in the render
 * lists. The bounds start from a local box per mesh kind, measured once from the primitive's
 * vertices, which BoundsUnder carries through a matrix. WorldBounds caches that result per
 * renderer.
 */
#include "engine/render/MeshRenderer.h"

#include <array>
#include <cmath>

#include "engine/data/Reflect.h"
#include "engine/render/RenderLists.h"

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
namespace {

struct LocalBox {
    Vec3 centre, half;
};

const LocalBox& LocalBoxOf(MeshKind kind) {
    // Worked out on the first call for all kinds. The 7 here and in the loop must match the number
    // of MeshKind values, since the lookup below is unchecked.
    static const auto boxes = [] {
        std::array<LocalBox, 7> b{};
        for (int k = 0; k < 7; ++k) {
            const Mesh& m = Mesh::Primitive(static_cast<MeshKind>(k));
            Vec3 lo = m.BoundsMin(), hi = m.BoundsMax();
            b[static_cast<size_t>(k)] = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
        }
        return b;
    }();
    return boxes[static_cast<size_t>(kind)];
}

} // namespace

// Taking absolute values makes mirrored axes count like plain ones. A unit box turned 45 degrees
// about y gets half sizes of 0.707 in x and z, from 0.5 × 0.707 twice.
void MeshRenderer::BoundsUnder(MeshKind kind, const Mat4& m, Vec3& min, Vec3& max) {
    const LocalBox& b = LocalBoxOf(kind);
    Vec3 c = m.TransformPoint(b.centre);
    // Each world axis spans the absolute sum of the box's half sizes along it.
    Vec3 e{std::fabs(m.At(0, 0)) * b.half.x + std::fabs(m.At(0, 1)) * b.half.y + std::fabs(m.At(0, 2)) * b.half.z,
           std::fabs(m.At(1, 0)) * b.half.x + std::fabs(m.At(1, 1)) * b.half.y + std::fabs(m.At(1, 2)) * b.half.z,
           std::fabs(m.At(2, 0)) * b.half.x + std::fabs(m.At(2, 1)) * b.half.y + std::fabs(m.At(2, 2)) * b.half.z};
    min = c - e;
    max = c + e;
}

void MeshRenderer::WorldBounds(Vec3& min, Vec3& max) const {
    const Transform& t = GetTransform();
    uint32_t version = t.WorldVersion();
    // The mesh field is public and can be assigned without notice, so it is compared along with
    // the pose version.
    if (version != boundsVersion_ || mesh != boundsMesh_) {
        BoundsUnder(mesh, t.WorldMatrix(), boundsMin_, boundsMax_);
        boundsVersion_ = version;
        boundsMesh_ = mesh;
    }
    min = boundsMin_;
    max = boundsMax_;
}

void MeshRenderer::OnEnable() { RenderLists::Joined(*this); }
void MeshRenderer::OnDisable() { RenderLists::Left(*this); }

} // namespace hs
