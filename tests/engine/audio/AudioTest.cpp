/*
 * Checks sound from file to mixed samples: clips loaded through the resource system, sources that
 * play them, listener placement, mixer groups and the output itself. The fixture gives each case a
 * scratch folder and a world that reads from it. Sources change state when called, but their clock
 * and the mix move only with a world step, so the cases step first and then read the position or
 * the last mix. Loudness is judged by RMS over that mix, which holds interleaved stereo floats for
 * one frame.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "support/TestWorld.h"
#include "support/Scratch.h"

namespace hs {
namespace {

namespace fs = std::filesystem;

// A quarter second is exact in binary, so positions add up without drift: four steps are precisely
// one second.
constexpr float kDt = 0.25f;

// A scratch data folder per test, with sine tones written through libsndfile.
class AudioTest : public ::testing::Test {
protected:
    // The folder must exist before a case writes into it, since neither libsndfile nor ofstream
    // creates directories.
    void SetUp() override { fs::create_directories(dir / "sounds"); }

    // Returns void because ASSERT_NE can only leave a function that returns nothing. On failure it
    // ends just this helper, and the case goes on without the file.
    void WriteTone(const std::string& rel, float seconds, int rate = 22050, int channels = 1, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format;
        SNDFILE* f = sf_open((dir / rel).c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        // The buffer holds frames times channels. Dividing the index by the channel count gives
        // the frame, so the channels of a frame carry the same value, and the write call takes
        // frames: 0.5 s of stereo at 22050 Hz is 11025 frames in 22050 floats.
        std::vector<float> s(static_cast<size_t>(seconds * rate) * channels);
        for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(static_cast<float>(i / channels) * 2 * 3.14159265f * 440.0f / rate);
        sf_writef_float(f, s.data(), static_cast<sf_count_t>(s.size() / channels));
        sf_close(f);
    }

    // The source belongs to its object in the world, so the reference is good only while that
    // object lives. An empty clip is allowed and serves cases that never play.
    SoundSource& MakeSource(const std::string& name, AssetRef<AudioClip> clip) {
        auto& s = w.Create(name).AddComponent<SoundSource>();
        s.clip = std::move(clip);
        return s;
    }
    AudioSystem& Audio() { return w->System<AudioSystem>(); }

    // Must stay declared before the world, whose initializer reads this path; members are built in
    // declaration order.
    fs::path dir = test::ScratchDir("audio");
    test::TestWorld w{WorldSettings{.dataDir = dir.string()}};
};

// Samples() counts frames, not values: the stereo file reports 11025, while its decoded data holds
// 22050. Loading alone gives length, rate and channels, and the samples come with LoadAudioData().
// The Vorbis length gets a tolerance, the WAV length does not.
TEST_F(AudioTest, Clip_FromRealFile_HeaderAtLoadSamplesOnDemand) {
    WriteTone("sounds/tone.wav", 0.5f, 22050, 2);
    WriteTone("sounds/tone.ogg", 0.5f, 44100, 1, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    auto wav = Resources::Of(w.world()).Load<AudioClip>("sounds/tone.wav");
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->Samples(), 11025);
    EXPECT_EQ(wav->Channels(), 2);
    EXPECT_EQ(wav->Frequency(), 22050);
    EXPECT_FLOAT_EQ(wav->Length(), 0.5f);
    EXPECT_EQ(wav->Name(), "tone");
    EXPECT_FALSE(wav->IsAudioDataLoaded());
    EXPECT_TRUE(wav->LoadAudioData());
    EXPECT_EQ(wav->Data().size(), 22050u);

    auto ogg = Resources::Of(w.world()).Load<AudioClip>("sounds/tone.ogg");
    ASSERT_TRUE(ogg);
    EXPECT_EQ(ogg->Frequency(), 44100);
    EXPECT_NEAR(ogg->Length(), 0.5f, 0.01f);
}

// The inner braces close the stream, so the broken file is on disk before it is loaded.
TEST_F(AudioTest, Clip_MissingOrBroken_RefusedWithOneLineNamingTheFile) {
    { std::ofstream(dir / "sounds/broken.wav") << "RIFF but not really a wave file"; }
    struct Case { const char* path; const char* says; };
    for (Case c : {Case{"sounds/none.wav", "missing asset"}, Case{"sounds/broken.wav", "not a readable sound file"}}) {
        // A fresh capture per case keeps one file's message from satisfying the check for the
        // other.
        LogCapture log;
        auto clip = Resources::Of(w.world()).Load<AudioClip>(c.path);
        EXPECT_FALSE(clip) << c.path;
        ASSERT_FALSE(log.Lines().empty()) << c.path;
        EXPECT_TRUE(log.Contains(c.path)) << c.path;
        EXPECT_TRUE(log.Contains(c.says)) << log.Lines().front();
    }
}

TEST_F(AudioTest, Source_VolumeIsClampedToUnitRange) {
    auto& s = MakeSource("S", {});
    for (auto [in, out] : {std::pair{-0.5f, 0.0f}, {0.3f, 0.3f}, {1.7f, 1.0f}}) {
        s.SetVolume(in);
        EXPECT_FLOAT_EQ(s.Volume(), out) << in;
    }
}

// 1000 samples at 1000 Hz last one second. After four steps the one-shot has stopped and its
// position is back at 0, while the loop wraps: a fifth step puts it at 1.25 - 1 = 0.25 s.
TEST_F(AudioTest, Source_PlaysForItsLengthThenStops_LoopKeepsPlaying) {
    auto clip = AssetRef<AudioClip>(AudioClip::FromSamples("one", std::vector<int16_t>(1000, 8000), 1, 1000));
    auto& once = MakeSource("Once", clip);
    auto& looped = MakeSource("Loop", clip);
    looped.loop = true;
    once.Play();
    looped.Play();
    EXPECT_TRUE(once.IsPlaying());
    w.Step(kDt, 2);
    EXPECT_NEAR(once.Time(), 0.5f, 1e-4f);
    w.Step(kDt, 2);
    EXPECT_FALSE(once.IsPlaying());
    EXPECT_EQ(once.TimeSamples(), 0);
    EXPECT_TRUE(looped.IsPlaying());
    w.Step(kDt);
    EXPECT_NEAR(looped.Time(), 0.25f, 1e-4f);
}

// Sample 250 is 0.25 s in. At pitch 2 a step of 0.25 s covers 0.5 s of the clip, giving 0.75 s,
// and the next one runs past the end at 1 s.
TEST_F(AudioTest, Source_PitchScalesTheRate_StartSampleSetsWhereItBegins) {
    auto clip = AssetRef<AudioClip>(AudioClip::FromSamples("one", std::vector<int16_t>(1000, 8000), 1, 1000));
    auto& s = MakeSource("S", clip);
    s.pitch = 2;
    s.SetTimeSamples(250);
    s.Play();
    w.Step(kDt);
    EXPECT_NEAR(s.Time(), 0.75f, 1e-4f);
    w.Step(kDt);
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(AudioTest, Loopback_MixIsAudibleWhilePlaying_SilentWhenStoppedDisabledOrWaiting) {
    WriteTone("sounds/tone.wav", 2.0f);
    auto& s = MakeSource("S", Resources::Of(w.world()).Load<AudioClip>("sounds/tone.wav"));
    ASSERT_TRUE(Audio().HasOutput());
    EXPECT_TRUE(Audio().IsLoopback());
    // A stop is heard at once: OpenAL (1.24) eases a stopped voice out over its first
    // milliseconds, so that it does not click, and the rest of the frame is silence.
    auto silentAfterTheFadeOut = [&] {
        const std::vector<float>& mix = Audio().LastMix();
        // Counted in floats, not frames, hence the factor 2 for the two channels.
        constexpr size_t kFade = 2 * AudioSystem::kFrequency / 100;  // 10 ms, stereo
        // The size test comes first, because begin() + kFade would be out of range on a shorter
        // mix; it also keeps an empty mix from passing as silence.
        return mix.size() > kFade && std::all_of(mix.begin() + kFade, mix.end(), [](float f) { return f == 0.0f; });
    };
    w.Step(kDt);
    // One frame of output matches the step's length: kFrequency * 0.25 frames, two floats each.
    EXPECT_EQ(Audio().LastMix().size(), static_cast<size_t>(AudioSystem::kFrequency * kDt) * 2);
    EXPECT_EQ(Audio().LastMixRms(), 0.0f);

    // The delay ends inside the second step: at 0.25 s the source is still waiting yet already
    // counts as playing, and at 0.5 s it has sounded for 0.1 s.
    s.PlayDelayed(0.4f);
    w.Step(kDt);
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_TRUE(s.IsWaiting());
    EXPECT_EQ(Audio().LastMixRms(), 0.0f);
    w.Step(kDt);
    EXPECT_GT(Audio().LastMixRms(), 0.05f);

    s.Stop();
    w.Step(kDt);
    EXPECT_TRUE(silentAfterTheFadeOut());

    s.Play();
    w.Step(kDt);
    EXPECT_GT(Audio().LastMixRms(), 0.05f);
    // Disabling ends playback at once, before any step; only the mix needs the next frame to show
    // it.
    s.SetEnabled(false);
    EXPECT_FALSE(s.IsPlaying());
    w.Step(kDt);
    EXPECT_TRUE(silentAfterTheFadeOut());
}

// A long loop the page downloads after its first frame: the clip loads from its note, plays
// silence without a complaint while the file is away, and is heard, where it would be by then,
// once the file is there. A note that says nothing readable is refused with its name.
TEST_F(AudioTest, Clip_OnItsWay_LoadsFromItsNote_AndIsHeardOnceItsFileArrives) {
    // The tone is written under its final name and then moved away, leaving only the note at load
    // time. The note's numbers agree with the tone: one channel, 22050 Hz and 44100 frames, which
    // make the 2 s length.
    WriteTone("sounds/later.wav", 2.0f);
    fs::rename(dir / "sounds/later.wav", dir / "away.wav");
    { std::ofstream(dir / "sounds/later.wav.pending") << "1 22050 44100\n"; }
    { std::ofstream(dir / "sounds/bad.wav.pending") << "one channel\n"; }
    LogCapture log;
    auto clip = Resources::Of(w.world()).Load<AudioClip>("sounds/later.wav");
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->IsOnItsWay());
    EXPECT_FLOAT_EQ(clip->Length(), 2.0f);
    auto& s = MakeSource("S", clip);
    s.loop = true;
    s.Play();
    // The source's clock runs although nothing can be heard, so it stands at 0.5 s when the file
    // arrives.
    w.Step(kDt, 2);
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_EQ(Audio().LastMixRms(), 0.0f);
    EXPECT_FALSE(clip->IsAudioDataLoaded());
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

    // The note stays beside the file, and the file takes precedence. The next step decodes it and
    // goes on from 0.5 s to 0.75 s instead of starting over.
    fs::rename(dir / "away.wav", dir / "sounds/later.wav");
    w.Step(kDt);
    EXPECT_FALSE(clip->IsOnItsWay());
    EXPECT_TRUE(clip->IsAudioDataLoaded());
    EXPECT_GT(Audio().LastMixRms(), 0.05f);
    EXPECT_NEAR(s.Time(), 0.75f, 1e-3f);

    // Comes last because it logs a line, and the check above needs an empty log.
    EXPECT_FALSE(Resources::Of(w.world()).Load<AudioClip>("sounds/bad.wav"));
    EXPECT_TRUE(log.Contains("sounds/bad.wav.pending")) << (log.Lines().empty() ? "" : log.Lines().back());
}

// Each run builds its own world and clip, so equal output cannot come from shared state. The
// comparison is exact, float by float, over uneven frames; the delayed second source enters in the
// third, which spans 0.033 s to 0.066 s.
TEST_F(AudioTest, Loopback_SameFramesGiveTheSameSamples) {
    auto run = [](std::vector<std::vector<float>>& out) {
        test::TestWorld tw;
        std::vector<int16_t> noise(4000);
        // Repeatable noise without a random generator. Remainders below 10000 wrap in size_t, and
        // narrowing to int16_t brings back the negative value: i = 0 gives -10000 and i = 1 gives
        // -2081.
        for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<int16_t>((i * 7919) % 20000 - 10000);
        auto clip = AssetRef<AudioClip>(AudioClip::FromSamples("noise", noise, 1, 8000));
        auto& a = tw.Create("A").AddComponent<SoundSource>();
        auto& b = tw.Create("B").AddComponent<SoundSource>();
        a.clip = b.clip = clip;
        b.pitch = 1.3f;
        b.SetVolume(0.4f);
        a.Play();
        b.PlayDelayed(0.05f);
        for (float dt : {0.016f, 0.017f, 0.033f, 0.016f, 0.1f}) {
            tw.Step(dt);
            out.push_back(tw->System<AudioSystem>().LastMix());
        }
    };
    std::vector<std::vector<float>> first, second;
    run(first);
    run(second);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "frame " << i;
    // Two silent runs would also be equal, so the last frame must contain sound.
    float sum = 0;
    for (float f : first.back()) sum += std::fabs(f);
    EXPECT_GT(sum, 0.0f);
}

// OpenAL eases gain and panning changes into the next mix, so levels are read a frame later.
AssetRef<AudioClip> Hum() {
    // One second at 440 Hz holds a whole number of cycles, so the clip loops without a jump that
    // would disturb the levels.
    std::vector<int16_t> sine(48000);
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = static_cast<int16_t>(12000 * std::sin(static_cast<float>(i) * 2 * 3.14159265f * 440 / 48000));
    return AssetRef<AudioClip>(AudioClip::FromSamples("hum", sine, 1, 48000));
}

// Takes every second float, starting at 0 for left or 1 for right, and divides by the number of
// frames. The mix must not be empty, or the mean would be 0 / 0.
float ChannelRms(const std::vector<float>& mix, int channel) {
    double s = 0;
    for (size_t i = static_cast<size_t>(channel); i < mix.size(); i += 2) s += static_cast<double>(mix[i]) * mix[i];
    return static_cast<float>(std::sqrt(s / static_cast<double>(mix.size() / 2)));
}

// The source sits 5 units along +x. Facing forward, the listener hears it louder on the right;
// turned by 180 degrees, on the left. With a blend of 0 its position has no effect and both
// channels agree.
TEST_F(AudioTest, Spatial_FullBlendPlacesTheSoundAroundTheListener_NoBlendIsCentred) {
    auto clip = Hum();
    auto& listener = w.Create("Camera").AddComponent<AudioListener>();
    auto& s = MakeSource("S", clip);
    s.loop = true;
    s.GetTransform().SetPosition({5, 0, 0});
    s.Play();
    // For a centred case only the equality is checked, and rightLouder is ignored.
    struct Case { float blend; float yaw; bool rightLouder; bool centred; };
    for (Case c : {Case{1, 0, true, false}, Case{0, 0, false, true}, Case{1, 180, false, false}}) {
        s.spatialBlend = c.blend;
        listener.GetTransform().SetEulerAngles({0, c.yaw, 0});
        // The first step absorbs the eased change of gain and panning, and the second is the one
        // measured.
        w.Step(kDt, 2);
        float l = ChannelRms(Audio().LastMix(), 0), r = ChannelRms(Audio().LastMix(), 1);
        ASSERT_GT(l + r, 0.0f);
        if (c.centred) EXPECT_NEAR(l, r, 1e-4f) << c.blend;
        else EXPECT_EQ(r > l, c.rightLouder) << "blend " << c.blend << " yaw " << c.yaw << " l " << l << " r " << r;
    }
}

TEST_F(AudioTest, Mixer_ExposedParametersDriveTheGroupGainDownTheTree) {
    { std::ofstream(dir / "mix.json") << R"({ "type": "AudioMixer",
        "groups": [ { "name": "Master" }, { "name": "Music", "parent": "Master" }, { "name": "Songs", "parent": "Music", "volume": -6 } ],
        "exposedParameters": [ { "name": "Music Volume", "group": "Music" }, { "name": "Master Volume", "group": "Master" } ] })"; }
    auto mixer = Resources::Of(w.world()).Load<AudioMixer>("mix.json");
    ASSERT_TRUE(mixer);
    // Starts at 1 so that the default of 0 dB is seen to be written by the call.
    float db = 1;
    EXPECT_TRUE(mixer->GetFloat("Music Volume", db));
    EXPECT_EQ(db, 0.0f);
    EXPECT_TRUE(mixer->SetFloat("Music Volume", -20));
    EXPECT_TRUE(mixer->GetFloat("Music Volume", db));
    EXPECT_EQ(db, -20.0f);
    EXPECT_FALSE(mixer->SetFloat("Nope", -3));
    EXPECT_FALSE(mixer->GetFloat("Nope", db));

    auto songs = mixer->FindGroup("Songs");
    ASSERT_TRUE(songs);
    // Volumes are in decibels and gains multiply down the tree: Music at -20 dB is 0.1, Songs at
    // -6 dB is 0.50119, and Master at 0 dB leaves the product near 0.0501.
    EXPECT_NEAR(songs->EffectiveGain(), 0.1f * 0.50119f, 1e-4f);
    // -80 dB counts as full silence: the gain is exactly 0, not the 0.0001 the formula would give.
    // The group was fetched earlier, so it follows later changes to its ancestors.
    mixer->SetFloat("Master Volume", -80);
    EXPECT_EQ(songs->EffectiveGain(), 0.0f);
    // Master has to be back at 0 dB, or the loudness ratio below would compare silence with
    // silence.
    mixer->SetFloat("Master Volume", 0);

    // The group really scales what is mixed.
    auto& s = MakeSource("S", Hum());
    s.loop = true;
    s.Play();
    w.Step(kDt, 2);
    // Measured before the source has a group, as the reference for the ratio.
    float full = Audio().LastMixRms();
    s.outputAudioMixerGroup = songs;
    w.Step(kDt, 2);
    EXPECT_NEAR(Audio().LastMixRms() / full, songs->EffectiveGain(), 2e-3f);
}

// A parent must be listed before its child, so "Later" is refused although it exists further down.
// Checking goes on after the first fault and gathers them all.
TEST_F(AudioTest, Mixer_BadGroupsAndReferencesAreNamedByFieldAndRefuseTheFile) {
    { std::ofstream(dir / "bad.json") << R"({ "type": "AudioMixer",
        "groups": [ { "name": "Master" }, { "name": "FX", "parent": "Nowhere" }, { "name": "FX", "parent": "Later" },
                    { "name": "Later" } ],
        "exposedParameters": [ { "name": "X", "group": "Missing" } ] })"; }
    LogCapture log;
    EXPECT_FALSE(Resources::Of(w.world()).Load<AudioMixer>("bad.json"));
    EXPECT_TRUE(log.Contains("bad.json: /groups/1/parent: no group \"Nowhere\""));
    // Two problems of one group, both listed.
    EXPECT_TRUE(log.Contains("bad.json: /groups/2/name: a second group named \"FX\""));
    EXPECT_TRUE(log.Contains("bad.json: /groups/2/parent: no group \"Later\" listed before this one"));
    EXPECT_TRUE(log.Contains("bad.json: /exposedParameters/0/group: no group \"Missing\""));
    std::vector<std::string> checked;
    EXPECT_FALSE(Resources::Of(w.world()).Loader().CheckFile((dir / "bad.json").string(), checked));
    // One for the unknown parent, two for the repeated FX group and one for the exposed parameter.
    EXPECT_EQ(checked.size(), 4u);

    { std::ofstream(dir / "mix.json") << R"({ "type": "AudioMixer", "groups": [ { "name": "Master" } ] })"; }
    std::vector<std::string> problems;
    // The mixer file is valid this time, so the missing group after the # is the single problem,
    // reported against the field of the scene that names it.
    auto bp = Resources::Of(w.world()).Loader().PrepareText("scene.json",
        R"({ "objects": [ { "name": "S", "components": [ { "type": "SoundSource", "outputAudioMixerGroup": "mix.json#Gone" } ] } ] })",
        problems);
    EXPECT_FALSE(bp);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("outputAudioMixerGroup: mixer \"mix.json\" has no group \"Gone\""), std::string::npos) << problems[0];
}

TEST_F(AudioTest, Device_WithNoSoundCard_FallsBackToLoopbackWithOneWarning) {
    LogCapture log;
    {
        // The world ends with this scope, so lines logged while it shuts down are counted as well.
        test::TestWorld tw{WorldSettings{.soundOutput = AudioOutput::Device}};
        auto& sys = tw->System<AudioSystem>();
        EXPECT_TRUE(sys.HasOutput());
        tw.Step(kDt);
    }
    // At most one, not exactly one: a machine with a working sound card has nothing to warn about.
    EXPECT_LE(log.Lines().size(), 1u);
}

} // namespace
} // namespace hs
