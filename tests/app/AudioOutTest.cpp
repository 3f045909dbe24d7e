#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunApp.h"

namespace {

namespace fs = std::filesystem;
using hs::test::RunApp;

struct Wav {
    int rate = 0;
    std::vector<float> samples;  // stereo, interleaved
    // RMS over both channels of [from, to) seconds.
    double Rms(double from, double to) const {
        size_t a = static_cast<size_t>(std::max(0.0, from) * rate) * 2, b = static_cast<size_t>(to * rate) * 2;
        b = std::min(b, samples.size());
        double sum = 0;
        for (size_t i = a; i < b; ++i) sum += static_cast<double>(samples[i]) * samples[i];
        return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0;
    }
};

Wav Read(const fs::path& path) {
    Wav w;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f || info.channels != 2) return w;
    w.rate = info.samplerate;
    w.samples.resize(static_cast<size_t>(info.frames) * 2);
    sf_readf_float(f, w.samples.data(), info.frames);
    sf_close(f);
    return w;
}

// The time stamp of the play-by-play's first line that mentions `what`, or -1.
double TimeOf(const std::string& out, const std::string& what) {
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        double t = 0;
        if (l.find(what) != std::string::npos && std::sscanf(l.c_str(), "[ %lfs]", &t) == 1) return t;
    }
    return -1;
}

fs::path Scratch(const std::string& name) {
    fs::path dir = fs::path(HS_TEST_BINARY_DIR) / "audio-out" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::vector<std::string> Headless(std::vector<std::string> more) {
    std::vector<std::string> args{"--headless", "--data-dir", HS_TEST_DATA_DIR, "--seed", "1"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Each test runs the level in a folder of its own, since ctest may run them side by side.
class AudioOut : public ::testing::Test {
protected:
    void SetUp() override {
        dir = Scratch(::testing::UnitTest::GetInstance()->current_test_info()->name());
        run = RunApp(Headless({"--autoplay", "wrong", "--audio-out", (dir / "run.wav").string()}));
        wav = Read(dir / "run.wav");
    }
    fs::path dir;
    hs::test::AppResult run;
    Wav wav;
};

// Each moment of a wrong-card run is heard within 0.3 s of it, well above the ambience: the
// tap, the seeker finding the spot, the catch. A frame's sound starts at the time the frame
// begins, one frame before the time stamp of what happened in it.
TEST_F(AudioOut, WrongCardRun_SoundWithinAFewTenthsOfTheTapTheFindAndTheCatch) {
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(wav.rate, 48000);
    const double frame = 1.0 / 60, ambience = wav.Rms(2.0, 5.0);
    ASSERT_GT(ambience, 0.0);
    for (const char* moment : {"tapped card", "finds the hiding spot", "catches the runner"}) {
        SCOPED_TRACE(moment);
        double t = TimeOf(run.out, moment);
        ASSERT_GT(t, 0) << run.out;
        double heard = wav.Rms(t - frame, t + 0.3), before = wav.Rms(t - frame - 0.3, t - frame);
        EXPECT_GT(heard, 4 * ambience) << "at " << t << " s: " << heard << " against the ambience's " << ambience;
        EXPECT_GT(heard, 2 * before) << "at " << t << " s: " << heard << " against " << before << " just before";
    }
    // Nothing clips.
    float peak = 0;
    for (float s : wav.samples) peak = std::max(peak, std::fabs(s));
    EXPECT_LT(peak, 1.0f);
}

// The ambience is heard from the level's start, before anything happens, and keeps on.
TEST_F(AudioOut, AmbiencePlaysFromTheStartOfTheLevel) {
    ASSERT_EQ(run.status, 0) << run.err;
    double stop = TimeOf(run.out, "the runner stops");
    ASSERT_GT(stop, 3.0) << run.out;
    for (double t = 0.5; t + 0.5 <= stop; t += 0.5) EXPECT_GT(wav.Rms(t, t + 0.5), 0.005) << "at " << t << " s";
}

TEST_F(AudioOut, FileHoldsEveryFrameOfTheRun) {
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream in(run.out.substr(run.out.find("result: ")));
    std::string word, outcome;
    long frames = 0;
    in >> word >> outcome >> word >> frames;
    ASSERT_GT(frames, 0) << run.out;
    EXPECT_EQ(wav.samples.size() / 2, static_cast<size_t>(frames) * 800);  // 48 kHz at 60 frames a second
}

TEST(AudioOutFailure, UnwritablePath_ExitsOneWithOneLineAndLeavesNoFile) {
    fs::path dir = Scratch("unwritable");
    fs::path target = dir / "missing-folder" / "run.wav";
    for (auto args : {Headless({"--autoplay", "wrong", "--frames", "30", "--audio-out", target.string()}),
                      Headless({"--frames", "30", "--screenshot", (dir / "s.png").string(), "--audio-out", target.string()})}) {
        auto r = RunApp(args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("--audio-out " + target.string()), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "missing-folder"));
}

// The mix and the recorded input go where links lead, as every file the game writes.
TEST(AudioOutThroughALink, TheLinksStay_AndTheirFilesHoldTheMixAndTheTape) {
    fs::path dir = Scratch("through-a-link");
    fs::create_directories(dir / "kept");
    fs::create_symlink("kept/run.wav", dir / "run.wav");
    fs::create_symlink(dir / "kept" / "run.jsonl", dir / "run.jsonl");
    auto r = RunApp(Headless({"--autoplay", "right", "--frames", "30", "--audio-out", (dir / "run.wav").string(), "--record",
                              (dir / "run.jsonl").string()}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir / "run.wav") && fs::is_symlink(dir / "run.jsonl"));
    EXPECT_EQ(Read(dir / "kept" / "run.wav").samples.size() / 2, 30u * 800);
    EXPECT_GT(fs::file_size(dir / "kept" / "run.jsonl"), 0u);
}

} // namespace
