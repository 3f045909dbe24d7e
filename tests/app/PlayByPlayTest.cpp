#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/RunApp.h"
#include "support/Scratch.h"

using hs::test::RunApp;

namespace {

// The executable's play-by-play: every line it prints but the screenshot's path.
std::vector<std::string> PlayByPlay(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (l.rfind("screenshot:", 0) != 0) lines.push_back(l);
    return lines;
}

bool Mentions(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

std::vector<std::string> Headless(std::vector<std::string> more) {
    std::vector<std::string> args{"--headless", "--data-dir", HS_TEST_DATA_DIR};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(PlayByPlay, SameSeedAndChoicesTwice_GiveTheSameLines) {
    auto a = RunApp(Headless({"--autoplay", "random", "--seed", "5"}));
    auto b = RunApp(Headless({"--autoplay", "random", "--seed", "5"}));
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    std::vector<std::string> lines = PlayByPlay(a.out);
    ASSERT_TRUE(Mentions(lines, "tapped card")) << a.out;
    ASSERT_TRUE(Mentions(lines, "result: ")) << a.out;
    EXPECT_EQ(lines, PlayByPlay(b.out));
}

// A screenshot is taken beside the run, not in it: the same lines, the header's autoplay and
// the frame count included.
TEST(PlayByPlay, AScreenshot_LeavesThePlayByPlayAsItWas) {
    const std::string shot = (hs::test::ScratchDir("play-by-play-shot") / "hide.png").string();
    auto plain = RunApp(Headless({"--autoplay", "right", "--seed", "1"}));
    auto shooting = RunApp(Headless({"--autoplay", "right", "--seed", "1", "--screenshot", shot}));
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(shooting.status, 0) << shooting.err;
    EXPECT_NE(shooting.out.find("screenshot: " + shot), std::string::npos) << shooting.out;
    EXPECT_EQ(PlayByPlay(plain.out), PlayByPlay(shooting.out));
}

// The bot's plain headless run is a run like the others: its level result reaches the
// analytics file and its log under the state directory.
TEST(PlayByPlay, HeadlessRun_KeepsItsAnalyticsAndLogUnderTheStateDirectory) {
    namespace fs = std::filesystem;
    const fs::path state = hs::test::ScratchDir("state");
    auto r = RunApp(Headless({"--autoplay", "wrong", "--seed", "3", "--lang", "fr", "--state-dir", state.string()}));
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream analytics(state / "analytics.jsonl");
    std::string events((std::istreambuf_iterator<char>(analytics)), std::istreambuf_iterator<char>());
    EXPECT_NE(events.find("CPILevel"), std::string::npos) << events;
    EXPECT_TRUE(fs::is_regular_file(state / "hideseek.log"));
}

struct TapeCase {
    const char* name;
    const char* autoplay;
    const char* seed;
};
void PrintTo(const TapeCase& c, std::ostream* os) { *os << c.name; }

class RecordThenReplay : public ::testing::TestWithParam<TapeCase> {};

// A replay must tell the same story from the tape alone: the bot's taps are pointer events in
// the world's input, so they are on the tape and play the level the same way again.
TEST_P(RecordThenReplay, GiveTheSameLines) {
    const TapeCase& c = GetParam();
    const std::string tape = std::string(HS_TEST_BINARY_DIR) + "/play_by_play_" + c.name + ".jsonl";
    std::remove(tape.c_str());
    auto recorded = RunApp(Headless({"--autoplay", c.autoplay, "--seed", c.seed, "--record", tape}));
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    auto replayed = RunApp(Headless({"--replay", tape}));
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    std::vector<std::string> lines = PlayByPlay(recorded.out);
    ASSERT_TRUE(Mentions(lines, "tapped card")) << recorded.out;
    ASSERT_TRUE(Mentions(lines, "outcome: ")) << recorded.out;
    // The header names the bot's mode, which a replay does not have: it only watches the taps.
    std::vector<std::string> replayedLines = PlayByPlay(replayed.out);
    ASSERT_FALSE(replayedLines.empty()) << replayed.out;
    EXPECT_EQ(replayedLines.front() + ", autoplay " + c.autoplay, lines.front());
    EXPECT_EQ(std::vector<std::string>(replayedLines.begin() + 1, replayedLines.end()),
              std::vector<std::string>(lines.begin() + 1, lines.end()));
}

// A random pick caught early, and a whole run through the three stages to the escape.
INSTANTIATE_TEST_SUITE_P(Table, RecordThenReplay,
                         ::testing::Values(TapeCase{"RandomSeed5", "random", "5"}, TapeCase{"RightToTheEscape", "right", "2"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnknownLevelCase {
    const char* name;
    std::vector<std::string> more;  // besides --level
};
void PrintTo(const UnknownLevelCase& c, std::ostream* os) { *os << c.name; }

class UnknownLevel : public ::testing::TestWithParam<UnknownLevelCase> {};

TEST_P(UnknownLevel, ExitsTwoWithOneLineNamingIt) {
    std::vector<std::string> more = GetParam().more;
    more.insert(more.end(), {"--level", "nowhere/NoSuchLevel.json"});
    auto r = RunApp(Headless(more));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--level nowhere/NoSuchLevel.json"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnknownLevel,
    ::testing::Values(UnknownLevelCase{"Bot", {"--autoplay", "right", "--seed", "1"}},
                      UnknownLevelCase{"BotWhileRecording",
                                       {"--autoplay", "wrong", "--record", std::string(HS_TEST_BINARY_DIR) + "/unknown_level.jsonl"}},
                      UnknownLevelCase{"BotWithAScreenshot",
                                       {"--autoplay", "none", "--screenshot", std::string(HS_TEST_BINARY_DIR) + "/unknown_level.png"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Each stage's phase is told with its own length, and a find is told once however often the
// seeker touches the spot on its way up to it.
TEST(PlayByPlay, EachStageTellsItsOwnHideTime_AndOneFindPerStage) {
    auto right = PlayByPlay(RunApp(Headless({"--level", "Level5", "--autoplay", "right"})).out);
    for (const char* line : {"stage 1: the runner stops; hide phase of 4.5 s", "stage 3: the runner stops; hide phase of 4.0 s",
                             "stage 4: the runner stops; hide phase of 4.0 s"})
        EXPECT_TRUE(Mentions(right, line)) << line;
    for (int level = 1; level <= 12; ++level) {
        std::string name = "Level" + std::to_string(level);
        auto lines = PlayByPlay(RunApp(Headless({"--level", name, "--autoplay", "wrong"})).out);
        long finds = std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("finds the hiding spot") != std::string::npos; });
        EXPECT_EQ(finds, 1) << name;
    }
}

} // namespace
