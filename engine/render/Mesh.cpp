/*
 * Builds the vertex and index lists of the primitive shapes. Round shapes are described as profile
 * rings that Revolve sweeps around +y, with Disc closing their flat ends; the flat-sided ones lay
 * out corners and join them with AddQuad. The helpers append to the mesh they are given and may
 * emit triangles in either order, because each maker finishes with FixWinding, which relies on the
 * vertex normals being right by then. Primitive builds the shapes once and hands out references to
 * them.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hs {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Generators emit triangles in whatever order is natural; this makes every triangle wind
// clockwise seen from the side its vertex normals point to, which is the renderer's front.
void FixWinding(Mesh& m) {
    // Testing i + 2 against the size, rather than i against size - 2, keeps an empty index list
    // from wrapping around below zero.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const MeshVertex& a = m.vertices[m.indices[i]];
        const MeshVertex& b = m.vertices[m.indices[i + 1]];
        const MeshVertex& c = m.vertices[m.indices[i + 2]];
        // For a 10 wide plane the first edges are (10, 0, 0) and (10, 0, 10), whose cross product
        // is (0, -100, 0). Against the summed normals (0, 3, 0) that gives -300, so the triangle
        // 0, 1, 2 becomes 0, 2, 1.
        Vec3 n = Vec3::Cross(b.position - a.position, c.position - a.position);
        // Only the sign matters, so the sum of normals needs no scaling. A triangle without area
        // gives zero and stays as it is.
        if (Vec3::Dot(n, a.normal + b.normal + c.normal) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

// The corners must follow the quad's outline in either direction, as it is split along the
// diagonal from a to c.
void AddQuad(Mesh& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// A surface of revolution around +y from a profile of (radius, height, normal) rings.
struct Ring {
    float radius, y;
    Vec2 normal;  // (outward, up) in the profile plane
    float v;
};

// Each ring gets slices + 1 vertices: the last one repeats the first position with u = 1 instead
// of 0, so that a texture closes at the seam. Both slices and the ring count enter the index
// arithmetic, and slices must be at least 1.
void Revolve(Mesh& m, const std::vector<Ring>& rings, int slices) {
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (const Ring& r : rings)
        for (int s = 0; s <= slices; ++s) {
            float a = 2 * kPi * s / slices;
            float cx = std::cos(a), sz = std::sin(a);
            Vec3 n{r.normal.x * cx, r.normal.y, r.normal.x * sz};
            m.vertices.push_back({{r.radius * cx, r.y, r.radius * sz}, n.Normalized(),
                                  {static_cast<float>(s) / slices, r.v}});
        }
    uint32_t row = static_cast<uint32_t>(slices + 1);
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (uint32_t s = 0; s < static_cast<uint32_t>(slices); ++s) {
            // With 24 slices a row is 25 vertices, so ring 2, slice 3 starts at base + 53 and its
            // quad is 53, 54, 79, 78 from base.
            uint32_t a = base + static_cast<uint32_t>(i) * row + s;
            AddQuad(m, a, a + 1, a + row + 1, a + row);
        }
}

// The rim has its own vertices instead of sharing those of the side, since its normals point along
// y and the edge has to stay sharp.
void Disc(Mesh& m, float y, float radius, bool up, int slices) {
    uint32_t centre = static_cast<uint32_t>(m.vertices.size());
    Vec3 n{0, up ? 1.0f : -1.0f, 0};
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= slices; ++s) {
        float a = 2 * kPi * s / slices;
        m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)}, n,
                              {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
    }
    // The last triangle ends on the repeated rim vertex, centre + 1 + slices, so no index has to
    // wrap around.
    for (int s = 0; s < slices; ++s)
        m.indices.insert(m.indices.end(), {centre, centre + 1 + static_cast<uint32_t>(s), centre + 2 + static_cast<uint32_t>(s)});
}

} // namespace

Vec3 Mesh::BoundsMin() const {
    // Without vertices there is no first position to start the comparison from.
    if (vertices.empty()) return {};
    Vec3 r = vertices[0].position;
    for (const MeshVertex& v : vertices)
        r = {std::min(r.x, v.position.x), std::min(r.y, v.position.y), std::min(r.z, v.position.z)};
    return r;
}

Vec3 Mesh::BoundsMax() const {
    if (vertices.empty()) return {};
    Vec3 r = vertices[0].position;
    for (const MeshVertex& v : vertices)
        r = {std::max(r.x, v.position.x), std::max(r.y, v.position.y), std::max(r.z, v.position.z)};
    return r;
}

// Every face has four vertices of its own, 24 in all, because a shared corner could carry only one
// normal.
Mesh Mesh::MakeBox() {
    Mesh m;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vec3 n : normals) {
        // Two axes spanning the face.
        Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        // On the top and bottom faces u is x, as a y axis parallel to n would make this product
        // zero.
        Vec3 v = Vec3::Cross(n, u);
        uint32_t b = static_cast<uint32_t>(m.vertices.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto& c : corners)
            m.vertices.push_back({(n + u * c[0] + v * c[1]) * 0.5f, n, {(c[0] + 1) / 2, (c[1] + 1) / 2}});
        AddQuad(m, b, b + 1, b + 2, b + 3);
    }
    FixWinding(m);
    return m;
}

Mesh Mesh::MakeSphere(int slices, int stacks) {
    Mesh m;
    std::vector<Ring> rings;
    for (int i = 0; i <= stacks; ++i) {
        // The angle runs from pole to pole: with 16 stacks, ring 8 has phi 0 and is the equator,
        // with radius 0.5 and height 0.
        float phi = -kPi / 2 + kPi * i / stacks;
        float c = std::cos(phi), s = std::sin(phi);
        rings.push_back({0.5f * c, 0.5f * s, {c, s}, static_cast<float>(i) / stacks});
    }
    Revolve(m, rings, slices);
    FixWinding(m);
    return m;
}

Mesh Mesh::MakeCapsule(int slices, int capStacks) {
    Mesh m;
    std::vector<Ring> rings;
    const float r = 0.5f, half = 0.5f;  // 2 high: two half-spheres of 0.5 around a 1 high body
    for (int i = 0; i <= capStacks; ++i) {
        float phi = -kPi / 2 + (kPi / 2) * i / capStacks;
        rings.push_back({r * std::cos(phi), -half + r * std::sin(phi), {std::cos(phi), std::sin(phi)}, 0});
    }
    // This starts with a second equator ring, 1 above the last ring of the lower cap. The quads
    // Revolve puts between those two are the straight body.
    for (int i = 0; i <= capStacks; ++i) {
        float phi = (kPi / 2) * i / capStacks;
        rings.push_back({r * std::cos(phi), half + r * std::sin(phi), {std::cos(phi), std::sin(phi)}, 0});
    }
    // v follows the ring number, not the height: with 8 cap stacks there are 18 rings, and the
    // whole body covers 1/17 of the texture.
    for (size_t i = 0; i < rings.size(); ++i) rings[i].v = static_cast<float>(i) / (rings.size() - 1);
    Revolve(m, rings, slices);
    FixWinding(m);
    return m;
}

Mesh Mesh::MakeCylinder(int slices) {
    Mesh m;
    Revolve(m, {{0.5f, -1, {1, 0}, 0}, {0.5f, 1, {1, 0}, 1}}, slices);
    Disc(m, 1, 0.5f, true, slices);
    Disc(m, -1, 0.5f, false, slices);
    FixWinding(m);
    return m;
}

Mesh Mesh::MakeCone(int slices) {
    Mesh m;
    // Side normals lean up by the slope of a cone 1 wide and 1 high.
    Vec2 n = Vec2{1.0f, 0.5f}.Normalized();
    // The tip is a full ring of radius 0, so each slice keeps its own side normal there.
    Revolve(m, {{0.5f, -0.5f, n, 0}, {0.0f, 0.5f, n, 1}}, slices);
    Disc(m, -0.5f, 0.5f, false, slices);
    FixWinding(m);
    return m;
}

Mesh Mesh::MakePlane(float size) {
    Mesh m;
    float h = size / 2;
    Vec3 n{0, 1, 0};
    m.vertices = {{{-h, 0, -h}, n, {0, 0}}, {{h, 0, -h}, n, {1, 0}}, {{h, 0, h}, n, {1, 1}}, {{-h, 0, h}, n, {0, 1}}};
    AddQuad(m, 0, 1, 2, 3);
    FixWinding(m);
    return m;
}

Mesh Mesh::MakeQuad() {
    Mesh m;
    Vec3 n{0, 0, -1};
    m.vertices = {{{-0.5f, -0.5f, 0}, n, {0, 0}}, {{0.5f, -0.5f, 0}, n, {1, 0}},
                  {{0.5f, 0.5f, 0}, n, {1, 1}}, {{-0.5f, 0.5f, 0}, n, {0, 1}}};
    AddQuad(m, 0, 1, 2, 3);
    FixWinding(m);
    return m;
}

const Mesh& Mesh::Primitive(MeshKind kind) {
    // The first call builds all the shapes, whichever kind is asked for; later calls only pick
    // one.
    static const Mesh box = MakeBox(), sphere = MakeSphere(), capsule = MakeCapsule(), cylinder = MakeCylinder(),
                      cone = MakeCone(), plane = MakePlane(), quad = MakeQuad();
    switch (kind) {
    case MeshKind::Box: return box;
    case MeshKind::Sphere: return sphere;
    case MeshKind::Capsule: return capsule;
    case MeshKind::Cylinder: return cylinder;
    case MeshKind::Cone: return cone;
    case MeshKind::Plane: return plane;
    case MeshKind::Quad: return quad;
    }
    // Reached only by a value outside the enum.
    return box;
}

} // namespace hs
