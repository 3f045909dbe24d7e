// The web build's sound reader (WAV and Ogg Vorbis without libsndfile) against the desktop's
// libsndfile on every sound the game ships, and on files that are not sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/SoundFile.h"

namespace hs {
namespace {

namespace fs = std::filesystem;

// Both readers decode the same file to 16-bit samples, so format, length and content can be
// compared directly.
TEST(SoundFileTest, WebReader_AgreesWithLibsndfileOnEveryShippedSound) {
    int files = 0;
    for (const auto& e : fs::directory_iterator(fs::path(HS_TEST_DATA_DIR) / "assets/sounds")) {
        const std::string path = e.path().string();
        SCOPED_TRACE(path);
        SoundInfo want, got;
        std::string error;
        ASSERT_TRUE(ReadSoundInfo(path, want, error)) << error;
        ASSERT_TRUE(ReadWavOrVorbisInfo(path, got, error)) << error;
        EXPECT_EQ(got.channels, want.channels);
        EXPECT_EQ(got.frequency, want.frequency);
        EXPECT_EQ(got.frames, want.frames);

        std::vector<int16_t> a, b;
        ASSERT_TRUE(ReadSoundSamples(path, want, a));
        ASSERT_TRUE(ReadWavOrVorbisSamples(path, got, b));
        // Must stop here on a mismatch, because the loop below indexes b by the size of a.
        ASSERT_EQ(b.size(), a.size());
        EXPECT_EQ(got.frames, want.frames);
        // PCM is copied as it is; two Vorbis decoders round differently by a step or two.
        const bool vorbis = e.path().extension() == ".ogg";
        // PCM is judged by its largest difference, which must be zero; Vorbis by the mean
        // difference, which must stay below 2 steps of the 16-bit scale.
        double worst = 0, sum = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            double d = std::abs(double(a[i]) - double(b[i]));
            worst = std::max(worst, d);
            sum += d;
        }
        if (vorbis) EXPECT_LT(sum / double(a.size()), 2.0);
        else EXPECT_EQ(worst, 0);
        ++files;
    }
    // Without a minimum count an empty sounds folder would pass, as the loop would check nothing.
    EXPECT_GE(files, 6);
}

TEST(SoundFileTest, WebReader_RefusesWhatIsNotASoundWithAReason) {
    const fs::path dir = fs::path(HS_TEST_BINARY_DIR) / "sound-file-test";
    fs::create_directories(dir);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The binary entries give their length explicitly, since a plain C string would end at its
    // first zero byte.
    const Case cases[] = {
        {"text.wav", "not a sound at all"},
        {"empty.ogg", ""},
        {"fake.ogg", std::string("OggS") + std::string(60, '\0')},
        {"float.wav", std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x03\0\x01\0\x44\xac\0\0\x10\xb1\x02\0\x04\0\x20\0", 36)},
        {"nodata.wav", std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0", 36)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = dir / c.name;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the reader opens the file.
        std::ofstream(p, std::ios::binary) << c.bytes;
        SoundInfo info;
        std::string error;
        EXPECT_FALSE(ReadWavOrVorbisInfo(p.string(), info, error));
        EXPECT_FALSE(error.empty());
        // The sample reader is called even though the header was refused: it has to reject the
        // file by itself, not rely on the caller having stopped.
        std::vector<int16_t> samples;
        EXPECT_FALSE(ReadWavOrVorbisSamples(p.string(), info, samples));
    }
    SoundInfo info;
    std::string error;
    EXPECT_FALSE(ReadWavOrVorbisInfo((dir / "missing.wav").string(), info, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

} // namespace
} // namespace hs
