#include <gtest/gtest.h>

#include <vector>

#include "game/core/EventCenter.h"
#include "game/core/GameManager.h"
#include "game/core/LevelRewards.h"
#include "support/JsonWorld.h"

using namespace hs;

namespace {

// Per stage, the cards tapped in order before the seeker passes it.
struct StarsCase {
    const char* name;
    std::vector<std::vector<int>> taps;
    int stars;
};
void PrintTo(const StarsCase& c, std::ostream* os) { *os << c.name; }

class Stars : public ::testing::TestWithParam<StarsCase> {};

// Three stars for the right card as the only tap at every stage; each stage otherwise costs
// one, down to one star for any win.
TEST_P(Stars, CountTheStagesPassedWithoutAChangeOfCard) {
    test::JsonWorld w;
    ASSERT_TRUE(w.LoadText(R"({"objects": [
        {"id": "gm", "name": "GM", "components": [{"type": "GameManager", "correctShifter": [2, 1, 3]}]},
        {"name": "Rewards", "components": [{"type": "LevelRewards"}]}]})"))
        << w.Problems().front();
    w.Step();
    GameManager& gm = *GameManager::_instance;
    for (const std::vector<int>& stage : GetParam().taps) {
        for (int card : stage) EventCenter::Broadcast(EventDefine::ShowMask, card);
        ++gm.currentSceneIndex;
        w.Step();
    }
    EXPECT_EQ(w.Get("Rewards").GetComponent<LevelRewards>()->Stars(), GetParam().stars);
}

INSTANTIATE_TEST_SUITE_P(Table, Stars,
                         ::testing::Values(StarsCase{"AllFirstTapsRight", {{2}, {1}, {3}}, 3},
                                           StarsCase{"OneCardChanged", {{1, 2}, {1}, {3}}, 2},
                                           StarsCase{"RightThenChangedAway", {{2, 3, 2}, {1}, {3}}, 2},
                                           StarsCase{"TwoChanged", {{2}, {3, 1}, {1, 3}}, 1},
                                           StarsCase{"NoneRightFirst", {{1, 2}, {2, 1}, {1, 3}}, 1},
                                           StarsCase{"AStageWithoutATap", {{2}, {}, {3}}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
