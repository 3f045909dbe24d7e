#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/nav/NavMeshSystem.h"
#include "game/gameplay/EnemyController.h"
#include "BotLevel.h"

using namespace hs;

namespace {

std::vector<std::string> CampaignLevels() {
    std::ifstream in(std::string(HS_TEST_DATA_DIR) + "/assets/data/Campaign.json");
    return nlohmann::json::parse(in)["levels"].get<std::vector<std::string>>();
}

float Length(const std::vector<Vec3>& corners) {
    float l = 0;
    for (size_t i = 1; i < corners.size(); ++i) l += Vec3::Distance(corners[i], corners[i - 1]);
    return l;
}

// The seeker walks its lane from one patrol point to the next; the lane is kept clear of
// scenery, so its way there is the straight walk, never a detour round a house beside the lane
// (which takes it out of the frame the search is shot in).
TEST(LevelPatrol, EverySeekersWayBetweenPatrolPoints_KeepsToItsLane) {
    for (const std::string& level : CampaignLevels()) {
        test::BotLevel b;
        ASSERT_TRUE(b.Load(0, 0, level)) << level;
        auto* seeker = b.world.FindComponent<EnemyController>();
        ASSERT_TRUE(seeker) << level;
        std::vector<Vec3> points{seeker->GetTransform().Position()};
        for (const auto& t : seeker->targets)
            if (t) points.push_back(t->Position());
        ASSERT_GE(points.size(), 2u) << level;
        const NavMesh& mesh = b.world.System<NavMeshSystem>().Mesh();
        for (size_t i = 1; i < points.size(); ++i) {
            std::vector<Vec3> corners;
            bool partial = true;
            ASSERT_TRUE(mesh.FindPath(points[i - 1], points[i], corners, &partial)) << level << " leg " << i;
            EXPECT_FALSE(partial) << level << " leg " << i;
            float straight = Vec3::Distance(points[i - 1], points[i]);
            EXPECT_LT(Length(corners), straight + 0.5f) << level << " leg " << i << ": " << corners.size() << " corners";
        }
    }
}

} // namespace
