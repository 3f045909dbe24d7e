/*
 * Records a short run of a world through a frame tap into a tape file, reads the file back and
 * steps a second world from it, then compares what both worlds saw frame by frame. Input and
 * display sizes are each checked this way, with the second world fed different live values so that
 * only the tape can explain a match. A recording has to be finished before its file is read. The
 * remaining tests hand ReadTape malformed or absent files and check the wording of the error.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "app/InputTape.h"
#include "engine/platform/Display.h"
#include "support/TestWorld.h"

using namespace hs;
using namespace hs::app;

namespace {

// Counts what a frame applied, so a replay can be compared with the run it came from.
struct Witness : Component {
    // One entry per update, so comparing two of these lists also compares the number and order of
    // frames.
    std::vector<std::string> seen;
    void OnUpdate() override {
        const Input& in = GetWorld().GetInput();
        // Unscaled time is what the step itself delivered, whatever the time scale; std::to_string
        // writes it with six decimals, so 0.05 becomes "0.050000".
        std::string line = std::to_string(GetTime().unscaledDeltaTime);
        if (in.GetKeyDown(Key::Space)) line += " space";
        if (in.GetKeyDown(Key::R)) line += " r";
        for (const auto& p : in.PointerEvents())
            line += " p" + std::to_string(static_cast<int>(p.kind)) + "@" + std::to_string(p.position.x);
        seen.push_back(line);
    }
};

// A fresh path: a tape left by an earlier run must never pass for the one a test writes.
std::string TempPath(const char* name) {
    std::string path = std::string(HS_TEST_BINARY_DIR) + "/" + name;
    // The result is ignored because having no such file is the usual case.
    std::remove(path.c_str());
    return path;
}

TEST(InputTape, AReplayGivesTheWorldTheRecordedTimesAndInputAndIgnoresLiveInput) {
    std::string path = TempPath("tape_roundtrip.jsonl");
    std::vector<std::string> original;
    {
        test::TestWorld w;
        auto& witness = w.Create("w").AddComponent<Witness>();
        InputRecorder rec(path, 7, "Level1");
        ASSERT_TRUE(rec.Ok());
        w->SetFrameTap(&rec);
        // A zero step and a two second step stand among ordinary ones. The replay is held to what
        // the first world reported for them, not to these numbers.
        float dts[] = {0.016f, 0.05f, 0.0f, 0.02f, 2.0f};
        for (int i = 0; i < 5; ++i) {
            // Input is queued before the Step of the frame that should see it; frame 0 has none.
            if (i == 1) w->GetInput().QueueKey(Key::Space, true);
            if (i == 2) w->GetInput().QueueKey(Key::Space, false);
            if (i == 3) w->GetInput().QueuePointer({PointerEvent::Kind::Down, {120.5f, 300}, 0});
            if (i == 4) w->GetInput().QueuePointer({PointerEvent::Kind::Up, {121, 300}, 0});
            w->Step(dts[i]);
        }
        // Copied while the world is alive, because witness refers to a component inside it.
        original = witness.seen;
        // rec is declared after w and so destroyed before it; the world must let go of the tap
        // first.
        w->SetFrameTap(nullptr);
        ASSERT_TRUE(rec.Finish()) << rec.Error();
    }
    std::string error;
    auto tape = ReadTape(path, error);
    ASSERT_TRUE(tape) << error;
    EXPECT_EQ(*tape->seed, 7u);
    EXPECT_EQ(tape->level, "Level1");
    ASSERT_EQ(tape->FrameCount(), 5u);

    test::TestWorld w;
    auto& witness = w.Create("w").AddComponent<Witness>();
    InputReplayer replay(*tape);
    w->SetFrameTap(&replay);
    for (int i = 0; i < 5; ++i) {
        w->GetInput().QueueKey(Key::R, true);  // live input is not part of the replay
        // No recorded step is 0.5, so a live step that leaked through would change the witness's
        // line.
        w->Step(0.5f);
        // Releasing R lets the next pass press it afresh, which would add " r" to the line if live
        // keys got in.
        w->GetInput().QueueKey(Key::R, false);
    }
    EXPECT_TRUE(replay.Finished());
    EXPECT_EQ(witness.seen, original);
}

// Pointer positions only mean something against the size they were taken at: a window resized
// or made fullscreen mid-run must be resized the same way in the replay, whatever else (a
// screenshot's target) set the size in between.
TEST(InputTape, AReplayGivesTheWorldTheRecordedDisplaySizes) {
    std::string path = TempPath("tape_display.jsonl");
    auto sizeOf = [](World& w) {
        const Display& d = w.System<Display>();
        return std::vector<int>{d.PixelWidth(), d.PixelHeight(), d.WindowWidth(), d.WindowHeight()};
    };
    std::vector<std::vector<int>> original;
    {
        test::TestWorld w;
        InputRecorder rec(path, 1, "Level1");
        ASSERT_TRUE(rec.Ok());
        w->SetFrameTap(&rec);
        for (int i = 0; i < 4; ++i) {
            // Frame 1 has two pixels to each window unit, so mixing up the two sizes would show.
            // Frame 2 sets nothing and must keep that size.
            if (i == 1) w->System<Display>().SetSize(2560, 2200, 1280, 1100);
            if (i == 3) w->System<Display>().SetSize(540, 960);
            w->Step(0.1f);
            original.push_back(sizeOf(w.world()));
        }
        w->SetFrameTap(nullptr);
        ASSERT_TRUE(rec.Finish()) << rec.Error();
    }
    std::string error;
    auto tape = ReadTape(path, error);
    ASSERT_TRUE(tape) << error;

    test::TestWorld w;
    // The second world starts at a size of its own, so frame 0 is put to the test too.
    w->System<Display>().SetSize(800, 600);
    InputReplayer replay(*tape);
    w->SetFrameTap(&replay);
    std::vector<std::vector<int>> replayed;
    for (int i = 0; i < 4; ++i) {
        w->Step(0.5f);
        replayed.push_back(sizeOf(w.world()));
        // Disturbs the size after every frame. Frame 2, where the recording changed nothing, must
        // still come back to 2560 by 2200.
        w->System<Display>().SetSize(300, 300);
    }
    EXPECT_EQ(replayed, original);
}

// The name becomes part of both the test's name and its file's, so it has to be unique and made of
// letters and digits. The expected text need only occur somewhere in the error.
struct BadTape {
    const char* name;
    const char* text;
    const char* expected;
};

// GoogleTest finds this by argument type and prints the name in place of the struct's bytes.
void PrintTo(const BadTape& c, std::ostream* os) { *os << c.name; }

class BadTapes : public ::testing::TestWithParam<BadTape> {};

TEST_P(BadTapes, AreRefusedWithTheLineAndField) {
    std::string path = TempPath((std::string("bad_tape_") + GetParam().name + ".jsonl").c_str());
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // ReadTape opens it.
    std::ofstream(path) << GetParam().text;
    std::string error;
    EXPECT_FALSE(ReadTape(path, error));
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    // rfind from position 0 can match only at the start: the error must begin with the path.
    EXPECT_EQ(error.rfind(path, 0), 0u) << error;
}



// Lines count from 1 and field indices from 0, so ":2: /pointers/0/1" is the x of the first
// pointer event on the first frame line, just after the header. There 1e39 is beyond a float's
// largest value, about 3.4e38, and 99999999999 is beyond a 32-bit int's 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Table, BadTapes,
    ::testing::Values(
        BadTape{"Empty", "", "empty"},
        BadTape{"NotATape", "{\"hello\":1}\n", ":1: /format"},
        BadTape{"Truncated", "{\"format\":\"hideseek-input\",\"version\":1}\n{\"dt\":0.1", ":2: not valid JSON"},
        BadTape{"NoDt", "{\"format\":\"hideseek-input\",\"version\":1}\n{}\n", ":2: /dt"},
        BadTape{"NegativeDt", "{\"format\":\"hideseek-input\",\"version\":1}\n{\"dt\":-1}\n", ":2: /dt"},
        BadTape{"UnknownKey", "{\"format\":\"hideseek-input\",\"version\":1}\n{\"dt\":0.1,\"keys\":[[\"Hyper\",true]]}\n",
                ":2: /keys/0/0: unknown key"},
        BadTape{"BadPointer", "{\"format\":\"hideseek-input\",\"version\":1}\n{\"dt\":0.1,\"pointers\":[[\"tap\",1,2,0]]}\n",
                ":2: /pointers/0/0"},
        BadTape{"PointerOffTheFloatRange",
                "{\"format\":\"hideseek-input\",\"version\":1}\n{\"dt\":0.1,\"pointers\":[[\"down\",1e39,2,0]]}\n",
                ":2: /pointers/0/1"},
        BadTape{"PointerIdOffTheIntRange",
                "{\"format\":\"hideseek-input\",\"version\":1}\n{\"dt\":0.1,\"pointers\":[[\"down\",1,2,99999999999]]}\n",
                ":2: /pointers/0/3"},
        BadTape{"ZeroDisplay", "{\"format\":\"hideseek-input\",\"version\":1}\n{\"dt\":0.1,\"display\":[0,960,540,960]}\n",
                ":2: /display"},
        BadTape{"ShortDisplay", "{\"format\":\"hideseek-input\",\"version\":1}\n{\"dt\":0.1,\"display\":[540,960]}\n",
                ":2: /display"},
        BadTape{"FutureVersion", "{\"format\":\"hideseek-input\",\"version\":9}\n", ":1: /version"}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole message is compared here: a file that cannot be opened has no line or field to name.
TEST(InputTape, AMissingFileIsOneLine) {
    std::string error;
    EXPECT_FALSE(ReadTape("/nonexistent/tape.jsonl", error));
    EXPECT_EQ(error, "/nonexistent/tape.jsonl: cannot be read");

}

}  // namespace
