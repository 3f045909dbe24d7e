#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/CampaignStart.h"
#include "app/Verify.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "game/core/Campaign.h"
#include "game/core/CampaignPlay.h"
#include "support/PrivateXServer.h"
#include "support/RunApp.h"
#include "support/ScratchData.h"

using namespace hs;
namespace fs = std::filesystem;

namespace {

// Gives a reference into the level for editing in place. Both lookups are dereferenced unchecked,
// so the object and the component must exist in the scene passed in.
Json& Component(Json& level, const std::string& object, const std::string& type) {
    return *test::FindComponent(*test::FindObject(level, object), type);
}

// The shipped level, and next to it one that loads and passes the checks but cannot be won:
// its hide phase ends before anyone could tap, and one that is not there at all.
TEST(Verify, EachLevelGetsOneLineOfItsRuns_AndALevelThatCannotBeWonExitsWithTwo) {
    auto dir = test::ScratchDataDir("verify");
    Json level = test::ShippedScene("Level1");
    test::WriteScene(dir, "Level1", level);
    Component(level, "GameUI", "GameUIManager")["hideTime"] = 0.01;
    test::WriteScene(dir, "TooQuick", level);

    auto good = test::RunApp({"--data-dir", dir.string(), "--verify", "Level1"});
    EXPECT_EQ(good.status, 0) << good.out << good.err;
    EXPECT_TRUE(std::regex_match(good.out, std::regex("Level1: right → escaped [0-9]+\\.[0-9] s; wrong@1 → caught at stage 1; "
                                                      "wrong@2 → caught at stage 2; wrong@3 → caught at stage 3; "
                                                      "none → caught at stage 1; look 540x960 → escaped [0-9.]+ s; "
                                                      "look 1280x720 → escaped [0-9.]+ s\n")))
        << good.out;

    auto bad = test::RunApp({"--data-dir", dir.string(), "--verify", "Level1", "TooQuick", "Nowhere"});
    EXPECT_EQ(bad.status, 2) << bad.out << bad.err;
    // Every run of TooQuick is caught at stage 1, where no card could be tapped in time: its
    // wrong cards at stages 2 and 3 are caught at another stage than theirs, and each run that
    // breaks its rule says so, while wrong@1 and none are caught where they must be.
    EXPECT_NE(bad.out.find("TooQuick: right → caught at stage 1 (must escape); wrong@1 → caught at stage 1; "
                           "wrong@2 → caught at stage 1 (must be caught at stage 2); "
                           "wrong@3 → caught at stage 1 (must be caught at stage 3); none → caught at stage 1; "
                           "look 540x960 → caught at stage 1 (must escape); "
                           "look 1280x720 → caught at stage 1 (must escape)  [FAILED]\n"),
              std::string::npos)
        << bad.out;
    EXPECT_NE(bad.out.find("Nowhere: broken: no such level ("), std::string::npos) << bad.out;
    EXPECT_EQ(bad.err.find("Nowhere"), std::string::npos) << bad.err;  // the one line is enough
}

TEST(Verify, ALevelTheCheckRefuses_IsBrokenWithItsProblemsListed) {
    auto dir = test::ScratchDataDir("verify-broken");
    Json level = test::ShippedScene("Level1");
    // Entry 0 belongs to stage 1, and the shipped row has cards 1 to 3, so 4 is just past its end.
    Component(level, "GameManager", "GameManager")["correctShifter"][0] = 4;
    test::WriteScene(dir, "WrongRow", level);
    auto r = test::RunApp({"--data-dir", dir.string(), "--verify", "WrongRow"});
    EXPECT_EQ(r.status, 2);
    // Stdout carries just the verdict with the number of problems, compared in full; the problem
    // itself is looked for on stderr.
    EXPECT_EQ(r.out, "WrongRow: broken (1 problem)\n");
    EXPECT_NE(r.err.find("stage 1's right card 4 is not a card of the row"), std::string::npos) << r.err;
}

// The bot plays the shipped campaign to its end, one line per level.
TEST(Campaign, TheBotPlaysEveryLevelInOrderPressingNext_AndExitsZeroOnlyWhenAllWereEscaped) {
    auto right = test::RunApp({"--headless", "--autoplay", "right", "--campaign"});
    EXPECT_EQ(right.status, 0) << right.out << right.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(right.out, m, std::regex("campaign of ([0-9]+) levels"))) << right.out;
    int count = std::stoi(m[1]);
    for (int n = 1; n <= count; ++n)
        EXPECT_TRUE(std::regex_search(right.out, std::regex("\nlevel " + std::to_string(n) + " [^ ]+: escaped [0-9.]+ s\n")))
            << n << "\n" << right.out;
    EXPECT_NE(right.out.find("campaign complete: " + std::to_string(count) + " of " + std::to_string(count)), std::string::npos);
    // Each win's coins and stars, and what the whole campaign paid: every stage at its only tap.
    for (int n = 1; n <= count; ++n)
        EXPECT_TRUE(std::regex_search(right.out, std::regex("\nlevel " + std::to_string(n) + " [^\n]*\n  \\+[1-9][0-9]* coins, 3 of 3 stars; ")))
            << n;
    std::string stars = std::to_string(3 * count);
    EXPECT_TRUE(std::regex_search(right.out, std::regex("\nearned [1-9][0-9]* coins and " + stars + " of " + stars + " stars\n"))) << right.out;

    auto wrong = test::RunApp({"--headless", "--autoplay", "wrong", "--campaign"});
    EXPECT_EQ(wrong.status, 1) << wrong.out << wrong.err;
    EXPECT_NE(wrong.out.find("level 1 Level1: caught at stage 1\ncampaign not complete: 0 of"), std::string::npos) << wrong.out;
}

TEST(Campaign, DamagedProgress_IsKeptAsideAndTheCampaignStartsAtItsFirstLevel_ResetStartsOver) {
    fs::path home = fs::path(HS_TEST_BINARY_DIR) / "campaign-progress";
    fs::remove_all(home);
    fs::create_directories(home / "hideseek");
    fs::path file = home / "hideseek" / "progress.json";
    std::ofstream(file) << "{\"reached\": 2, \"won\": [\"Lev";
    {
        World world(WorldSettings{.dataDir = HS_TEST_DATA_DIR});
        LogCapture log;
        std::string error;
        EXPECT_EQ(app::BeginCampaign(world, HS_TEST_DATA_DIR, file, error), "Level1") << error;
        // One warning for the damaged file.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("progress.json.bad"), std::string::npos) << log.Lines()[0];
        EXPECT_TRUE(fs::exists(home / "hideseek" / "progress.json.bad"));
        EXPECT_EQ(CampaignPlay::Of(world)->LevelNumber(), 1);
    }
    std::ofstream(file) << "{\"reached\": 5, \"won\": [\"Level1\"]}";
    auto r = test::RunApp({"--reset-progress", "--headless", "--frames", "1"}, {"XDG_DATA_HOME=" + home.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("progress reset"), std::string::npos);
    std::ifstream in(file);
    std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(text, "{\n  \"reached\": 1,\n  \"won\": []\n}\n");
}

} // namespace

namespace {

// A level written by hand in the short format becomes a scene by the documented command and
// passes --verify: four stages past the usual three, a row of five cards, two turns.
TEST(ShortLevel, AHandWrittenFourStageFiveCardLevel_IsMadeIntoASceneAndVerified) {
    auto dir = test::ScratchDataDir("short-level");
    auto made = test::RunProgram(HS_LEVELGEN_PATH, {"--data-dir", dir.string(), "--base", HS_TEST_DATA_DIR "/levels/base.json",
                                                    HS_TEST_FIXTURE_DIR "/levels/Corner.level"});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    ASSERT_TRUE(fs::exists(dir / "scenes" / "Corner.json")) << made.out;
    auto check = test::RunApp({"--data-dir", dir.string(), "--check", (dir / "scenes" / "Corner.json").string()});
    EXPECT_EQ(check.status, 0) << check.err;
    auto r = test::RunApp({"--data-dir", dir.string(), "--verify", "Corner"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(std::regex_match(r.out, std::regex("Corner: right → escaped [0-9.]+ s; wrong@1 → caught at stage 1; wrong@2 → caught at "
                                                   "stage 2; wrong@3 → caught at stage 3; wrong@4 → caught at stage 4; none → caught at "
                                                   "stage 1; look 540x960 → escaped [0-9.]+ s; look 1280x720 → escaped [0-9.]+ s\n")))
        << r.out;
}

TEST(ShortLevel, ProblemsOfAShortFileAreOneLineEachWithItsLine) {
    auto dir = test::ScratchDataDir("short-level-bad");
    fs::path file = dir / "Bad.level";
    std::ofstream(file) << "setting moon\nstage 20\n  cards Bush, Bush\n  right 3\nstage 5\n  cards Crate, Nothing, Rock\n  colour red\n";
    auto r = test::RunProgram(HS_LEVELGEN_PATH, {"--data-dir", dir.string(), "--base", HS_TEST_DATA_DIR "/levels/base.json", file.string()});
    EXPECT_EQ(r.status, 2);
    for (const char* line : {"Bad.level:4: stage 1: the right card must be one of its 2 cards", "Bad.level:3: stage 1: card 'Bush' twice",
                             "Bad.level:5: stage: '5' is not a number from 8 to 200",
                             "Bad.level:6: stage 2: 3 cards, but the level's row has 2", "Bad.level:7: unknown key 'colour'",
                             "Bad.level:0: escape: the length of the last leg is missing"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    EXPECT_FALSE(fs::exists(dir / "scenes" / "Bad.json"));
}

// The twists' own lines: a twist a stage cannot have, colours that are none or not one per
// card, a kind in one colour twice, a lookalike of no wrong card.
TEST(ShortLevel, FaultsOfTheTwistsLinesAreOneLineEachWithItsLine) {
    auto dir = test::ScratchDataDir("short-level-twists");
    fs::path file = dir / "Twisted.level";
    std::ofstream(file) << "escape 26\n"
                           "stage 22\n  twist sideways\n  cards Rock, Rock, Bush\n  colours red, pink, blue\n  right 1\n"
                           "  lookalike Rock 3 0\n"
                           "stage 22\n  cards Rock, Rock, Bush\n  colours red, red, blue\n  right 2\n"
                           "stage 22\n  cards Rock, Bush, Crate\n  colours red, blue\n  right 2\n  lookalike Bush 3 0\n";
    auto r = test::RunProgram(HS_LEVELGEN_PATH, {"--data-dir", dir.string(), "--base", HS_TEST_DATA_DIR "/levels/base.json", file.string()});
    EXPECT_EQ(r.status, 2);
    for (const char* line : {"Twisted.level:3: twist: 'sideways' is not a twist of a stage (second-look)",
                             "Twisted.level:5: colours: 'pink' is not one of red, blue, green, yellow, purple",
                             "Twisted.level:9: stage 2: card 'Rock (red)' twice",
                             "Twisted.level:14: stage 3: 2 colours for 3 cards (one per card)",
                             "Twisted.level:16: lookalike: 'Bush' is none of the stage's wrong cards"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    // Rock is a wrong card of stage 1 in its other colour, so a lookalike of it may stand there.
    EXPECT_EQ(r.err.find("Twisted.level:7:"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "scenes" / "Twisted.json"));
}

} // namespace

namespace {

// The worked example of docs/levels.md is the fixture the test above makes and verifies, line
// for line, so the reference cannot drift from a level that works.
TEST(ShortLevel, TheDocumentedExampleIsTheVerifiedFixture) {
    // Splits a text into lines and drops the empty ones at its end, so a differing number of final
    // newlines does not count. Lines starting with # are dropped on request, which is asked for
    // the fixture alone: its comments need not appear in the document.
    auto lines = [](std::istream& in, bool skipComments) {
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (!(skipComments && l.rfind("#", 0) == 0)) out.push_back(l);
        while (!out.empty() && out.back().empty()) out.pop_back();
        return out;
    };
    std::ifstream doc(HS_TEST_DATA_DIR "/../docs/levels.md"), fixture(HS_TEST_FIXTURE_DIR "/levels/Corner.level");
    std::stringstream text;
    text << doc.rdbuf();
    std::string d = text.str();
    size_t at = d.find("## A worked example");
    ASSERT_NE(at, std::string::npos);
    // The search starts at the heading, so fences earlier in the document are passed over. Adding
    // 4 steps past the three backquotes and the newline, and the block runs up to the next fence.
    size_t open = d.find("```\n", at) + 4, close = d.find("```", open);
    std::istringstream block(d.substr(open, close - open));
    EXPECT_EQ(lines(block, false), lines(fixture, true));
}

} // namespace

namespace {

// The fixture supplies an X server, whose name goes into DISPLAY below so that the executable can
// open a window.
class CampaignWindow : public test::XServerTest {};

// The player's game: a window without --level plays the campaign from the level reached, and
// a damaged progress file starts it at level 1 with the file kept aside.
TEST_F(CampaignWindow, AWindowRunStartsAtTheLevelReached_ADamagedFileAtLevelOne) {
    fs::path home = fs::path(HS_TEST_BINARY_DIR) / "campaign-window";
    fs::remove_all(home);
    fs::create_directories(home / "hideseek");
    // XDG_DATA_HOME points the run at the progress file written here instead of the one of whoever
    // runs the tests.
    std::vector<std::string> env{"DISPLAY=" + x.Name(), "XDG_DATA_HOME=" + home.string()};
    std::ofstream(home / "hideseek" / "progress.json") << "{\"reached\": 3, \"won\": [\"Level1\", \"Level2\"]}";
    // The campaign's starting level is read from the log on stderr, and --verbose is passed for
    // these runs; five frames are enough, as nothing has to be played.
    auto r = test::RunApp({"--frames", "5", "--windowed", "--verbose"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("campaign: level 3 of "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(Level3)"), std::string::npos) << r.err;

    // Opening the stream again truncates the file, so the valid progress is replaced by JSON that
    // ends before its value.
    std::ofstream(home / "hideseek" / "progress.json") << "{\"reached\": ";
    r = test::RunApp({"--frames", "5", "--windowed", "--verbose"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("progress.json.bad"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("campaign: level 1 of "), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(home / "hideseek" / "progress.json.bad"));
}

} // namespace

namespace {

// Every level of the shipped campaign is winnable with the right cards and lost where it must
// be with a wrong one or none.
// The campaign is verified in shards, one test each, so that ctest spreads its levels over the
// machine's cores: a level's runs take seconds, and the campaign holds two dozen levels.
constexpr int kVerifyShards = 6;

class ShippedCampaign : public ::testing::TestWithParam<int> {};

TEST_P(ShippedCampaign, EveryLevelOfTheShippedCampaignPasses) {
    World world(WorldSettings{.dataDir = HS_TEST_DATA_DIR});
    auto campaign = Resources::Of(world).Load<Campaign>(app::kCampaignAsset);
    ASSERT_TRUE(campaign);
    ASSERT_GE(campaign->levels.size(), 24u);
    std::vector<std::string> levels;
    for (size_t i = static_cast<size_t>(GetParam()); i < campaign->levels.size(); i += kVerifyShards) levels.push_back(campaign->levels[i]);
    std::ostringstream out, err;
    EXPECT_EQ(app::RunVerify(levels, WorldSettings{.dataDir = HS_TEST_DATA_DIR}, out, err), 0) << out.str() << err.str();
    std::istringstream lines(out.str());
    size_t n = 0;
    for (std::string l; std::getline(lines, l); ++n) EXPECT_EQ(l.rfind(levels[n] + ": right → escaped ", 0), 0u) << l;
    EXPECT_EQ(n, levels.size());
}

INSTANTIATE_TEST_SUITE_P(Verify, ShippedCampaign, ::testing::Range(0, kVerifyShards),
                         [](const auto& info) { return "Shard" + std::to_string(info.param); });

} // namespace

namespace {

// The base cut out of the first level is the base that level was made from, so a change made
// to that scene by hand can be carried into every level.
TEST(ShortLevel, TheBaseCutFromTheFirstLevelIsTheSharedBase) {
    fs::path out = fs::path(HS_TEST_BINARY_DIR) / "base-from-level1.json";
    // With --base-from, the path after --base is where the base is written; in the tests above the
    // same option names the base to read.
    auto r = test::RunProgram(HS_LEVELGEN_PATH, {"--base-from", HS_TEST_DATA_DIR "/scenes/Level1.json", "--base", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Comparing inside EXPECT_TRUE keeps a failure to the one message below, where EXPECT_EQ would
    // print both files in full. They are read in binary mode, so the match is byte for byte.
    EXPECT_TRUE(read(out) == read(HS_TEST_DATA_DIR "/levels/base.json")) << "level-gen --base-from data/scenes/Level1.json differs from data/levels/base.json";
}

} // namespace
