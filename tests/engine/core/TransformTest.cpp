/*
 * Fixes the conventions of rotations and the arithmetic of parent and child poses. The first tests
 * check Euler angles, world and local conversion, reparenting and LookAt against values worked out
 * by hand. The last suite checks the cached world pose: it applies the same change to two
 * identical chains, one read beforehand and one not, and demands equal results. Each test builds
 * its objects in a world of its own.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Transform.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

// Compares plain numbers, so for angles 359.999 does not count as near 0. Angle checks pass a
// wider tolerance, 1e-3 degrees.
void ExpectNear(Vec3 actual, Vec3 expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps) << "x";
    EXPECT_NEAR(actual.y, expected.y, eps) << "y";
    EXPECT_NEAR(actual.z, expected.z, eps) << "z";
}

// The angles are pitch, yaw and roll about x, y and z; turning from by them must give to.
struct EulerCase {
    const char* name;
    Vec3 degrees;
    Vec3 from;
    Vec3 to;
};
void PrintTo(const EulerCase& c, std::ostream* os) { *os << c.name; }

class EulerConvention : public ::testing::TestWithParam<EulerCase> {};

// Scene files and game code write rotations as these angles, so the axes, the handedness and the
// order they are applied in are part of the data format.
TEST_P(EulerConvention, TurnsVectorsTheDocumentedWay) {
    ExpectNear(Quat::Euler(GetParam().degrees) * GetParam().from, GetParam().to);
}

// The last three rows tell the orders apart. With pitch and yaw at 90, forward first pitches to
// down, which yaw leaves alone; yaw first would give right. Roll before yaw takes right to up,
// where the other order would end at back. Roll before pitch takes right to up and then to
// forward, where the other order would stop at up.
INSTANTIATE_TEST_SUITE_P(
    Table, EulerConvention,
    ::testing::Values(EulerCase{"PositiveYawTurnsForwardTowardsRight", {0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
                      EulerCase{"PositivePitchTurnsForwardDown", {90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
                      EulerCase{"PositiveRollTurnsRightUp", {0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
                      EulerCase{"PitchIsAppliedBeforeYaw", {90, 90, 0}, {0, 0, 1}, {0, -1, 0}},
                      EulerCase{"RollIsAppliedBeforeYaw", {0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
                      EulerCase{"RollIsAppliedBeforePitch", {90, 0, 90}, {1, 0, 0}, {0, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Angles are not handed back as they were set but brought into one turn: -30 reads as 330, 400 as
// 40 and -90 as 270.
TEST(Transforms, EulerAnglesReadBackBetweenZeroAnd360) {
    test::TestWorld w;
    Transform& t = w.Create("t").GetTransform();
    t.SetLocalEulerAngles({-30, 400, 0});
    ExpectNear(t.LocalEulerAngles(), {330, 40, 0}, 1e-3f);
    t.SetLocalEulerAngles({0, -90, 0});
    ExpectNear(t.EulerAngles(), {0, 270, 0}, 1e-3f);
}

TEST(Transforms, WorldPoseComposesParentPositionRotationAndScale) {
    test::TestWorld w;
    SceneObject& parent = w.Create("parent");
    SceneObject& child = w.Create("child", &parent);
    Transform& p = parent.GetTransform();
    Transform& c = child.GetTransform();
    p.SetLocalPosition({1, 0, 0});
    p.SetLocalEulerAngles({0, 90, 0});
    p.SetLocalScale({2, 2, 2});
    c.SetLocalPosition({0, 0, 1});
    c.SetLocalEulerAngles({0, 90, 0});

    // The child's offset is scaled, then turned, then moved by the parent: (0, 0, 1) becomes (0,
    // 0, 2), then (2, 0, 0), then (3, 0, 0). The two yaws of 90 add up to 180.
    ExpectNear(c.Position(), {3, 0, 0});
    ExpectNear(c.EulerAngles(), {0, 180, 0}, 1e-3f);
    ExpectNear(c.Forward(), {0, 0, -1});
    ExpectNear(c.LossyScale(), {2, 2, 2});
    ExpectNear(p.TransformPoint({0, 1, 1}), {3, 2, 0});
    ExpectNear(p.InverseTransformPoint({3, 2, 0}), {0, 1, 1});

    // Setting a world position stores the local one under the parent.
    c.SetPosition({1, 0, -4});
    // The same steps undone: (1, 0, -4) less the parent's position is (0, 0, -4), turned back it
    // is (4, 0, 0), and halved (2, 0, 0).
    ExpectNear(c.LocalPosition(), {2, 0, 0});
    ExpectNear(c.Position(), {1, 0, -4});
}

TEST(Transforms, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
    test::TestWorld w;
    Transform& parent = w.Create("parent").GetTransform();
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalEulerAngles({0, 45, 0});
    parent.SetLocalScale({2, 2, 2});
    Transform& t = w.Create("t").GetTransform();
    t.SetLocalPosition({1, 2, 3});
    t.SetLocalEulerAngles({0, 30, 0});

    ASSERT_TRUE(t.SetParent(&parent));
    EXPECT_EQ(t.Parent(), &parent);
    ExpectNear(t.Position(), {1, 2, 3});
    ExpectNear(t.EulerAngles(), {0, 30, 0}, 1e-3f);
    ExpectNear(t.LossyScale(), {1, 1, 1});
    // The local yaw has to cancel the parent's: 30 - 45 = -15, read back as 345.
    ExpectNear(t.LocalEulerAngles(), {0, 345, 0}, 1e-3f);
    // Lookup by path follows the new parent as well.
    EXPECT_NE(w->Find("parent/t"), nullptr);

    // Back to the root, the world pose is the local one again.
    ASSERT_TRUE(t.SetParent(nullptr));
    ExpectNear(t.LocalPosition(), {1, 2, 3});
    ExpectNear(t.LocalScale(), {1, 1, 1});

    // Without keeping the pose the local values stay and the world pose moves with the parent.
    ASSERT_TRUE(t.SetParent(&parent, false));
    ExpectNear(t.LocalPosition(), {1, 2, 3});
    ExpectNear(t.Position(), parent.TransformPoint({1, 2, 3}));
}

// Accepting either parent would close the hierarchy into a loop, and a walk up to the root would
// not end. A refused call returns false and leaves the existing links as they were.
TEST(Transforms, AParentInsideTheOwnSubtreeIsRefused) {
    test::TestWorld w;
    SceneObject& a = w.Create("a");
    SceneObject& b = w.Create("b", &a);
    SceneObject& c = w.Create("c", &b);
    EXPECT_FALSE(a.GetTransform().SetParent(&c.GetTransform()));
    EXPECT_FALSE(a.GetTransform().SetParent(&a.GetTransform()));
    EXPECT_EQ(a.GetTransform().Parent(), nullptr);
    EXPECT_EQ(c.GetTransform().Root(), &a.GetTransform());
}

TEST(Transforms, LookAtTurnsForwardTowardsThePoint) {
    test::TestWorld w;
    SceneObject& parent = w.Create("parent");
    // The turned parent makes LookAt convert its world rotation into a local one; without that,
    // forward would come out 90 degrees off.
    parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
    Transform& t = w.Create("t", &parent).GetTransform();
    t.SetPosition({1, 0, 1});

    t.LookAt({1, 0, -4});
    ExpectNear(t.Forward(), {0, 0, -1});
    ExpectNear(t.EulerAngles(), {0, 180, 0}, 1e-3f);
    t.LookAt({1, 5, 1 + 5});
    ExpectNear(t.Forward(), Vec3{0, 1, 1}.Normalized());
    // Up stays perpendicular to forward and leans as close to the world's up as it can, so looking
    // up by 45 degrees tips it backwards without any roll.
    ExpectNear(t.Up(), Vec3{0, 1, -1}.Normalized());

    // A point at the own position leaves the rotation as it was.
    Quat before = t.Rotation();
    // The direction to the own position has zero length and cannot be normalized, so there is
    // nothing to turn towards.
    t.LookAt(t.Position());
    ExpectNear(t.Forward(), before * Vec3::Forward());
}

}  // namespace

namespace {

// The change gets the transforms above the leaf and the other root, not the leaf itself, so the
// leaf's pose can only follow through its ancestors.
struct AncestorChange {
    const char* name;
    std::function<void(Transform& root, Transform& middle, Transform& otherRoot)> change;
};
void PrintTo(const AncestorChange& c, std::ostream* os) { *os << c.name; }

class CachedWorldPose : public ::testing::TestWithParam<AncestorChange> {};

// root → middle → leaf, and another root; the leaf is returned.
Transform& BuildChain(test::TestWorld& w, Transform*& root, Transform*& middle, Transform*& other) {
    SceneObject& r = w.Create("root");
    SceneObject& o = w.Create("other");
    SceneObject& m = w.Create("middle", &r);
    SceneObject& leaf = w.Create("leaf", &m);
    // Each level gets a pose other than the default, so leaving one of them out changes what the
    // leaf reads.
    r.GetTransform().SetLocalPosition({1, 2, 3});
    r.GetTransform().SetLocalEulerAngles({0, 30, 0});
    o.GetTransform().SetLocalPosition({-5, 0, 2});
    o.GetTransform().SetLocalScale({1, 3, 1});
    m.GetTransform().SetLocalPosition({0, 1, 2});
    m.GetTransform().SetLocalScale({2, 1, 1});
    leaf.GetTransform().SetLocalPosition({1, 0, 0});
    leaf.GetTransform().SetLocalEulerAngles({10, 0, 20});
    root = &r.GetTransform();
    middle = &m.GetTransform();
    other = &o.GetTransform();
    return leaf.GetTransform();
}

} // namespace

// A leaf read once (so its pose is cached), then an ancestor changes: the leaf reads exactly
// what the same chain gives when it was never read before the change.
TEST_P(CachedWorldPose, FollowsEveryChangeAboveIt) {
    test::TestWorld cachedWorld, freshWorld;
    Transform *r = nullptr, *m = nullptr, *o = nullptr;
    Transform& fresh = BuildChain(freshWorld, r, m, o);
    // Must come before the second BuildChain, which points r, m and o at the other world's
    // objects.
    GetParam().change(*r, *m, *o);
    Transform& t = BuildChain(cachedWorld, r, m, o);
    Vec3 before = t.Position();
    // Taken after the read above, so it is the version of a pose already worked out.
    uint32_t version = t.WorldVersion();
    GetParam().change(*r, *m, *o);

    EXPECT_FALSE(t.Position() == before) << "the change moves the leaf";
    EXPECT_NE(t.WorldVersion(), version);
    // Compared exactly, not within a tolerance: both chains do the same arithmetic on the same
    // inputs, so a difference means that something old was kept.
    EXPECT_EQ(t.Position(), fresh.Position());
    EXPECT_EQ(t.LossyScale(), fresh.LossyScale());
    EXPECT_EQ(t.Rotation().x, fresh.Rotation().x);
    EXPECT_EQ(t.Rotation().w, fresh.Rotation().w);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(t.LocalToWorldMatrix().m[i], fresh.LocalToWorldMatrix().m[i]) << i;
    // Unchanged since, it reads the same again without being worked out anew.
    version = t.WorldVersion();
    EXPECT_EQ(t.Position(), fresh.Position());
    EXPECT_EQ(t.WorldVersion(), version);
}

// The rows cover local setters, world setters and changes of parent. The reparenting rows pass
// false because keeping the world pose would leave the leaf in place, and the test requires it to
// move.
INSTANTIATE_TEST_SUITE_P(
    Table, CachedWorldPose,
    ::testing::Values(
        AncestorChange{"RootMoved", [](Transform& r, Transform&, Transform&) { r.SetLocalPosition({4, 0, 0}); }},
        AncestorChange{"RootTurned", [](Transform& r, Transform&, Transform&) { r.Rotate({0, 45, 0}); }},
        AncestorChange{"RootScaled", [](Transform& r, Transform&, Transform&) { r.SetLocalScale({2, 2, 2}); }},
        AncestorChange{"RootLooksAt", [](Transform& r, Transform&, Transform&) { r.LookAt({9, 1, -3}); }},
        AncestorChange{"MiddlePlacedInTheWorld", [](Transform&, Transform& m, Transform&) { m.SetPosition({7, 7, 7}); }},
        AncestorChange{"MiddleTurnedInTheWorld",
                       [](Transform&, Transform& m, Transform&) { m.SetRotation(Quat::Euler({0, 0, 90})); }},
        AncestorChange{"MiddleTranslated", [](Transform&, Transform& m, Transform&) { m.Translate({0, -2, 0}); }},
        AncestorChange{"MiddleReparentedKeepingItsLocals",
                       [](Transform&, Transform& m, Transform& o) { m.SetParent(&o, false); }},
        AncestorChange{"MiddleMadeARoot", [](Transform&, Transform& m, Transform&) { m.SetParent(nullptr, false); }}),
    [](const auto& info) { return std::string(info.param.name); });
