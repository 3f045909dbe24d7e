// Writes the game's shipped sounds into data/assets/sounds/: each one synthesised here and saved
// with libsndfile. Run by hand: sound-gen [output dir]. The output is committed.
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr float kTau = 6.28318530718f;

// Deterministic noise, so regenerating gives the same files.
struct Noise {
    uint32_t s = 0x9e3779b9u;
    float Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

bool Write(const std::string& path, const std::vector<float>& mono, int format) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    sf_writef_float(f, mono.data(), static_cast<sf_count_t>(mono.size()));
    sf_close(f);
    std::printf("%s: %.2f s\n", path.c_str(), static_cast<double>(mono.size()) / kRate);
    return true;
}

std::vector<float> Make(float seconds, const std::function<float(float t, float u)>& f) {
    std::vector<float> s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = f(static_cast<float>(i) / kRate, static_cast<float>(i) / static_cast<float>(s.size()));
    return s;
}

float Tone(float t, float hz) { return std::sin(kTau * hz * t); }

} // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "data/assets/sounds";
    const int wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16, ogg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    Noise n;
    bool ok = true;
    // A short bright tap for buttons.
    ok &= Write(dir + "/click.wav", Make(0.06f, [](float t, float) {
        return 0.6f * std::exp(-t * 90) * (Tone(t, 1800) + 0.4f * Tone(t, 3100));
    }), wav);
    // A rising pop for cards and pop tips.
    ok &= Write(dir + "/pop.wav", Make(0.15f, [](float t, float u) {
        return 0.5f * std::sin(u * 3.14159f) * Tone(t, 420 + 900 * u);
    }), wav);
    // Noise swept through a one-pole filter whose cut-off rises and falls: a whoosh.
    float lp = 0;
    ok &= Write(dir + "/whoosh.wav", Make(0.45f, [&](float, float u) {
        float a = 0.02f + 0.25f * std::sin(u * 3.14159f);
        lp += a * (n.Next() - lp);
        return 1.6f * std::sin(u * 3.14159f) * lp;
    }), wav);
    // Three rising notes for a win.
    ok &= Write(dir + "/jingle.ogg", Make(1.2f, [](float t, float) {
        const float notes[] = {523.25f, 659.25f, 783.99f};
        int k = static_cast<int>(t / 0.3f);
        float local = t - static_cast<float>(k < 3 ? k : 2) * 0.3f;
        float hz = notes[k < 3 ? k : 2];
        return 0.45f * std::exp(-local * 3) * (Tone(t, hz) + 0.3f * Tone(t, 2 * hz));
    }), ogg);
    // Two falling notes for being caught.
    ok &= Write(dir + "/caught.wav", Make(0.8f, [](float t, float) {
        float hz = t < 0.35f ? 392.0f : 261.63f;
        float local = t < 0.35f ? t : t - 0.35f;
        return 0.45f * std::exp(-local * 4) * (Tone(t, hz) + 0.5f * Tone(t, hz * 1.5f));
    }), wav);
    // Soft filtered noise at a steady level, for a looping street ambience.
    float lp2 = 0;
    ok &= Write(dir + "/ambience.ogg", Make(3.0f, [&](float t, float) {
        lp2 += 0.03f * (n.Next() - lp2);
        return 0.6f * lp2 * (0.8f + 0.2f * Tone(t, 1.0f / 3.0f));
    }), ogg);
    return ok ? 0 : 1;
}
