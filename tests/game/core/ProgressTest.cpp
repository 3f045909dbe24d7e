#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Log.h"
#include "game/core/CampaignPlay.h"
#include "game/core/Progress.h"

using namespace hs;
namespace fs = std::filesystem;

namespace {

// A folder of its own under the build tree for each test.
fs::path FreshDir(const std::string& name) {
    fs::path dir = fs::path(HS_TEST_BINARY_DIR) / "progress" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string ReadText(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Progress, SavedProgress_ReadsBackTheSame_AndAMissingFileIsAFreshStartWithoutAWord) {
    fs::path dir = FreshDir("roundtrip");
    ProgressFile file(dir / "hideseek" / "progress.json");
    LogCapture log;
    EXPECT_EQ(file.Load(), Progress{});
    Progress p{4, {"Level1", "Level \"two\"", "Level3"}, "Level \"four\""};
    std::string error;
    ASSERT_TRUE(file.Save(p, error)) << error;
    EXPECT_EQ(file.Load(), p);
    EXPECT_TRUE(log.Lines().empty());
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "hideseek"), fs::directory_iterator()), 1);
}

struct DamagedCase {
    const char* text;
    const char* problem;
};
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << "\"" << c.text << "\""; }

class DamagedProgress : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedProgress, IsKeptAsideWithOneWarningAndTheCampaignStartsAtLevelOne) {
    // ctest runs the cases side by side: each writes into a folder of its own.
    fs::path dir = FreshDir("damaged-" + std::to_string(std::hash<std::string>{}(GetParam().text)));
    fs::path path = dir / "progress.json";
    std::ofstream(path) << GetParam().text;
    LogCapture log;
    EXPECT_EQ(ProgressFile(path).Load(), Progress{});
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(GetParam().problem)) << log.Lines()[0];
    EXPECT_TRUE(log.Contains("progress.json.bad")) << log.Lines()[0];
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(ReadText(dir / "progress.json.bad"), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedProgress,
                         ::testing::Values(DamagedCase{"{\"reached\": 3, \"won\": [\"Lev", "not JSON"},
                                           DamagedCase{"", "not JSON"},
                                           DamagedCase{"[1, 2]", "expected an object"},
                                           DamagedCase{"{\"won\": []}", "/reached"},
                                           DamagedCase{"{\"reached\": 0}", "/reached"},
                                           DamagedCase{"{\"reached\": 2, \"won\": [\"Level1\", 7]}", "/won/1"},
                                           DamagedCase{"{\"reached\": 2, \"won\": [\"\"]}", "/won/0"},
                                           DamagedCase{"{\"reached\": 2, \"next\": \"A\\u0000.png\"}", "/next"},
                                           DamagedCase{"{\"reached\": 2, \"coins\": -5}", "/coins"},
                                           DamagedCase{"{\"reached\": 2, \"coins\": 1.5}", "/coins"},
                                           DamagedCase{"{\"reached\": 2, \"stars\": {\"Level1\": 4}}", "/stars/Level1"},
                                           DamagedCase{"{\"reached\": 2, \"stars\": [3]}", "/stars"},
                                           DamagedCase{"{\"reached\": 2, \"looks\": [\"Red\", 1]}", "/looks/1"},
                                           DamagedCase{"{\"reached\": 2, \"look\": \"\"}", "/look"}));

// A save killed at any moment leaves either the old progress or the new one, never less than
// what was kept before it started.
TEST(Progress, KilledInTheMiddleOfSaves_NeverLeavesAFileThatLosesTheKeptProgress) {
    fs::path dir = FreshDir("killed");
    ProgressFile file(dir / "progress.json");
    Progress kept{3, {"Level1", "Level2"}, "Level3"};
    std::string error;
    ASSERT_TRUE(file.Save(kept, error)) << error;
    // Each new version is larger (a long list of wins), so a kill lands inside a write often.
    Progress bigger = kept;
    for (int i = 0; i < 4000; ++i) bigger.won.push_back("Extra level " + std::to_string(i));
    for (int round = 0; round < 25; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int n = 0;; ++n) {
                bigger.reached = 3 + n % 7;
                std::string e;
                file.Save(bigger, e);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300 + 397 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        Progress read;
        ASSERT_TRUE(ProgressFile::Parse(ReadText(dir / "progress.json"), read, error)) << "round " << round << ": " << error;
        EXPECT_GE(read.reached, kept.reached);
        EXPECT_TRUE(read.HasWon("Level1") && read.HasWon("Level2")) << "round " << round;
    }
    // The next start reads the kept progress and clears what the killed saves left behind.
    EXPECT_GE(file.Load().reached, kept.reached);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(CampaignPlay, WinsAndNext_KeepTheLevelReached_AndAfterTheLastComeRoundToTheFirst) {
    fs::path dir = FreshDir("campaign");
    ProgressFile file(dir / "progress.json");
    World world;
    CampaignPlay& c = world.System<CampaignPlay>();
    c.Begin({"A", "B", "C"}, 2, &file, Progress{2, {"A"}, "B"});
    EXPECT_EQ(c.CurrentLevel(), "B");
    c.LevelWon();
    EXPECT_EQ(file.Load(), (Progress{3, {"A", "B"}, "C"}));
    EXPECT_EQ(c.Advance(), "C");
    EXPECT_FALSE(c.JustCompleted());
    c.LevelWon();
    EXPECT_EQ(file.Load(), (Progress{1, {"A", "B", "C"}, "A"}));
    EXPECT_EQ(c.Advance(), "A");
    EXPECT_EQ(c.LevelNumber(), 1);
    EXPECT_TRUE(c.JustCompleted());
    EXPECT_EQ(c.Advance(), "B");
    EXPECT_FALSE(c.JustCompleted());
    EXPECT_EQ(file.Load().reached, 2);

    // A level number the campaign does not have starts it at its first level.
    c.Begin({"A", "B"}, 9, nullptr, Progress{9, {}, ""});
    EXPECT_EQ(c.CurrentLevel(), "A");
}

// Coins and stars come with a win, a look is bought only with the coins for it, and all of it is
// in the file after each change, beside what an older file already held.
TEST(CampaignPlay, RewardsOfWinsAndLooks_AreSavedWithTheProgress) {
    fs::path dir = FreshDir("rewards");
    ProgressFile file(dir / "progress.json");
    std::ofstream(dir / "progress.json") << "{\"reached\": 1, \"next\": \"A\", \"won\": [\"B\"]}";
    World world;
    CampaignPlay& c = world.System<CampaignPlay>();
    c.Begin({"A", "B"}, 1, &file, file.Load());
    c.LevelWon(300, 2);
    EXPECT_EQ(file.Load().coins, 300);
    EXPECT_EQ(file.Load().StarsOf("A"), 2);
    c.Advance();
    c.Advance();
    c.LevelWon(200, 1);  // fewer stars than before keep the best
    Progress p = file.Load();
    EXPECT_EQ(p.coins, 500);
    EXPECT_EQ(p.StarsOf("A"), 2);
    EXPECT_TRUE(p.HasWon("B"));
    EXPECT_FALSE(c.BuyLook("Crown", 600));
    EXPECT_EQ(file.Load().coins, 500);
    EXPECT_TRUE(c.BuyLook("Red", 400));
    EXPECT_TRUE(c.BuyLook("Red", 400));  // owned: nothing spent again
    c.WearLook("Red");
    p = file.Load();
    EXPECT_EQ(p.coins, 100);
    EXPECT_EQ(p.looks, std::vector<std::string>{"Red"});
    EXPECT_EQ(p.look, "Red");
    // Read back exactly as written.
    Progress again;
    std::string error;
    ASSERT_TRUE(ProgressFile::Parse(ProgressFile::Serialise(p), again, error)) << error;
    EXPECT_EQ(again, p);
}

// Where a campaign starts from the progress kept, when an update changed the campaign since.
struct StartCase {
    const char* name;
    Progress progress;
    std::vector<std::string> levels;
    size_t start;
    bool noted;  // the progress pointed past the campaign
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartingLevelTable : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartingLevelTable, StartsWhereThePlayerGotTo_EvenInAChangedCampaign) {
    const StartCase& c = GetParam();
    std::string note;
    EXPECT_EQ(StartingLevel(c.progress, c.levels, &note), c.start);
    EXPECT_EQ(!note.empty(), c.noted) << note;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartingLevelTable,
    ::testing::Values(
        StartCase{"ByName", {3, {"A", "B"}, "C"}, {"A", "B", "C", "D"}, 2, false},
        StartCase{"ReorderedByName", {3, {"A", "B"}, "C"}, {"C", "A", "B"}, 0, false},
        StartCase{"OldFileByNumber", {2, {"A"}, ""}, {"A", "B", "C"}, 1, false},
        StartCase{"ShortenedPastTheEnd", {13, {"A", "C"}, ""}, {"A", "B", "C"}, 1, true},
        StartCase{"FarPastTheEnd", {999999, {"A", "B"}, ""}, {"A", "B", "C"}, 2, true},
        StartCase{"NamedLevelGone", {3, {"A"}, "Gone"}, {"A", "B"}, 1, true},
        StartCase{"AllWonAndGone", {5, {"A", "B"}, "Z"}, {"A", "B"}, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Saved whole and read back, a progress that pointed past the campaign keeps every win; an
// old file without "next" still loads.
TEST(Progress, AnOldFileLoads_AndAStartPastTheEndKeepsEveryWin) {
    fs::path dir = FreshDir("old-format");
    ProgressFile file(dir / "progress.json");
    std::ofstream(dir / "progress.json") << "{\n  \"reached\": 13,\n  \"won\": [\"A\", \"C\"]\n}\n";
    Progress p = file.Load();
    EXPECT_EQ(p, (Progress{13, {"A", "C"}, ""}));
    World world;
    CampaignPlay& c = world.System<CampaignPlay>();
    c.Begin({"A", "B", "C"}, static_cast<int>(StartingLevel(p, {"A", "B", "C"})) + 1, &file, p);
    EXPECT_EQ(c.CurrentLevel(), "B");
    c.LevelWon();
    EXPECT_EQ(file.Load(), (Progress{3, {"A", "C", "B"}, "C"}));
}

// Each damaged file is kept under a name of its own: none replaces one kept before.
TEST(Progress, ASecondDamagedFile_IsKeptBesideTheFirst) {
    fs::path dir = FreshDir("bad-numbered");
    fs::path path = dir / "progress.json";
    LogCapture log;
    for (const char* text : {"first", "second", "third"}) {
        std::ofstream(path) << text;
        EXPECT_EQ(ProgressFile(path).Load(), Progress{});
    }
    EXPECT_EQ(ReadText(dir / "progress.json.bad"), "first");
    EXPECT_EQ(ReadText(dir / "progress.json.bad.2"), "second");
    EXPECT_EQ(ReadText(dir / "progress.json.bad.3"), "third");
    EXPECT_TRUE(log.Contains("kept as progress.json.bad.3"));
}

} // namespace
