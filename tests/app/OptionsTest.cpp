/*
 * Checks the command line from both ends. Refused command lines go through the real executable,
 * since the exit status and the text on stderr are what is under test; accepted values are read by
 * calling ParseOptions directly and looking at the fields it fills. The refusals are a table of
 * argument lists with the text expected for each, all run through one parameterised test body, so
 * a new refusal needs only a new row.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Options.h"
#include "support/RunApp.h"

using hs::app::ParseOptions;

namespace {

struct BadCase {
    std::vector<std::string> args;
    const char* expected;  // part of the one line
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadCase; a failing row is then shown by its arguments.
void PrintTo(const BadCase& c, std::ostream* os) {
    for (const auto& a : c.args) *os << a << " ";
}

class BadOptions : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadOptions, ExitWithStatusTwoAndOneLine) {
    auto r = hs::test::RunApp(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(GetParam().expected), std::string::npos) << r.err;
    // Counting newlines holds the message to one finished line: a second line gives 2, and a
    // message without its line end gives 0.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadOptions,
    ::testing::Values(BadCase{{"--bogus"}, "unknown option '--bogus'"},
                      BadCase{{"--frames", "ten"}, "--frames: 'ten' is not a whole number"},
                      BadCase{{"--frames"}, "--frames needs a number"},
                      BadCase{{"--seed", "-3"}, "--seed: '-3'"},
                      BadCase{{"--autoplay", "always"}, "--autoplay: 'always' is not one of"},
                      BadCase{{"--size", "800by600"}, "--size: '800by600'"},
                      BadCase{{"--size", "10x10"}, "--size: '10x10'"},
                      BadCase{{"--level"}, "--level needs a value"},
                      BadCase{{"--fullscreen", "--windowed"}, "exclude each other"},
                      BadCase{{"--at-frame", "3"}, "--at-frame needs --screenshot"},
                      BadCase{{"--check"}, "--check needs at least one file"},
                      BadCase{{"--verify", "--headless"}, "--verify needs at least one level"},
                      BadCase{{"--campaign", "--level", "Level1"}, "--campaign and --level exclude each other"},
                      BadCase{{"--audio-out", "run.mp3"}, "--audio-out: 'run.mp3' is not a .wav file name"},
                      BadCase{{"--audio-out"}, "--audio-out needs a value"},
                      BadCase{{"--expect", "won"}, "--expect: 'won' is not escaped or caught"},
                      // With no display the run falls back to the bot; a bad level is still one line.
                      BadCase{{"--level", "Nope"}, "--level Nope: no such level"},
                      BadCase{{"--replay", "/nonexistent.jsonl"}, "--replay /nonexistent.jsonl: cannot be read"},
                      BadCase{{"--data-dir", "/nonexistent"}, "--data-dir: '/nonexistent' has no scenes folder"}));

TEST(Options, GoodValuesAreReadInEitherSpelling) {
    // Only --frames uses the joined spelling with '='; the others take their value from the next
    // argument. --screenshot is here because --at-frame is refused without it, and both names
    // after --check must land in one list.
    auto r = ParseOptions({"--frames=120", "--seed", "42", "--autoplay", "wrong", "--size", "1280x720",
                           "--screenshot", "a.png", "--at-frame", "30", "--check", "x.json", "y.json"});
    // An ASSERT, so that a failed parse stops here before the values below are dereferenced.
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(*r.options.frames, 120);
    EXPECT_EQ(*r.options.seed, 42u);
    EXPECT_EQ(r.options.autoplay, hs::app::Autoplay::Wrong);
    EXPECT_EQ(r.options.size->first, 1280);
    EXPECT_EQ(*r.options.screenshotFrame, 30);
    EXPECT_EQ(r.options.check, (std::vector<std::string>{"x.json", "y.json"}));
}

TEST(Options, HelpAndVersionExitZero) {
    auto help = hs::test::RunApp({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--autoplay"), std::string::npos);
    auto version = hs::test::RunApp({"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind from position 0 can match only at the very start, so this is a prefix test that leaves
    // the rest of the line free.
    EXPECT_EQ(version.out.rfind("hideseek ", 0), 0u) << version.out;
}

}  // namespace
