#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/LookBot.h"
#include "app/Verify.h"
#include "support/RunApp.h"
#include "support/ScratchData.h"

using namespace hs;
namespace fs = std::filesystem;

namespace {

// A level made here from kinds and right cards drawn at random: nothing the bot was written
// with can know which card is right, so it can only be read from the picture.
std::string DrawnLevel(uint32_t seed, std::vector<std::string>& rights) {
    std::vector<std::string> kinds = {"Bush",      "Trash Can", "Mailbox", "Hydrant", "Barrel", "Crate", "Traffic Cone",
                                      "Rock",      "Lamp Post", "Bench",   "Pine",    "Tree",   "Snowman", "Buoy"};
    std::mt19937 random(seed);
    std::ostringstream level;
    level << "name Drawn\nsetting park\nhide 4\nescape 24\n";
    for (int stage = 0; stage < 3; ++stage) {
        std::shuffle(kinds.begin(), kinds.end(), random);
        int right = static_cast<int>(random() % 4);
        rights.push_back(kinds[static_cast<size_t>(right)]);
        level << "stage 22\n  cards " << kinds[0] << ", " << kinds[1] << ", " << kinds[2] << ", " << kinds[3] << "\n  right " << right + 1
              << "\n  clue " << kinds[static_cast<size_t>(right)] << " 3.2 -2.5\n  clue " << kinds[static_cast<size_t>(right)] << " 3.6 2.5\n";
    }
    return level.str();
}

TEST(LookBot, PicksTheRightCardOfALevelItCannotKnow_AtAPhonesAndAWideWindowsSize) {
    auto dir = test::ScratchDataDir("look-drawn");
    std::vector<std::string> rights;
    fs::path file = dir / "Drawn.level";
    std::ofstream(file) << DrawnLevel(20270103, rights);
    auto made = test::RunProgram(HS_LEVELGEN_PATH, {"--data-dir", dir.string(), "--base", HS_TEST_DATA_DIR "/levels/base.json", file.string()});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    for (const auto& size : app::kLookSizes) {
        app::LookBot eyes(size[0], size[1]);
        std::string error;
        ASSERT_TRUE(eyes.Ready(error)) << error;
        app::LevelRun run = app::PlayLevel(WorldSettings{.dataDir = dir.string()}, "Drawn", {app::BotChoice::Look}, &eyes);
        EXPECT_EQ(run.outcome, "escaped") << size[0] << "x" << size[1] << ": caught at stage " << run.stage << " (right: " << rights[0]
                                          << ", " << rights[1] << ", " << rights[2] << ")";
    }
}

// The same bot on a level whose picture shows a wrong card's kind more often than the right
// one's is fooled: it reads the picture, not the answer.
TEST(LookBot, APictureShowingAWrongKindMost_MisleadsIt) {
    auto dir = test::ScratchDataDir("look-misled");
    Json level = test::ShippedScene("Level1");
    // Stage 1's right card is the trash can; five mailboxes join its five clues and outnumber
    // them once two of the trash cans are gone.
    Json& clues = (*test::FindObject(level, "Clues"))["children"];
    int removed = 0;
    for (auto it = clues.begin(); it != clues.end() && removed < 3;)
        if ((*it)["name"].get<std::string>().rfind("Trash Can Clue1_", 0) == 0) it = clues.erase(it), ++removed;
        else ++it;
    for (int i = 0; i < 3; ++i)
        clues.push_back(Json::parse("{\"name\": \"Stray Mailbox" + std::to_string(i) + "\", \"position\": [3.6, 0, " +
                                    std::to_string(21.5 + i) + "], \"components\": [{\"type\": \"PropInstance\", \"prop\": \"Mailbox\"}]}"));
    test::WriteScene(dir, "Misled", level);
    app::LookBot eyes(540, 960);
    std::string error;
    ASSERT_TRUE(eyes.Ready(error)) << error;
    app::LevelRun run = app::PlayLevel(WorldSettings{.dataDir = dir.string()}, "Misled", {app::BotChoice::Look}, &eyes);
    EXPECT_EQ(run.outcome, "caught");
    EXPECT_EQ(run.stage, 1);
}

} // namespace
