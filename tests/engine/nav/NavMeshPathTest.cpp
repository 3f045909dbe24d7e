#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/nav/NavMesh.h"

using namespace hs;

namespace {

NavBox Box(Vec3 min, Vec3 max, bool walkable) {
    NavBox b;
    b.walkable = walkable;
    for (int i = 0; i < 8; ++i) b.corners[i] = {i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z};
    return b;
}

NavBox House(float x, float z) { return Box({x - 2, 0, z - 2}, {x + 2, 3, z + 2}, false); }

// The quay of the harbour: wide open ground, a row of houses beside the lane and three more
// where the route turns west. Its polygons reach from the houses across the whole ground east.
std::vector<NavBox> Quay() {
    return {Box({-100, -1, -30}, {40, 0, 89}, true), House(-11, -10), House(-11, 2), House(-11, 14), House(-11, 26),
            House(-14, 38), House(-26, 38), House(-38, 38)};
}

float Length(const std::vector<Vec3>& corners) {
    float l = 0;
    for (size_t i = 1; i < corners.size(); ++i) l += (corners[i] - corners[i - 1]).Length();
    return l;
}

TEST(NavMeshPath, AlongALaneInSight_IsStraight_HoweverLongThePolygonsBesideIt) {
    NavBuildSettings s;
    s.agentRadius = 0.45f;
    NavMesh m;
    std::string error;
    ASSERT_TRUE(m.Build(Quay(), s, error)) << error;
    struct Case {
        Vec3 from, to;
    } cases[] = {
        {{-3.5f, 0, 18.5f}, {-3.5f, 0, 32.5f}},  // past the house at (-11, 26)
        {{-3.5f, 0, 32.5f}, {-3.5f, 0, 18.5f}},
        {{-3.5f, 0, -20}, {-3.5f, 0, 34}},        // past the whole row
        {{-7.5f, 0, 10}, {20, 0, 60}},
    };
    for (const Case& c : cases) {
        std::vector<Vec3> corners;
        bool partial = true;
        ASSERT_TRUE(m.FindPath(c.from, c.to, corners, &partial));
        EXPECT_FALSE(partial);
        EXPECT_EQ(corners.size(), 2u) << "from " << c.from.z << " to " << c.to.z;
        EXPECT_NEAR(Length(corners), (c.to - c.from).Length(), 0.2f);
    }
}

TEST(NavMeshPath, BehindAHouse_GoesRoundTheNearSide) {
    NavBuildSettings s;
    s.agentRadius = 0.45f;
    NavMesh m;
    std::string error;
    ASSERT_TRUE(m.Build(Quay(), s, error)) << error;
    // Out of sight of each other across the house at (-11, 26): the way bends round one corner
    // pair, never far round the row.
    std::vector<Vec3> corners;
    ASSERT_TRUE(m.FindPath({-11, 0, 22}, {-11, 0, 30}, corners));
    ASSERT_GE(corners.size(), 3u);
    EXPECT_LT(Length(corners), 12.0f);
    for (Vec3 c : corners) EXPECT_NEAR(c.z, 26, 4.6f);
}

} // namespace
