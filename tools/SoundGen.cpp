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


float Midi(float note) { return 440.0f * std::pow(2.0f, (note - 69) / 12); }

// 0 at the start and end of a sound of `length`, rising over `attack` and falling over
// `release`, so a note never starts or stops on a jump.
float Edges(float t, float length, float attack, float release) {
    if (t < 0 || t >= length) return 0;
    return std::min(1.0f, t / attack) * std::min(1.0f, (length - t) / release);
}

// A loop rendered on a circle: whatever rings on past the loop's end comes in again at its
// start, so the loop point is seamless by construction, whatever the notes.
struct Loop {
    int rate;
    std::vector<float> s;
    Loop(float seconds, int r) : rate(r), s(static_cast<size_t>(seconds * static_cast<float>(r))) {}
    void Add(float start, float length, const std::function<float(float)>& f) {
        const size_t a = static_cast<size_t>(std::lround(start * static_cast<float>(rate)));
        const size_t n = static_cast<size_t>(length * static_cast<float>(rate));
        for (size_t i = 0; i < n; ++i) s[(a + i) % s.size()] += f(static_cast<float>(i) / static_cast<float>(rate));
    }
};

// The instruments of the music loops: each a note of `hz` and `length` seconds at local time t.
float Pluck(float t, float hz, float length) {
    return Edges(t, length, 0.004f, 0.03f) *
           (std::exp(-t * 5) * Tone(t, hz) + 0.45f * std::exp(-t * 9) * Tone(t, 2 * hz) + 0.2f * std::exp(-t * 14) * Tone(t, 3 * hz));
}
float Mallet(float t, float hz, float length) {
    return Edges(t, length, 0.003f, 0.05f) * (std::exp(-t * 6) * Tone(t, hz) + 0.22f * std::exp(-t * 28) * Tone(t, 3.93f * hz));
}
float Bell(float t, float hz, float length) {
    return Edges(t, length, 0.002f, 0.1f) * (std::exp(-t * 2.5f) * Tone(t, hz) + 0.35f * std::exp(-t * 5) * Tone(t, 2.76f * hz) +
                                            0.15f * std::exp(-t * 9) * Tone(t, 5.4f * hz));
}
float Bass(float t, float hz, float length) {
    return Edges(t, length, 0.01f, 0.06f) * std::exp(-t * 2.5f) * (Tone(t, hz) + 0.35f * Tone(t, 2 * hz) + 0.1f * Tone(t, 3 * hz));
}
// A sustained note: a slow swell, a slight vibrato and two voices a hair apart.
float Pad(float t, float hz, float length) {
    float vib = 1 + 0.003f * std::sin(kTau * 4.5f * t);
    return Edges(t, length, 0.35f, 0.5f) * 0.5f * (Tone(t, hz * vib) + Tone(t, hz * 1.004f) + 0.25f * Tone(t, 2 * hz * 0.998f));
}
float Flute(float t, float hz, float length) {
    float vib = 1 + 0.006f * std::sin(kTau * 5.2f * t) * std::min(1.0f, t / 0.3f);
    return Edges(t, length, 0.05f, 0.08f) * (Tone(t, hz * vib) + 0.12f * Tone(t, 2 * hz * vib));
}
// Two reeds a little apart, rich in harmonics: the squeeze box of the quay.
float Reed(float t, float hz, float length) {
    float v = 0;
    for (int k = 1; k <= 6; ++k) v += (Tone(t, k * hz) + Tone(t, k * hz * 1.006f)) / static_cast<float>(k * k);
    return Edges(t, length, 0.02f, 0.06f) * 0.5f * v;
}
float Kick(float t) {
    // Phase of a sine falling from 120 Hz to 45 Hz.
    float phase = 45 * t + 75 * (1 - std::exp(-t * 25)) / 25;
    return Edges(t, 0.3f, 0.002f, 0.05f) * std::exp(-t * 14) * std::sin(kTau * phase);
}
// Noise through a first-difference (bright) with a quick decay: hats, shakers, snaps.
struct Hiss {
    Noise n;
    float last = 0;
    float operator()(float t, float decay, float length) {
        float v = n.Next(), d = v - last;
        last = v;
        return Edges(t, length, 0.001f, 0.01f) * std::exp(-t * decay) * d;
    }
};

// Chords as the midi notes of their root and whether they are minor.
struct Chord {
    float root;
    bool minor;
    float Tone(int i) const {  // chord tones upwards from the root: 0, 1, 2, then an octave up
        static const float major[] = {0, 4, 7}, minorT[] = {0, 3, 7};
        int oct = i >= 0 ? i / 3 : (i - 2) / 3, k = i - 3 * oct;
        return root + 12.0f * static_cast<float>(oct) + (minor ? minorT[k] : major[k]);
    }
};

// One bar of melody: beat, chord tone, beats long.
struct MelodyNote {
    float beat;
    int tone;
    float beats;
};

struct Song {
    float bpm;
    int beatsPerBar;
    std::vector<Chord> chords;  // one a bar
    std::vector<std::vector<MelodyNote>> melody;  // bar patterns, used in turn
    std::function<float(float, float, float)> lead, comp;
    int leadOctave = 1;  // chord tones above the root's octave
    bool kick = true, hats = true, snaps = false, bells = false, waltz = false, pad = false;
};

std::vector<float> Render(const Song& song, int rate) {
    const float beat = 60.0f / song.bpm;
    const int bars = static_cast<int>(song.chords.size());
    Loop loop(static_cast<float>(bars * song.beatsPerBar) * beat, rate);
    Hiss hiss;
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = song.chords[static_cast<size_t>(bar)];
        const float at = static_cast<float>(bar * song.beatsPerBar) * beat;
        const float bassHz = Midi(c.root - 24);
        if (song.waltz) {
            // Oom-pah-pah: the root, then the chord twice.
            loop.Add(at, beat * 0.9f, [&](float t) { return 0.9f * Bass(t, bassHz, beat * 0.9f); });
            for (int b = 1; b < 3; ++b)
                for (int i = 0; i < 3; ++i) {
                    float hz = Midi(c.Tone(i) - 12);
                    loop.Add(at + static_cast<float>(b) * beat, beat * 0.45f, [&](float t) { return 0.16f * song.comp(t, hz, beat * 0.45f); });
                }
        } else {
            // The root on the first and third beats, the fifth leading back in on the last off-beat.
            for (int b = 0; b < song.beatsPerBar; b += 2)
                loop.Add(at + static_cast<float>(b) * beat, beat * 1.6f, [&](float t) { return 0.9f * Bass(t, bassHz, beat * 1.6f); });
            float fifth = Midi(c.Tone(2) - 24);
            loop.Add(at + (static_cast<float>(song.beatsPerBar) - 0.5f) * beat, beat * 0.45f, [&](float t) { return 0.6f * Bass(t, fifth, beat * 0.45f); });
            // Chord tones on the off-beats: the bounce under the tune.
            for (int b = 0; b < song.beatsPerBar; ++b)
                for (int i = 0; i < 3; ++i) {
                    float hz = Midi(c.Tone(i));
                    loop.Add(at + (static_cast<float>(b) + 0.5f) * beat, beat * 0.4f, [&](float t) { return 0.12f * song.comp(t, hz, beat * 0.4f); });
                }
        }
        if (song.pad)
            for (int i = 0; i < 3; ++i) {
                float hz = Midi(c.Tone(i));
                float len = static_cast<float>(song.beatsPerBar) * beat + 0.4f;
                loop.Add(at, len, [&](float t) { return 0.07f * Pad(t, hz, len); });
            }
        if (song.bells)
            for (int e = 0; e < 2 * song.beatsPerBar; ++e) {
                float hz = Midi(c.Tone(3 + (e % 4 == 3 ? 1 : e % 4)));
                loop.Add(at + static_cast<float>(e) * beat * 0.5f, 0.9f, [&](float t) { return 0.1f * Bell(t, hz, 0.9f); });
            }
        const auto& pattern = song.melody[static_cast<size_t>(bar) % song.melody.size()];
        for (const MelodyNote& m : pattern) {
            float hz = Midi(c.Tone(m.tone + 3 * song.leadOctave));
            float len = m.beats * beat;
            loop.Add(at + m.beat * beat, len, [&](float t) { return 0.32f * song.lead(t, hz, len); });
        }
        for (int b = 0; b < song.beatsPerBar; ++b) {
            const float bt = at + static_cast<float>(b) * beat;
            if (song.kick && (song.waltz ? b == 0 : b % 2 == 0)) loop.Add(bt, 0.3f, [](float t) { return 0.55f * Kick(t); });
            if (song.hats)
                for (int h = 0; h < 2; ++h)
                    loop.Add(bt + static_cast<float>(h) * beat * 0.5f, 0.06f, [&](float t) { return (h ? 0.05f : 0.08f) * hiss(t, 70, 0.06f); });
            if (song.snaps && b % 2 == 1) loop.Add(bt, 0.09f, [&](float t) { return 0.22f * hiss(t, 45, 0.09f); });
        }
    }
    return loop.s;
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

    // The moments of a stage and the characters' feet, each from its own noise, so the sounds
    // above stay as they were.
    const int half = kRate / 2;
    // The seeker walks past the disguise: three quick bells rising and a soft shimmer over them.
    ok &= Write(dir + "/sting.wav", Peak(Make(0.9f, [](float t, float) {
        float v = 0;
        const float notes[] = {79, 84, 88, 91};
        for (int i = 0; i < 4; ++i) v += Bell(t - 0.075f * static_cast<float>(i), Midi(notes[i]), 0.9f - 0.075f * static_cast<float>(i)) * (i == 3 ? 1.2f : 0.8f);
        return v * Edges(t, 0.9f, 0.002f, 0.25f);
    }), 0.7f), wav);
    // The last seconds of the hide phase: a dry wooden tick.
    ok &= Write(dir + "/tick.wav", Peak(Make(0.12f, [](float t, float) {
        return Edges(t, 0.12f, 0.0008f, 0.03f) * (std::exp(-t * 55) * Tone(t, 1250) + 0.5f * std::exp(-t * 90) * Tone(t, 2930) +
                                                0.3f * std::exp(-t * 30) * Tone(t, 610));
    }), 0.8f), wav);
    // A disguise taken: a round, soft bloop gliding up, with two small bells behind it.
    ok &= Write(dir + "/tap.wav", Peak(Make(0.4f, [](float t, float) {
        float phase = 520 * t + 380 * (1 - std::exp(-t * 30)) / 30;  // 520 Hz gliding up to 900 Hz
        float bloop = Edges(t, 0.4f, 0.003f, 0.1f) * std::exp(-t * 13) * (std::sin(kTau * phase) + 0.15f * std::sin(2 * kTau * phase));
        return bloop + 0.18f * Bell(t - 0.05f, Midi(91), 0.35f) + 0.12f * Bell(t - 0.1f, Midi(96), 0.3f);
    }), 0.6f), wav);
    // Footsteps: a soft sole on the road for the runner, heavier boots for the seeker, four of
    // each a little apart in colour and weight so a run of steps never repeats one sound.
    for (int who = 0; who < 2; ++who)
        for (int k = 0; k < 4; ++k) {
            Noise steps;
            steps.s = 0x51ed270bu + static_cast<uint32_t>(who * 16 + k) * 0x9e3779b9u;
            const float centre = (who ? 520.0f : 950.0f) * (1 + 0.12f * static_cast<float>(k - 1.5f) / 1.5f);
            const float length = who ? 0.17f : 0.12f, decay = who ? 32.0f : 45.0f, thump = who ? 0.9f : 0.45f;
            // A two-pole resonator at `centre`: the scuff's colour.
            const float r = 0.93f, w = kTau * centre / static_cast<float>(kRate);
            float y1 = 0, y2 = 0;
            auto step = Make(length, [&](float t, float) {
                float y = steps.Next() + 2 * r * std::cos(w) * y1 - r * r * y2;
                y2 = y1;
                y1 = y;
                float body = thump * std::exp(-t * 40) * Tone(t, (who ? 70.0f : 95.0f) + 10.0f * static_cast<float>(k));
                return Edges(t, length, 0.002f, 0.03f) * (0.06f * std::exp(-t * decay) * y + body);
            });
            ok &= Write(dir + "/step_" + (who ? "seeker" : "runner") + std::to_string(k + 1) + ".wav", Peak(step, 0.8f), wav);
        }
    // The getaway car: an engine ticking over, revving as it pulls away, changing gear, then
    // pulling on. Its firing rate drives a stack of harmonics and a throaty rumble.
    {
        Noise engine;
        engine.s = 0x2545f491u;
        float phase = 0, lp = 0;
        const float length = 3.6f;
        ok &= Write(dir + "/engine.wav", Peak(Make(length, [&](float t, float) {
            float rpm = t < 0.4f ? 0 : t < 1.6f ? (t - 0.4f) / 1.2f : t < 1.9f ? 1 - 0.45f * (t - 1.6f) / 0.3f : 0.55f + 0.35f * std::min(1.0f, (t - 1.9f) / 1.2f);
            float firing = 26 + 34 * rpm;
            phase += firing / kRate;
            float v = 0;
            for (int k = 1; k <= 10; ++k) v += std::sin(kTau * phase * static_cast<float>(k)) / static_cast<float>(k) * (k % 2 ? 1.0f : 0.6f);
            lp += 0.08f * (engine.Next() - lp);
            float pulse = 0.5f + 0.5f * std::sin(kTau * phase);
            return Edges(t, length, 0.05f, 1.3f) * (0.8f + 0.2f * rpm) * (0.6f * v + 2.5f * lp * pulse);
        }), 0.7f), wav);
    }
    // A music loop for each setting, sampled at half rate. Notes are laid on a circle, so the
    // loop point is seamless.
    {
        auto at = [](std::initializer_list<std::pair<float, bool>> l) {
            std::vector<Chord> c;
            for (auto [root, minor] : l) c.push_back({root, minor});
            return c;
        };
        std::vector<std::pair<std::string, Song>> songs;
        Song street{112, 4, at({{60, 0}, {67, 0}, {69, 1}, {65, 0}, {60, 0}, {67, 0}, {65, 0}, {67, 0}}),
                    {{{0, 2, 1}, {1.5f, 1, 0.5f}, {2, 0, 1}, {3, 1, 1}}, {{0, 0, 1.5f}, {1.5f, 1, 0.5f}, {2, 2, 1.5f}, {3.5f, 3, 0.5f}},
                     {{0, 3, 1}, {1, 2, 1}, {2, 1, 0.5f}, {2.5f, 2, 0.5f}, {3, 0, 1}}, {{0, 1, 2}, {2.5f, 0, 0.5f}, {3, -1, 1}}},
                    Mallet, Pluck};
        songs.push_back({"street", street});
        Song park{100, 4, at({{65, 0}, {60, 0}, {62, 1}, {70, 0}, {65, 0}, {60, 0}, {70, 0}, {60, 0}}),
                  {{{0, 2, 2}, {2, 1, 1}, {3, 0, 1}}, {{0, 1, 3}, {3, 2, 1}}, {{0, 3, 1.5f}, {1.5f, 2, 0.5f}, {2, 1, 2}}, {{0, 0, 4}}},
                  Flute, Pluck};
        park.kick = false;
        songs.push_back({"park", park});
        Song harbour{138, 3, at({{67, 0}, {67, 0}, {60, 0}, {60, 0}, {62, 0}, {62, 0}, {67, 0}, {67, 0},
                                 {67, 0}, {64, 1}, {60, 0}, {62, 0}, {67, 0}, {60, 0}, {62, 0}, {67, 0}}),
                     {{{0, 2, 1}, {1, 3, 1}, {2, 4, 1}}, {{0, 3, 2}, {2, 2, 1}}, {{0, 1, 1}, {1, 2, 1}, {2, 0, 1}}, {{0, 2, 3}}},
                     Reed, Reed};
        harbour.waltz = true;
        harbour.hats = false;
        harbour.kick = false;
        harbour.leadOctave = 0;
        songs.push_back({"harbour", harbour});
        Song night{88, 4, at({{57, 1}, {57, 1}, {65, 0}, {64, 0}, {57, 1}, {62, 1}, {64, 0}, {64, 0}}),
                   {{{0, 0, 0.5f}, {1, 2, 0.5f}, {2.5f, 1, 0.5f}}, {{0.5f, 3, 0.5f}, {2, 2, 1}},
                    {{0, 2, 0.5f}, {0.75f, 1, 0.25f}, {1, 0, 0.5f}, {3, 2, 0.5f}}, {{0, 1, 1.5f}, {2.5f, 0, 0.5f}}},
                   Bell, Pluck};
        night.kick = false;
        night.snaps = true;
        songs.push_back({"night", night});
        Song winter{92, 4, at({{62, 0}, {69, 0}, {71, 1}, {67, 0}, {62, 0}, {69, 0}, {67, 0}, {69, 0}}),
                    {{{0, 2, 2}, {2, 3, 2}}, {{0, 1, 3}, {3, 2, 1}}, {{0, 0, 2}, {2, 1, 1}, {3, 2, 1}}, {{0, 1, 4}}},
                    Bell, Mallet};
        winter.kick = false;
        winter.pad = true;
        winter.bells = true;
        songs.push_back({"winter", winter});
        for (auto& [name, song] : songs) ok &= Write(dir + "/music_" + name + ".wav", Peak(Render(song, half), 0.6f), wav, half);
    }

    // An ambience for each setting but the street's: a bed of noise made longer than the loop
    // and its tail cross-faded into its start at equal power (the two ends are unrelated noise),
    // and the setting's voices (birds, gulls, crickets, chimes) laid on a circle over it.
    {
        const float seconds = 20.0f, fade = 2.0f;
        auto bed = [&](uint32_t seed, const std::function<float(float, Noise&)>& f) {
            Noise noise;
            noise.s = seed;
            std::vector<float> s(static_cast<size_t>((seconds + fade) * static_cast<float>(half)));
            for (size_t i = 0; i < s.size(); ++i) s[i] = f(static_cast<float>(i) / static_cast<float>(half), noise);
            const size_t loop = static_cast<size_t>(seconds * static_cast<float>(half)), cross = static_cast<size_t>(fade * static_cast<float>(half));
            for (size_t i = 0; i < cross; ++i) {
                float w = 0.25f * kTau * static_cast<float>(i) / static_cast<float>(cross);
                s[i] = s[i] * std::sin(w) + s[loop + i] * std::cos(w);
            }
            s.resize(loop);
            Loop l(seconds, half);
            l.s = s;
            return l;
        };
        auto chirp = [](float t, float from, float to, float length) {
            return Edges(t, length, 0.01f, 0.02f) * std::sin(t / length * 3.14159f) * Tone(t, from + (to - from) * t / length * 0.5f);
        };
        // The park: leaves in a breeze and a garden of birds.
        {
            float lp = 0, lp2 = 0;
            Loop l = bed(0x1234567u, [&](float t, Noise& n) {
                lp += 0.05f * (n.Next() - lp);
                lp2 += 0.3f * (n.Next() - lp2);
                float gust = 0.6f + 0.4f * std::sin(kTau * t / 6.7f) * std::sin(kTau * t / 9.1f + 0.5f);
                return 1.8f * lp * gust + 0.06f * (n.Next() - lp2) * gust;
            });
            for (float c : {1.2f, 1.45f, 1.7f, 5.3f, 9.0f, 9.2f, 9.4f, 9.6f, 12.8f, 16.1f, 16.3f, 18.7f})
                l.Add(c, 0.14f, [&](float t) { return 0.06f * chirp(t, 2600 + 300 * std::fmod(c, 1.0f), 3900, 0.14f); });
            for (float c : {3.4f, 11.1f, 17.4f})  // a blackbird-like whistle, falling
                l.Add(c, 0.5f, [&](float t) { return 0.05f * Edges(t, 0.5f, 0.03f, 0.12f) * Tone(t, 2100 - 500 * t); });
            ok &= Write(dir + "/ambience_park.wav", Peak(l.s, 0.5f), wav, half);
        }
        // The harbour: waves on the quay wall, water lapping and gulls.
        {
            float lp = 0, lap = 0;
            Loop l = bed(0x89abcdefu, [&](float t, Noise& n) {
                lp += 0.03f * (n.Next() - lp);
                lap += 0.15f * (n.Next() - lap);
                float wave = std::pow(0.5f + 0.5f * std::sin(kTau * t / 5.5f), 2.0f), swell = 0.7f + 0.3f * std::sin(kTau * t / 8.3f + 1);
                return 3.0f * lp * (0.3f + 0.7f * wave * swell) + 0.4f * lap * std::pow(0.5f + 0.5f * std::sin(kTau * t * 1.3f), 8.0f);
            });
            for (float c : {2.5f, 2.95f, 10.2f, 15.6f, 16.0f, 16.4f}) {
                l.Add(c, 0.4f, [](float t) {
                    float hz = 1500 - 700 * t;
                    return 0.05f * Edges(t, 0.4f, 0.03f, 0.12f) * (Tone(t, hz) + 0.5f * Tone(t, 2 * hz) + 0.3f * Tone(t, 3 * hz));
                });
            }
            ok &= Write(dir + "/ambience_harbour.wav", Peak(l.s, 0.5f), wav, half);
        }
        // The night: a low hum, two crickets at their own pace and an owl now and then.
        {
            float lp = 0;
            Loop l = bed(0x0badf00du, [&](float, Noise& n) {
                lp += 0.01f * (n.Next() - lp);
                return 2.0f * lp;
            });
            for (int cricket = 0; cricket < 2; ++cricket) {
                const float period = cricket ? 0.83f : 0.61f, hz = cricket ? 4100.0f : 4700.0f, gain = cricket ? 0.025f : 0.04f;
                for (float at = cricket ? 0.3f : 0.0f; at < seconds; at += period)
                    for (int p = 0; p < 3; ++p)
                        l.Add(at + 0.035f * static_cast<float>(p), 0.025f, [&](float t) { return gain * Edges(t, 0.025f, 0.004f, 0.01f) * Tone(t, hz); });
            }
            for (float c : {6.0f, 14.5f})
                for (int h = 0; h < 2; ++h)
                    l.Add(c + 0.45f * static_cast<float>(h), 0.35f, [&](float t) {
                        return 0.12f * Edges(t, 0.35f, 0.06f, 0.15f) * Tone(t, (h ? 370.0f : 400.0f) - 25 * t);
                    });
            ok &= Write(dir + "/ambience_night.wav", Peak(l.s, 0.45f), wav, half);
        }
        // Winter: wind through a resonance that wanders, gusting, and a far wind chime.
        {
            float y1 = 0, y2 = 0;
            Loop l = bed(0x7f4a7c15u, [&](float t, Noise& n) {
                float centre = 520 + 260 * std::sin(kTau * t / 7.9f) + 120 * std::sin(kTau * t / 3.1f);
                const float r = 0.985f, w = kTau * centre / static_cast<float>(half);
                float y = n.Next() + 2 * r * std::cos(w) * y1 - r * r * y2;
                y2 = y1;
                y1 = y;
                float gust = 0.5f + 0.5f * std::pow(0.5f + 0.5f * std::sin(kTau * t / 10.0f), 2.0f);
                return 0.02f * y * gust;
            });
            const float chimes[] = {3.1f, 3.5f, 3.8f, 12.6f, 12.9f, 13.4f};
            const float notes[] = {86, 90, 93, 88, 93, 86};
            for (int i = 0; i < 6; ++i) {
                float hz = Midi(notes[i]);
                l.Add(chimes[i], 1.8f, [&](float t) { return 0.05f * Bell(t, hz, 1.8f); });
            }
            ok &= Write(dir + "/ambience_winter.wav", Peak(l.s, 0.5f), wav, half);
        }
    }
    return ok ? 0 : 1;
}
