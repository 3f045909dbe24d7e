// Writes the game's shipped sounds into data/assets/sounds/: each one synthesised here and saved
// with libsndfile. Run by hand: sound-gen [output dir]. The output is committed.
#include <sndfile.h>

#include <algorithm>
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

bool Write(const std::string& path, const std::vector<float>& mono, int format, int rate = kRate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    sf_writef_float(f, mono.data(), static_cast<sf_count_t>(mono.size()));
    sf_close(f);
    std::printf("%s: %.2f s\n", path.c_str(), static_cast<double>(mono.size()) / rate);
    return true;
}

std::vector<float> Make(float seconds, const std::function<float(float t, float u)>& f) {
    std::vector<float> s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = f(static_cast<float>(i) / kRate, static_cast<float>(i) / static_cast<float>(s.size()));
    return s;
}

float Tone(float t, float hz) { return std::sin(kTau * hz * t); }

// A note that starts and ends at rest: a short rise, an exponential decay, and a release
// that reaches zero at `length`, so a note never ends or begins on a jump (a click).
float Note(float t, float start, float length, float hz, float decay, float attack = 0.006f, float release = 0.04f) {
    float local = t - start;
    if (local < 0 || local >= length) return 0;
    float env = std::exp(-local * decay) * std::min(1.0f, local / attack) * std::min(1.0f, (length - local) / release);
    return env * (Tone(local, hz) + 0.3f * Tone(local, 2 * hz) + 0.08f * Tone(local, 3 * hz));
}

// Scales the sound so its loudest sample is `peak`.
std::vector<float> Peak(std::vector<float> s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (float& v : s) v *= peak / m;
    return s;
}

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
    // Three rising notes for a win; each rings on under the next and the last fades out.
    ok &= Write(dir + "/jingle.ogg", Peak(Make(1.7f, [](float t, float) {
        return Note(t, 0.0f, 0.6f, 523.25f, 3) + Note(t, 0.3f, 0.6f, 659.25f, 3) + Note(t, 0.6f, 1.1f, 783.99f, 2.5f, 0.006f, 0.3f) +
               0.5f * Note(t, 0.6f, 1.1f, 1046.5f, 3, 0.006f, 0.3f);
    }), 0.7f), ogg);
    // Being caught: a low thud under two falling notes, the second entering while the first
    // dies away.
    ok &= Write(dir + "/caught.wav", Peak(Make(0.9f, [](float t, float) {
        float thud = t < 0.25f ? std::exp(-t * 18) * std::min(1.0f, t / 0.004f) * Tone(t, 70 + 60 * std::exp(-t * 30)) : 0;
        return 0.8f * thud + Note(t, 0.0f, 0.4f, 392.0f, 4, 0.005f, 0.06f) +
               Note(t, 0.35f, 0.55f, 261.63f, 3.5f, 0.01f, 0.2f);
    }), 0.8f), wav);
    // The seeker spots the hiding place: two quick bright rising blips, an alert.
    ok &= Write(dir + "/find.wav", Peak(Make(0.5f, [](float t, float) {
        return Note(t, 0.0f, 0.16f, 880.0f, 8, 0.003f, 0.03f) + Note(t, 0.12f, 0.38f, 1318.5f, 6, 0.003f, 0.15f);
    }), 0.75f), wav);
    // The failure page: three notes sliding down, the last one wavering as it fades.
    ok &= Write(dir + "/fail.wav", Peak(Make(1.5f, [](float t, float) {
        float last = 0, local = t - 0.5f;
        if (local >= 0 && local < 1.0f) {
            // Cycles so far of a tone whose frequency wavers by 1.5 % five and a half times a second.
            const float f0 = 233.08f, depth = 0.015f, rate = 5.5f;
            float cycles = f0 * local + f0 * depth * (1 - std::cos(kTau * rate * local)) / (kTau * rate);
            float env = std::exp(-local * 1.8f) * std::min(1.0f, local / 0.01f) * std::min(1.0f, (1.0f - local) / 0.35f);
            last = env * (std::sin(kTau * cycles) + 0.3f * std::sin(2 * kTau * cycles));
        }
        return Note(t, 0.0f, 0.3f, 311.13f, 3, 0.008f, 0.08f) + Note(t, 0.25f, 0.3f, 277.18f, 3, 0.008f, 0.08f) + last;
    }), 0.7f), wav);
    // A street at rest, long enough that its loop is not heard: a low rumble and a softer hiss,
    // each swelling slowly at its own unrelated pace, and now and then a distant bird. The tail
    // is cross-faded into the start, so the loop point is seamless.
    {
        const float seconds = 24.0f, fade = 2.0f;
        float rumble = 0, hiss = 0, hissLow = 0;
        std::vector<float> s = Make(seconds + fade, [&](float t, float) {
            rumble += 0.01f * (n.Next() - rumble);
            hissLow += 0.25f * (n.Next() - hissLow);
            hiss = n.Next() - hissLow;
            float swellA = 0.75f + 0.25f * std::sin(kTau * t / 7.3f) * std::sin(kTau * t / 11.9f + 1.0f);
            float swellB = 0.7f + 0.3f * std::sin(kTau * t / 5.1f + 2.0f);
            float birds = 0;
            const float chirps[] = {2.1f, 2.35f, 7.8f, 8.0f, 8.2f, 13.4f, 17.9f, 18.1f, 22.6f};
            for (float c : chirps) {
                float local = t - c;
                if (local >= 0 && local < 0.12f)
                    birds += std::sin(local / 0.12f * 3.14159f) * Tone(local, 3200 + 900 * local / 0.12f);
            }
            return 4.0f * rumble * swellA + 0.05f * hiss * swellB + 0.05f * birds;
        });
        const size_t loop = static_cast<size_t>(seconds * kRate), cross = static_cast<size_t>(fade * kRate);
        for (size_t i = 0; i < cross; ++i) {
            float w = static_cast<float>(i) / static_cast<float>(cross);
            s[i] = s[i] * w + s[loop + i] * (1 - w);
        }
        s.resize(loop);
        // Plain samples at half the rate: a long compressed loop took a whole first frame to
        // decode (about 50 ms) when the level starts, and a street's hum and swells need no
        // more than 11 kHz. Neighbours are averaged, which also keeps the loop point seamless.
        std::vector<float> half(s.size() / 2);
        for (size_t i = 0; i < half.size(); ++i) half[i] = 0.5f * (s[2 * i] + s[2 * i + 1]);
        ok &= Write(dir + "/ambience.wav", Peak(half, 0.5f), wav, kRate / 2);
    }
    return ok ? 0 : 1;
}
