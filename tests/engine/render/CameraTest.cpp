/*
 * Checks how a camera maps between world, viewport and screen, which camera counts as the main
 * one, and the geometry of the built-in primitive meshes. The camera tests build a small world by
 * hand, where the display size supplies the aspect ratio. The mesh test is parameterised: one body
 * runs for each row of the table at the end, and the row holds the expected bounds.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

TEST(Camera, WorldToViewport_CentreCornersAndDepth_RoundTripThroughViewportToWorld) {
    test::TestWorld w;
    // 200 by 100 gives the aspect of 2 that the corner check relies on, and the pixel values used
    // at the end of the test.
    w->System<Display>().SetSize(200, 100);
    auto& o = w.Create("Cam");
    o.GetTransform().SetPosition({1, 2, 3});
    o.GetTransform().SetEulerAngles({0, 90, 0});  // looking down +X
    auto& cam = o.AddComponent<Camera>();
    cam.fieldOfView = 90;

    // The point is 11 - 1 = 10 straight ahead of the camera, so it lands in the middle of the
    // viewport with z equal to that distance.
    Vec3 c = cam.WorldToViewportPoint({11, 2, 3});
    EXPECT_NEAR(c.x, 0.5f, 1e-4f);
    EXPECT_NEAR(c.y, 0.5f, 1e-4f);
    EXPECT_NEAR(c.z, 10, 1e-3f);
    // 90° vertical at distance 10: the top edge is 10 up; aspect 2: the right edge 20 across.
    // Turned to +X, the camera's right is world -Z.
    Vec3 tr = cam.WorldToViewportPoint({11, 12, 3 - 20});
    EXPECT_NEAR(tr.x, 1, 1e-4f);
    EXPECT_NEAR(tr.y, 1, 1e-4f);
    // Three different off-centre values, so axes or depth mixed up in only one of the two
    // directions would not cancel out.
    Vec3 back = cam.ViewportToWorldPoint({0.25f, 0.8f, 7});
    Vec3 again = cam.WorldToViewportPoint(back);
    EXPECT_NEAR(again.x, 0.25f, 1e-4f);
    EXPECT_NEAR(again.y, 0.8f, 1e-4f);
    EXPECT_NEAR(again.z, 7, 1e-3f);
    // Pixel (100, 50) is the middle of the 200 by 100 display, so the ray must run along the view
    // direction, +X.
    Ray r = cam.ScreenPointToRay({100, 50});
    EXPECT_NEAR(r.direction.x, 1, 1e-4f);
    EXPECT_NEAR(cam.WorldToScreenPoint({11, 2, 3}).x, 100, 1e-2f);
}

TEST(Camera, Main_IsTheTaggedEnabledCamera_ElseTheFirstEnabled) {
    test::TestWorld w;
    EXPECT_EQ(Camera::Main(w.world()), nullptr);
    // The disabled camera is created first, so choosing by creation order alone would return the
    // wrong one.
    auto& disabled = w.Create("A").AddComponent<Camera>();
    disabled.SetEnabled(false);
    auto& first = w.Create("B").AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(w.world()), &first);
    auto& tagged = w.Create("C");
    tagged.SetTag("MainCamera");
    auto& main = tagged.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(w.world()), &main);
    // Switches off the object while the component stays enabled; that too must take the tagged
    // camera out of the choice.
    tagged.SetActive(false);
    EXPECT_EQ(Camera::Main(w.world()), &first);
}

struct PrimitiveCase {
    MeshKind kind;
    const char* name;
    Vec3 min, max;
};

// GoogleTest finds this by argument lookup and prints the name where it would otherwise dump the
// bytes of the struct.
void PrintTo(const PrimitiveCase& c, std::ostream* os) { *os << c.name; }

class Primitives : public ::testing::TestWithParam<PrimitiveCase> {};

// Every triangle must face the way its normals point (the renderer culls the other side), and
// the documented sizes are what scenes are laid out with.
TEST_P(Primitives, FaceOutwardWithUnitNormalsAndHaveTheDocumentedBounds) {
    const PrimitiveCase& c = GetParam();
    const Mesh& m = Mesh::Primitive(c.kind);
    ASSERT_FALSE(m.indices.empty());
    // Asserted rather than expected, because the loop reads indices i + 1 and i + 2 without a
    // further check.
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &d = m.vertices[m.indices[i + 2]];
        // The order of the indices decides the sign of this cross product, so a triangle wound the
        // wrong way gives a negative dot product with its vertex normals.
        Vec3 n = Vec3::Cross(b.position - a.position, d.position - a.position);
        if (n.SqrLength() < 1e-12f) continue;  // degenerate at a pole
        EXPECT_GE(Vec3::Dot(n, a.normal + b.normal + d.normal), 0) << "triangle " << i / 3;
        // Outward: the normal points away from the centre.
        Vec3 centre = (a.position + b.position + d.position) / 3;
        // Plane and Quad are flat and pass through the origin, so "away from the centre" has no
        // meaning for them.
        if (c.kind != MeshKind::Plane && c.kind != MeshKind::Quad) {
            EXPECT_GT(Vec3::Dot(a.normal, centre), -1e-4f);
        }
    }
    for (const MeshVertex& v : m.vertices) EXPECT_NEAR(v.normal.Length(), 1, 1e-4f);
    Vec3 lo = m.BoundsMin(), hi = m.BoundsMax();
    EXPECT_NEAR(lo.x, c.min.x, 1e-3f); EXPECT_NEAR(lo.y, c.min.y, 1e-3f); EXPECT_NEAR(lo.z, c.min.z, 1e-3f);
    EXPECT_NEAR(hi.x, c.max.x, 1e-3f); EXPECT_NEAR(hi.y, c.max.y, 1e-3f); EXPECT_NEAR(hi.z, c.max.z, 1e-3f);
}

// The last argument turns each row's name into the test's suffix, so names must be unique and
// limited to characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Mesh, Primitives,
    ::testing::Values(PrimitiveCase{MeshKind::Box, "Box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      PrimitiveCase{MeshKind::Sphere, "Sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      PrimitiveCase{MeshKind::Capsule, "Capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                      PrimitiveCase{MeshKind::Cylinder, "Cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                      PrimitiveCase{MeshKind::Cone, "Cone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      PrimitiveCase{MeshKind::Plane, "Plane", {-5, 0, -5}, {5, 0, 5}},
                      PrimitiveCase{MeshKind::Quad, "Quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
