#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixCapture.h"
#include "engine/audio/SoundSource.h"
#include "support/TestWorld.h"

namespace hs {
namespace {

namespace fs = std::filesystem;

// Gives the running test an emptied folder of its own, so files from an earlier run cannot sway
// the directory checks. It takes the name from the current test, so call it only inside a test
// body.
fs::path Scratch() {
    fs::path dir = fs::path(HS_TEST_BINARY_DIR) / "mix-capture" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Samples come back interleaved, left and right in turn. An empty vector means the file did not
// open, which leaves rate untouched, or is not stereo.
std::vector<float> ReadStereo(const fs::path& path, int& rate) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<float> s(static_cast<size_t>(info.frames) * 2);
    sf_readf_float(f, s.data(), info.frames);
    sf_close(f);
    rate = info.samplerate;
    return info.channels == 2 ? s : std::vector<float>{};
}

// Frames of uneven length: the sound started in a frame begins in the file exactly at the game
// time that frame begins at, and the file is as long as the frames' summed time.
TEST(MixCapture, SoundStartsAtItsFramesGameTime_FileHoldsEverySampleOfTheRun) {
    fs::path dir = Scratch();
    const float deltas[] = {0.016f, 0.017f, 0.033f, 0.0161f, 0.05f, 0.02f, 0.1f};
    const int startFrame = 4;  // counted from 0
    MixCapture capture;
    std::string error;
    {
        test::TestWorld w;
        // One second at a constant non-zero level: the first non-zero sample in the file marks the
        // start, and the clip outlasts the run.
        std::vector<int16_t> tone(48000, 8000);
        auto& s = w.Create("S").AddComponent<SoundSource>();
        s.clip = AssetRef<AudioClip>(AudioClip::FromSamples("steady", tone, 1, 48000));
        ASSERT_TRUE(capture.Open((dir / "run.wav").string(), AudioSystem::kFrequency, error)) << error;
        w->System<AudioSystem>().SetCapture(&capture);
        for (int i = 0; i < 7; ++i) {
            if (i == startFrame) s.Play();
            w.Step(deltas[i]);
        }
        // The capture outlives the world, so it is detached before the world goes.
        w->System<AudioSystem>().SetCapture(nullptr);
    }
    EXPECT_FALSE(fs::exists(dir / "run.wav"));  // nothing under the name until it is whole
    ASSERT_TRUE(capture.Finish(error)) << error;

    int rate = 0;
    std::vector<float> s = ReadStereo(dir / "run.wav", rate);
    EXPECT_EQ(rate, AudioSystem::kFrequency);
    double before = 0, total = 0;
    for (int i = 0; i < 7; ++i) {
        if (i < startFrame) before += static_cast<double>(deltas[i]);
        total += static_cast<double>(deltas[i]);
    }
    // Seconds are summed first and rounded down once; rounding each frame would lose fractions.
    // The sound starts after 0.0821 s, which at 48000 per second would be sample 3940.
    ASSERT_EQ(s.size() / 2, static_cast<size_t>(std::floor(total * AudioSystem::kFrequency)));
    size_t first = 0;
    while (first < s.size() / 2 && s[first * 2] == 0.0f) ++first;
    EXPECT_EQ(first, static_cast<size_t>(std::floor(before * AudioSystem::kFrequency)));
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "run.wav");
}

TEST(MixCapture, UnwritableOrAbandoned_LeavesNothingBehind) {
    fs::path dir = Scratch();
    std::string error;
    MixCapture missing;
    EXPECT_FALSE(missing.Open((dir / "no-such-folder" / "run.wav").string(), 48000, error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;

    // A file already there keeps its content when a capture of that name is abandoned.
    { std::ofstream(dir / "kept.wav") << "earlier"; }
    {
        // Leaving this scope without Finish makes the destructor discard the capture before the
        // folder is listed.
        MixCapture abandoned;
        ASSERT_TRUE(abandoned.Open((dir / "kept.wav").string(), 48000, error)) << error;
        std::vector<float> silence(960);
        abandoned.Write(silence.data(), 480);
    }
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"kept.wav"});
    std::ifstream kept(dir / "kept.wav");
    std::string content;
    kept >> content;
    EXPECT_EQ(content, "earlier");
}

// The header is compared byte by byte, not read back through a sound library that would forgive
// a wrong size: the RIFF and data sizes, the float format chunk and the frame count of an
// exact number of frames, and nothing after the samples.
TEST(MixCapture, HeaderBytes_AreExactlyTheFloatWaveHeaderOfTheFramesWritten) {
    fs::path dir = Scratch();
    constexpr uint32_t kFrames = 1234, kRate = 48000;
    MixCapture capture;
    std::string error;
    ASSERT_TRUE(capture.Open((dir / "run.wav").string(), static_cast<int>(kRate), error)) << error;
    std::vector<float> samples(2 * 1000, 0.25f);
    capture.Write(samples.data(), 1000);
    capture.Write(samples.data(), kFrames - 1000);
    ASSERT_TRUE(capture.Finish(error)) << error;

    std::vector<uint8_t> want;
    auto tag = [&](const char* t) { want.insert(want.end(), t, t + 4); };
    auto u16 = [&](uint32_t v) {
        for (int i = 0; i < 2; ++i) want.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) want.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const uint32_t dataBytes = kFrames * 2 * 4;
    tag("RIFF"), u32(58 - 8 + dataBytes), tag("WAVE");
    tag("fmt "), u32(18), u16(3), u16(2), u32(kRate), u32(kRate * 8), u16(8), u16(32), u16(0);
    tag("fact"), u32(4), u32(kFrames);
    tag("data"), u32(dataBytes);

    std::ifstream in(dir / "run.wav", std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), want.size() + dataBytes);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(want.size())), want);
    float first = 0;
    std::memcpy(&first, file.data() + want.size(), sizeof first);
    EXPECT_EQ(first, 0.25f);  // the samples start right after the header
}

} // namespace
} // namespace hs
