/*
 * Decodes sound files with libsndfile and checks their waveforms for clicks. One helper reads a
 * file into a single channel of floats, and the other scores how far its sharpest bend stands out
 * from its surroundings. The test applies that score to whole one-shot sounds, then to a short
 * splice of each loop's end and start, with 8 as the limit for both.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<float> ReadMono(const std::string& relative, int& rate) {
    SF_INFO info{};
    // A failed open returns an empty vector and leaves rate untouched, so callers set it to 0
    // first and their size assertions stop the test.
    SNDFILE* f = sf_open((std::string(HS_TEST_DATA_DIR) + "/" + relative).c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<float> s(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_readf_float(f, s.data(), info.frames);
    sf_close(f);
    rate = info.samplerate;
    std::vector<float> mono(static_cast<size_t>(info.frames));
    // Samples are interleaved, so this stride keeps the first channel rather than mixing them.
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = s[i * static_cast<size_t>(info.channels)];
    return mono;
}

// How far the sharpest bend of the waveform stands out from the bends around it (10 ms either
// side): a smooth tone stays near 1.4, a jump in the wave (a click) stands out by ten or more.
double Spikiness(const std::vector<float>& x, int rate, double* at) {
    std::vector<double> bend(x.size() > 2 ? x.size() - 2 : 0), sum(bend.size() + 1, 0.0);
    for (size_t i = 0; i < bend.size(); ++i) {
        bend[i] = std::fabs(static_cast<double>(x[i + 2]) - 2.0 * x[i + 1] + x[i]);
        // Running sum of squares: sum[b] - sum[a] is the energy of bends a to b-1, so each window
        // costs one subtraction.
        sum[i + 1] = sum[i] + bend[i] * bend[i];
    }
    const size_t w = static_cast<size_t>(rate / 100);
    double worst = 0;
    for (size_t i = 0; i < bend.size(); ++i) {
        size_t a = i > w ? i - w : 0, b = std::min(bend.size(), i + w);
        double rms = std::sqrt((sum[b] - sum[a]) / static_cast<double>(b - a));
        // The floor skips near-silence, where a tiny rms would inflate the ratio.
        if (rms > 1e-4 && bend[i] / rms > worst) {
            // Bend i is centred on sample i + 1, hence the offset in the reported time.
            worst = bend[i] / rms;
            *at = static_cast<double>(i + 1) / rate;
        }
    }
    return worst;
}

// The tonal sounds start and end at rest and change note without a click; each loop's point
// joins its end to its start as smoothly.
TEST(ShippedSounds, NoClicksInTheTonesOrAtTheLoopPoints) {
    for (const char* file : {"assets/sounds/click.wav", "assets/sounds/pop.wav", "assets/sounds/jingle.ogg",
                             "assets/sounds/caught.wav", "assets/sounds/find.wav", "assets/sounds/fail.wav",
                             "assets/sounds/sting.wav", "assets/sounds/tick.wav", "assets/sounds/tap.wav",
                             "assets/sounds/engine.wav", "assets/sounds/step_runner1.wav", "assets/sounds/step_seeker1.wav"}) {
        SCOPED_TRACE(file);
        int rate = 0;
        std::vector<float> s = ReadMono(file, rate);
        ASSERT_GT(s.size(), 100u);
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_LT(std::fabs(s.back()), 0.01f * peak) << "ends on a jump to silence";
        double at = 0;
        EXPECT_LT(Spikiness(s, rate, &at), 8.0) << "a click at " << at << " s";
    }
    for (const char* file : {"assets/sounds/ambience.wav", "assets/sounds/ambience_park.wav", "assets/sounds/ambience_harbour.wav",
                             "assets/sounds/ambience_night.wav", "assets/sounds/ambience_winter.wav", "assets/sounds/music_street.wav",
                             "assets/sounds/music_park.wav", "assets/sounds/music_harbour.wav", "assets/sounds/music_night.wav",
                             "assets/sounds/music_winter.wav"}) {
        SCOPED_TRACE(file);
        int rate = 0;
        std::vector<float> a = ReadMono(file, rate);
        ASSERT_GT(a.size(), static_cast<size_t>(rate));
        // The last 0.1 s followed by the first 0.1 s puts the join at 0.1 s, so at - 0.1 below is
        // negative before the loop point.
        std::vector<float> seam(a.end() - rate / 10, a.end());
        seam.insert(seam.end(), a.begin(), a.begin() + rate / 10);
        double at = 0;
        EXPECT_LT(Spikiness(seam, rate, &at), 8.0) << "a click at " << at - 0.1 << " s from the loop point";
    }
}

} // namespace
