#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunApp.h"
#include "support/ScratchData.h"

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
    // The loudest 10 ms of [from, to): a short sound stands out of it as it would to an ear.
    double Loudest(double from, double to) const {
        double most = 0;
        for (double t = from; t + 0.01 <= to; t += 0.005) most = std::max(most, Rms(t, t + 0.01));
        return most;
    }
    float Peak() const {
        float peak = 0;
        for (float s : samples) peak = std::max(peak, std::fabs(s));
        return peak;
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

// The time stamps of every play-by-play line that mentions `what`, with the number after
// "phase of" for hide phase lines.
std::vector<std::pair<double, double>> TimesOf(const std::string& out, const std::string& what) {
    std::vector<std::pair<double, double>> r;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        double t = 0, length = 0;
        if (l.find(what) == std::string::npos || std::sscanf(l.c_str(), "[ %lfs]", &t) != 1) continue;
        if (auto at = l.find("phase of "); at != std::string::npos) length = std::atof(l.c_str() + at + 9);
        r.push_back({t, length});
    }
    return r;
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
    EXPECT_LT(wav.Peak(), 1.0f);  // nothing clips
}

// A right-card run, once as shipped and once with the mixer's music bus silenced (the same
// seed, so the same draws): what the second lacks is what went through the music bus.
class AudioOutRightRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // ctest runs each test of the suite in a process of its own, side by side.
        const std::string own = std::to_string(getpid());
        dir = Scratch("right-run-" + own);
        quiet = hs::test::ScratchDataDir("music-bus-silenced-" + own);
        hs::test::WriteScene(quiet, "Level1", hs::test::ShippedScene("Level1"));
        hs::Json mixer;
        {
            std::ifstream in(fs::path(HS_TEST_DATA_DIR) / "assets/audio/Main Mixer.json");
            in >> mixer;
        }
        for (hs::Json& g : mixer["groups"])
            if (g["name"] == "Music") g["volume"] = -80;
        fs::remove(quiet / "assets/audio/Main Mixer.json");  // a hard link to the shipped one
        std::ofstream(quiet / "assets/audio/Main Mixer.json") << mixer.dump(1);
        auto args = [&](const std::string& data, const fs::path& out) {
            return std::vector<std::string>{"--headless", "--data-dir", data, "--seed", "1", "--level", "Level1",
                                            "--autoplay", "right", "--audio-out", out.string()};
        };
        run = new hs::test::AppResult(RunApp(args(HS_TEST_DATA_DIR, dir / "run.wav")));
        quietRun = new hs::test::AppResult(RunApp(args(quiet.string(), dir / "quiet.wav")));
        wav = new Wav(Read(dir / "run.wav"));
        Wav q = Read(dir / "quiet.wav");
        music = new Wav(*wav);
        for (size_t i = 0; i < std::min(q.samples.size(), music->samples.size()); ++i) music->samples[i] -= q.samples[i];
    }
    static void TearDownTestSuite() {
        fs::remove_all(dir);
        fs::remove_all(quiet);
        delete run;
        delete quietRun;
        delete wav;
        delete music;
    }
    void SetUp() override {
        ASSERT_EQ(run->status, 0) << run->err;
        ASSERT_EQ(quietRun->status, 0) << quietRun->err;
        ASSERT_EQ(run->out, quietRun->out) << "the two runs must play alike";
        ASSERT_EQ(wav->rate, 48000);
    }
    static constexpr double kFrame = 1.0 / 60;
    static inline hs::test::AppResult *run = nullptr, *quietRun = nullptr;
    static inline Wav *wav = nullptr, *music = nullptr;
    static inline fs::path dir, quiet;
};

// A sound stands out within 0.3 s of each moment: the sting as the seeker walks past the
// disguise, and a tick as each of the hide phase's last three seconds begins.
TEST_F(AudioOutRightRun, StingAtEachWalkPast_TickAtEachOfTheLastThreeSeconds) {
    std::vector<double> moments;
    for (auto [t, _] : TimesOf(run->out, "the seeker walks past")) moments.push_back(t);
    EXPECT_EQ(moments.size(), 3u) << run->out;
    auto stops = TimesOf(run->out, "the runner stops");
    ASSERT_EQ(stops.size(), 3u) << run->out;
    for (auto [t, length] : stops) {
        ASSERT_GE(length, 3.0);
        // The phase's clock starts with the frame that opens it, a frame before its time stamp.
        for (int left : {3, 2, 1}) moments.push_back(t - kFrame + length - left);
    }
    for (double t : moments) {
        double heard = wav->Loudest(t - kFrame, t + 0.3), before = wav->Rms(t - kFrame - 0.3, t - kFrame);
        EXPECT_GT(heard, 3 * before) << "at " << t << " s: " << heard << " against " << before << " just before";
    }
    EXPECT_LT(wav->Peak(), 1.0f) << "steps, music, ambience, the engine and the jingle together clip";
}

// The music goes through its own bus from the level's first moments on, and that bus is
// brought down while the runner hides and up again after.
TEST_F(AudioOutRightRun, MusicOnItsBusFromTheStart_QuieterUnderTheHidePhase) {
    auto stops = TimesOf(run->out, "the runner stops");
    ASSERT_FALSE(stops.empty()) << run->out;
    auto [stop, length] = stops.front();
    for (double t = 0; t + 0.5 <= stop; t += 0.5) EXPECT_GT(music->Rms(t, t + 0.5), 0.003) << "at " << t << " s";
    double before = music->Rms(stop - 4, stop - 0.2), under = music->Rms(stop + 0.6, stop + length - 0.3),
           after = music->Rms(stop + length + 1, stop + length + 4);
    EXPECT_LT(under, 0.5 * before) << under << " under the hide phase against " << before << " before it";
    EXPECT_GT(after, 0.7 * before) << after << " after the hide phase against " << before << " before it";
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

// The campaign's run writes its mix too: every frame, across the levels' loads.
TEST(AudioOutCampaign, FileHoldsEveryFrameOfTheCampaignsRun) {
    fs::path out = Scratch("campaign-audio") / "campaign.wav";
    auto r = RunApp(Headless({"--campaign", "--frames", "120", "--audio-out", out.string()}));
    EXPECT_EQ(r.status, 1) << r.err;  // 120 frames escape no level
    Wav wav = Read(out);
    EXPECT_EQ(wav.samples.size() / 2, 120u * 800) << r.err;
    EXPECT_GT(wav.Rms(0.5, 2.0), 0.005) << "the first level's music and ambience";
}

TEST(AudioOutFailure, UnwritablePath_ExitsOneWithOneLineAndLeavesNoFile) {
    fs::path dir = Scratch("unwritable");
    fs::path target = dir / "missing-folder" / "run.wav";
    for (auto args : {Headless({"--autoplay", "wrong", "--frames", "30", "--audio-out", target.string()}),
                      Headless({"--frames", "30", "--screenshot", (dir / "s.png").string(), "--audio-out", target.string()}),
                      Headless({"--campaign", "--frames", "30", "--audio-out", target.string()})}) {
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
