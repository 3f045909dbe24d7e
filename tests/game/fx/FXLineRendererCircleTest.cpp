/*
 * Checks the component that fills the line renderer on its own object with the points of a ring.
 * Drawing happens when the component is enabled and again in its setters, so the tests read the
 * line's points without stepping the world. They also cover a vertex count beyond the line's
 * limit, counts of zero and below, and an object that has no line renderer at first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/LineRenderer.h"
#include "game/fx/FXLineRendererCircle.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

struct Ring : ::testing::Test {
    test::TestWorld w;
    SceneObject& o = w.Create("Ring");
    // Declared before the ring component so that the line already exists when that one is enabled
    // and draws.
    LineRenderer& line = o.AddComponent<LineRenderer>();
    FXLineRendererCircle& ring = o.AddComponent<FXLineRendererCircle>();

    void ExpectPoint(int i, Vec3 p) {
        // Guards the index reads below; a failed assertion leaves this helper only, and the
        // calling test goes on.
        ASSERT_LT(i, line.PositionCount());
        EXPECT_NEAR(line.points[i].x, p.x, 1e-5f) << "point " << i;
        EXPECT_NEAR(line.points[i].y, p.y, 1e-5f) << "point " << i;
        EXPECT_NEAR(line.points[i].z, p.z, 1e-5f) << "point " << i;
    }
};

TEST_F(Ring, WhenEnabled_DrawsAClosedLocalRingFromPlusXTowardsPlusZ) {
    EXPECT_TRUE(line.loop);
    EXPECT_FALSE(line.useWorldSpace);
    EXPECT_EQ(line.widthMultiplier, 0.2f);
    // Forty points are 9 degrees apart, so every tenth one lies on an axis. The start point is not
    // repeated at the end, since the loop flag closes the ring.
    ASSERT_EQ(line.PositionCount(), 40);
    ExpectPoint(0, {2, 0, 0});
    ExpectPoint(10, {0, 0, 2});
    ExpectPoint(20, {-2, 0, 0});
    ExpectPoint(30, {0, 0, -2});
}

TEST_F(Ring, AnAbsurdVertexCount_IsCutToTheLinesLimitWithOneWarning_AndTheRingStillCloses) {
    LogCapture log;
    ring.SetVertexCount(1000000000);
    ASSERT_EQ(line.PositionCount(), LineRenderer::kMaxPositions);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("'Ring' LineRenderer"), std::string::npos) << log.Lines()[0];
    // A quarter of the way round is +Z (loosely: the angle is summed point by point in floats).
    Vec3 quarter = line.points[LineRenderer::kMaxPositions / 4];
    // The angle between points has to come from the reduced count. Taken from the requested
    // thousand million, it would leave this point short of +Z and the ring open.
    EXPECT_NEAR(quarter.x, 0, 1e-2f);
    EXPECT_NEAR(quarter.z, 2, 1e-2f);
}

struct SetterCase {
    const char* name;
    std::function<void(FXLineRendererCircle&)> write;
    int count;
    float width;
    Vec3 point1;  // point 1 after the write
};

void PrintTo(const SetterCase& c, std::ostream* os) { *os << c.name; }

class RingSetter : public Ring, public ::testing::WithParamInterface<SetterCase> {};

TEST_P(RingSetter, RedrawsTheRingAtOnce) {
    // No frame is stepped between the write and the checks, so the setter itself must redraw.
    GetParam().write(ring);
    EXPECT_EQ(line.PositionCount(), GetParam().count);
    EXPECT_EQ(line.widthMultiplier, GetParam().width);
    ExpectPoint(1, GetParam().point1);
}

// With 40 points the first step is 2 * pi / 40 = 0.15707964 radians; with 4 it is a quarter turn,
// which puts point 1 on +Z. A case changes one property and expects the others to keep their
// defaults.
INSTANTIATE_TEST_SUITE_P(
    Ring, RingSetter,
    ::testing::Values(SetterCase{"Radius", [](auto& r) { r.SetRadius(3); }, 40, 0.2f, {3 * std::cos(0.15707964f), 0, 3 * std::sin(0.15707964f)}},
                      SetterCase{"VertexCount", [](auto& r) { r.SetVertexCount(4); }, 4, 0.2f, {0, 0, 2}},
                      SetterCase{"LineWitdh", [](auto& r) { r.SetLineWitdh(0.5f); }, 40, 0.5f, {2 * std::cos(0.15707964f), 0, 2 * std::sin(0.15707964f)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ring, ZeroPoints_DrawsNothing) {
    ring.SetVertexCount(0);
    EXPECT_EQ(line.PositionCount(), 0);
    // A negative count draws like zero, but the component keeps the value it was given.
    ring.SetVertexCount(-3);
    EXPECT_EQ(line.PositionCount(), 0);
    EXPECT_EQ(ring.VertexCount(), -3);
}

TEST_F(Ring, WithoutALineRenderer_KeepsItsValuesAndDrawsNothing) {
    auto& bare = w.Create("Bare").AddComponent<FXLineRendererCircle>();
    // The setter has no line to draw on, yet must store the radius; the redraw further down uses
    // it, putting the first of 8 points at x = 5.
    bare.SetRadius(5);
    EXPECT_EQ(bare.Radius(), 5.0f);
    // A line renderer added later is found on the next redraw.
    auto& late = bare.Owner().AddComponent<LineRenderer>();
    bare.SetVertexCount(8);
    EXPECT_EQ(late.PositionCount(), 8);
    EXPECT_NEAR(late.points[0].x, 5.0f, 1e-5f);
}

} // namespace
