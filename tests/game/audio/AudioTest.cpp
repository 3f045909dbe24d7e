#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "game/audio/AudioCategory.h"
#include "game/audio/AudioData.h"
#include "game/audio/AudioManager.h"
#include "game/audio/AudioUnit.h"
#include "support/JsonWorld.h"
#include "support/TestWorld.h"

namespace hs {
namespace {

// A quarter second is exact in binary, so sums of frames hit the ends of clips and fades exactly.
// At the 1000 Hz of the test clips one such frame is 250 samples.
constexpr float kDt = 0.25f;

// The clip has one channel at 1000 Hz, so seconds times 1000 is the sample count: 0.5 s gives 500
// samples. The samples share one non-zero value, which gives a mix with a level above zero
// wherever playback starts.
AssetRef<AudioClip> Tone(float seconds, const char* name = "tone") {
    return AssetRef<AudioClip>(AudioClip::FromSamples(name, std::vector<int16_t>(static_cast<size_t>(seconds * 1000), 6000), 1, 1000));
}

// Apart from the clip the descriptor keeps its defaults, and the tests lean on them: no delay, no
// fades, no pitch variation and a start at the clip's beginning. A changed default in AudioData
// would show up here as shifted finish times.
std::shared_ptr<AudioData> Descriptor(float seconds = 2.0f) {
    auto d = std::make_shared<AudioData>();
    d->clips = {Tone(seconds)};
    return d;
}

// Each load replaces everything not kept with one object named "Scene".
class OneObjectScenes : public SceneSource {
public:
    std::shared_ptr<const SceneBlueprint> Prepare(const std::string&) override {
        return std::make_shared<SceneBlueprint>();
    }
    // The blueprint is ignored, so a load of whatever name succeeds without a scene file. What is
    // still there afterwards was kept across the load.
    void Build(World& world, const SceneBlueprint&) override { world.CreateObject("Scene"); }
};

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        w->SetSceneSource(std::make_unique<OneObjectScenes>());
    }
    AudioManager& Manager() { return AudioManager::Instance(w.world()); }
    bool IsIdle(AudioUnit& u) {
        return u.GetTransform().Parent() == Manager().idleArea.Get() && !u.AudioSource().Enabled();
    }
    test::TestWorld w{WorldSettings{.dataDir = HS_TEST_DATA_DIR}};
};

TEST(SoundDescriptorTest, DrawsStayInTheirRanges) {
    Random random;
    AudioData d;
    d.clips = {Tone(1)};
    d.volume = 0.9f;
    d.volumeVariant = 0.3f;
    d.pitch = 1;
    d.pitchVariant = 2;
    float minVolume = 1, maxVolume = 0, minPitch = 10;
    for (int i = 0; i < 500; ++i) {
        float v = d.Volume(random), p = d.Pitch(random);
        minVolume = std::min(minVolume, v);
        maxVolume = std::max(maxVolume, v);
        minPitch = std::min(minPitch, p);
        EXPECT_EQ(d.Delay(random), 0.0f);
        EXPECT_EQ(d.Clip(random), d.clips[0]);
    }
    EXPECT_GE(minVolume, 0.6f - 1e-6f);
    EXPECT_EQ(maxVolume, 1.0f);  // clamped: draws above 1 are common with these numbers
    EXPECT_LT(minPitch, 0.0f);   // nothing clamps the pitch
    d.delay = {0.2f, 0.5f};
    for (int i = 0; i < 50; ++i) {
        float x = d.Delay(random);
        EXPECT_TRUE(x >= 0.2f && x <= 0.5f) << x;
    }
    d.clips.clear();
    EXPECT_FALSE(d.Clip(random));
}

TEST(SoundCategoryTest, IndexersAndLoadVisitTheListOnce) {
    AudioCategory c;
    auto a = Descriptor(), b = Descriptor(), named = Descriptor();
    c.audioDataList = {AssetRef<AudioData>(a), AssetRef<AudioData>(b)};
    c.audioDataDictionary["Click"] = AssetRef<AudioData>(named);
    for (auto [id, want] : {std::pair{-1, (AudioData*)nullptr}, {0, a.get()}, {1, b.get()}, {2, nullptr}})
        EXPECT_EQ(c[id], want) << id;
    EXPECT_EQ(c["Click"], named.get());
    EXPECT_EQ(c["click"], nullptr);

    // Clips read from files load on demand; Load reads the list's, not the dictionary's.
    test::TestWorld w{WorldSettings{.dataDir = HS_TEST_DATA_DIR}};
    auto clip = [&](const char* p) { return Resources::Of(w.world()).Load<AudioClip>(p); };
    a->clips = {clip("assets/sounds/click.wav")};
    named->clips = {clip("assets/sounds/pop.wav")};
    ASSERT_TRUE(a->clips[0] && named->clips[0]);
    c.Load();
    EXPECT_TRUE(c.IsAudioClipsLoaded());
    EXPECT_TRUE(a->clips[0]->IsAudioDataLoaded());
    EXPECT_FALSE(named->clips[0]->IsAudioDataLoaded());
    b->clips = {clip("assets/sounds/whoosh.wav")};
    c.Load();
    EXPECT_FALSE(b->clips[0]->IsAudioDataLoaded());
}

TEST_F(SoundManagerTest, Instance_FromTheResource_KeptAndPlaysByName) {
    AudioManager& m = Manager();
    // The second read must return the same object; a manager made per read would split the pool
    // and the queue.
    EXPECT_EQ(&AudioManager::Instance(w.world()), &m);
    EXPECT_TRUE(m.Owner().IsKeptAcrossLoads());
    ASSERT_TRUE(m.category && m.audioMixer && m.playingArea && m.idleArea);
    AudioUnit* u = m.Play("click");
    ASSERT_NE(u, nullptr);
    EXPECT_TRUE(u->IsPlaying());
    EXPECT_EQ(u->GetTransform().Parent(), m.playingArea.Get());
    EXPECT_EQ(u->AudioSource().outputAudioMixerGroup, m.uiMixerGroup);
    // One frame has to pass before the level is read, because the mix is made during the step and
    // not by Play.
    w.Step(1.0f / 60);
    EXPECT_GT(w->System<AudioSystem>().LastMixRms(), 0.0f);  // really mixed

    EXPECT_EQ(m.Play("Nope"), nullptr);
    EXPECT_EQ(m.Play(std::shared_ptr<const AudioData>()), nullptr);
    // Neither the unknown name nor the null descriptor took a voice, so only the click's is
    // counted.
    EXPECT_EQ(m.audioUnits.size(), 1u);
    ASSERT_TRUE(m.category);
    EXPECT_NE((*m.category)["jingle"]->Play(w.world(), {1, 2, 3}), nullptr);
}

TEST_F(SoundManagerTest, Pool_FinishedVoicesAreReusedOldestFirst) {
    AudioManager& m = Manager();
    auto d = Descriptor(0.5f);
    AudioUnit* a = m.Play(d);
    AudioUnit* b = m.Play(d);
    AudioUnit* c = m.Play(d);
    ASSERT_TRUE(a && b && c);
    // The order in which voices become idle is the order in which they are reused. b is stopped
    // first and so leads the queue; a and c, started in that order, finish at 0.5 s within the
    // three frames and line up behind it.
    b->Stop();  // no fade-out: idle before the call returns
    EXPECT_TRUE(IsIdle(*b));
    EXPECT_FALSE(b->IsPlaying());
    w.Step(kDt, 3);  // a and c finish by their delayed call
    EXPECT_TRUE(IsIdle(*a) && IsIdle(*c));
    EXPECT_EQ(m.Play(d), b);
    EXPECT_EQ(m.Play(d), a);
    EXPECT_EQ(m.Play(d), c);
    EXPECT_NE(m.Play(d), nullptr);
    // The list counts voices handed out, not plays: seven plays used the three first voices again
    // and needed just one more.
    EXPECT_EQ(m.audioUnits.size(), 4u);
}

TEST_F(SoundManagerTest, Pool_SparesMadeAtTheFirstReadServeFirst_MoreSoundsAtOnceStillGetVoices) {
    AudioManager& m = Manager();
    const size_t spares = static_cast<size_t>(m.reservedAudioUnits);
    ASSERT_GT(spares, 0u);
    ASSERT_EQ(m.spareAudioUnits.size(), spares);
    for (const Ref<AudioUnit>& u : m.spareAudioUnits) EXPECT_TRUE(IsIdle(*u));
    EXPECT_TRUE(m.audioUnits.empty());  // handed out: none yet
    // Spares are taken from the back of their list, so the front one is the last to be handed out.
    // It must turn up as number spares - 1 in the plays below.
    AudioUnit* last = m.spareAudioUnits.front().Get();
    auto d = Descriptor(1.0f);
    std::vector<AudioUnit*> playing;
    // Two plays more than there are spares: the last two voices have to be made on the spot, and
    // these join the same pool afterwards.
    for (size_t i = 0; i < spares + 2; ++i) playing.push_back(m.Play(d));
    EXPECT_EQ(playing[spares - 1], last);
    EXPECT_TRUE(m.spareAudioUnits.empty());
    EXPECT_EQ(m.audioUnits.size(), spares + 2);
    for (AudioUnit* u : playing) EXPECT_TRUE(u && u->IsPlaying() && u->GetTransform().Parent() == m.playingArea.Get());
    // Five frames are 1.25 s, past the end of the 1 s clip, so the extra voices must be idle along
    // with the spares.
    w.Step(kDt, 5);
    for (AudioUnit* u : playing) EXPECT_TRUE(IsIdle(*u));
    EXPECT_EQ(m.idleAudioUnits.size(), spares + 2);
}

TEST_F(SoundManagerTest, Stop_OnAVoiceThatAlreadyFinished_DoesNotQueueItTwice) {
    AudioManager& m = Manager();
    auto d = Descriptor(0.5f);
    AudioUnit* a = m.Play(d);
    a->Stop();
    // The second stop finds the voice already idle. Were it queued again, the two plays below
    // would both get a, and the second sound would cut off the first.
    a->Stop();
    w.Step(kDt);
    EXPECT_EQ(m.idleAudioUnits.size(), 1u);
    AudioUnit* first = m.Play(d);
    AudioUnit* second = m.Play(d);
    EXPECT_EQ(first, a);
    EXPECT_NE(second, a);
    EXPECT_TRUE(first->IsPlaying() && second->IsPlaying());
}

TEST_F(SoundManagerTest, Pitch_CallersFactorScalesTheDrawnPitch_AndEndsWithItsSound) {
    auto d = Descriptor(1.0f);
    d->pitch = 0.8f;
    AudioUnit* u = Manager().Play(d);
    // The factor is kept apart from the descriptor's pitch and multiplied into the source: 2 * 0.8
    // = 1.6. Pitch() reports the factor alone.
    u->SetPitch(2);
    EXPECT_FLOAT_EQ(u->Pitch(), 2.0f);
    EXPECT_FLOAT_EQ(u->AudioSource().pitch, 1.6f);
    u->Stop();
    // The stopped voice is the only idle one, so it comes straight back. Its factor must be 1
    // again, or the next sound would inherit the last caller's setting.
    ASSERT_EQ(Manager().Play(d), u);
    EXPECT_FLOAT_EQ(u->Pitch(), 1.0f);
    EXPECT_FLOAT_EQ(u->AudioSource().pitch, 0.8f);
}

TEST_F(SoundManagerTest, Play_AgainWhilePlaying_RunsToTheNewEndNotTheOldOne) {
    auto d = Descriptor(1.0f);
    AudioUnit* u = Manager().Play(d);
    // The restart comes at 0.5 s, which moves the end from 1.0 s to 1.5 s. The next check is at
    // 1.25 s and fails if the first start's delayed finish is still pending; the last one, at 1.75
    // s, shows that the new finish came.
    w.Step(kDt, 2);
    u->Play();
    w.Step(kDt, 3);  // past the first start's end
    EXPECT_FALSE(IsIdle(*u));
    EXPECT_TRUE(u->IsPlaying());
    w.Step(kDt, 2);
    EXPECT_TRUE(IsIdle(*u));
}

TEST_F(SoundManagerTest, RandomStartPos_StartsInsideTheClip_OtherwiseAtItsBeginning) {
    auto d = Descriptor(10.0f);
    d->randomStartPos = true;
    AudioUnit* u = Manager().Play(d);
    const int64_t start = u->AudioSource().TimeSamples();
    EXPECT_GT(start, 0);
    // The clip has 10000 samples and one frame plays 250, so a start below 9750 leaves room for
    // the step that follows without reaching the end.
    ASSERT_LT(start, 10000 - 250);
    w.Step(kDt);
    EXPECT_EQ(u->AudioSource().TimeSamples(), start + 250);  // played on from there
    d->randomStartPos = false;
    // The first sound is still playing, so this is another voice. It is read before a frame
    // passes, when its position is still the start itself.
    EXPECT_EQ(Manager().Play(d)->AudioSource().TimeSamples(), 0);
}

TEST_F(SoundManagerTest, SceneLoad_KeepsTheManagerAndItsVoices_APlacedManagerIsTheInstanceUntilItsSceneGoes) {
    AudioManager& kept = Manager();
    auto d = Descriptor(1.0f);
    // The reference reads as empty once its object is destroyed, so it can be tested after the
    // load, where a plain pointer could not.
    Ref<AudioUnit> u = kept.Play(d);
    w.Step(kDt);
    // One frame before the load and three after it make 1 s, the length of the clip. The finish
    // must therefore come from the call scheduled before the load.
    ASSERT_TRUE(w->LoadSceneNow("Level"));
    EXPECT_TRUE(u);
    EXPECT_TRUE(u->IsPlaying());
    w.Step(kDt, 3);  // its scheduled finish survived the load
    EXPECT_TRUE(IsIdle(*u));

    // A manager added to a scene object takes over as the instance from the kept one, but it is
    // not kept itself and goes with the next load. Instance then makes a new manager and does not
    // return to the earlier one.
    Ref<AudioManager> placed(&w.Create("Placed").AddComponent<AudioManager>());
    EXPECT_EQ(&AudioManager::Instance(w.world()), placed.Get());
    ASSERT_TRUE(w->LoadSceneNow("Level"));
    EXPECT_FALSE(placed);
    EXPECT_NE(&AudioManager::Instance(w.world()), &kept);  // made afresh from the resource
    EXPECT_TRUE(AudioManager::Instance(w.world()).Owner().IsKeptAcrossLoads());
}

TEST_F(SoundManagerTest, Pool_WithoutRecycling_EveryPlayMakesAVoiceAndEveryFinishDestroysIt) {
    AudioManager& m = Manager();
    m.enableRecycle = false;
    auto d = Descriptor(0.5f);
    Ref<AudioUnit> a = m.Play(d);
    // Without recycling the stopped voice is not offered to the next play, so b is a different
    // voice. The destruction of a is checked only after a frame has passed.
    a->Stop();
    Ref<AudioUnit> b = m.Play(d);
    EXPECT_NE(a, b);
    w.Step(kDt);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    w.Step(kDt, 2);
    EXPECT_FALSE(b);
    // The list still has an entry for each of the two voices although both are destroyed, so its
    // size is not the number of living voices in this mode.
    EXPECT_EQ(m.audioUnits.size(), 2u);
    EXPECT_TRUE(m.idleAudioUnits.empty());
}

TEST_F(SoundManagerTest, Finish_ComesWhenTheSoundEnds_DelayPlusLengthOverPitch) {
    // A 2 s clip: 1.33 s at pitch 1.5, 4 s at pitch 0.5 (the voice is never cut off early).
    struct Case { float pitch; float delay; int framesBefore; };  // finish due after framesBefore+1 frames
    // At pitch 1.5 the sound lasts 2 / 1.5 = 1.33 s: after four frames (1.0 s) it plays, after six
    // (1.5 s) it is done. At pitch 0.5 it lasts 4 s, and 15 frames are 3.75 s. With the delay it
    // takes 0.5 + 2 = 2.5 s, and nine frames are 2.25 s.
    for (Case c : {Case{1.5f, 0, 4}, Case{0.5f, 0, 15}, Case{1.0f, 0.5f, 9}}) {
        auto d = Descriptor(2.0f);
        d->pitch = c.pitch;
        // Equal ends turn the random range into a fixed delay.
        d->delay = {c.delay, c.delay};
        AudioUnit* u = Manager().Play(d);
        w.Step(kDt, c.framesBefore);
        EXPECT_FALSE(IsIdle(*u)) << c.pitch;
        EXPECT_TRUE(u->IsPlaying()) << c.pitch;
        w.Step(kDt, 2);
        EXPECT_TRUE(IsIdle(*u)) << c.pitch;
        EXPECT_FALSE(u->IsPlaying()) << c.pitch;
    }
}

TEST_F(SoundManagerTest, Fade_InRampsByFrameAndHolds_OutOnStopRampsThenFinishes) {
    auto d = Descriptor(10.0f);
    // The pair is the fade-in time, then the fade-out time, in seconds. With 1 s each, a frame
    // moves the level by 0.25.
    d->fade = {1.0f, 1.0f};
    AudioUnit* u = Manager().Play(d);
    EXPECT_FLOAT_EQ(u->Volume(), 0.0f);  // the ramp's own start, not a first frame at full volume
    for (float want : {0.25f, 0.5f, 0.75f, 0.75f, 0.75f}) {
        w.Step(kDt);
        EXPECT_NEAR(u->Volume(), want, 1e-5f);
    }
    u->SetVolume(0.5f);
    // The caller's volume multiplies the level the fade has left: 0.5 * 0.75 = 0.375. It does not
    // replace that level.
    EXPECT_NEAR(u->Volume(), 0.375f, 1e-5f);
    u->SetVolume(1);
    u->Stop();
    // With a fade-out set, Stop only begins the ramp. The voice counts as playing until the ramp
    // is over in the fourth frame, and only then returns to the pool.
    EXPECT_TRUE(u->IsFadingOut());
    EXPECT_TRUE(u->IsPlaying());
    for (float want : {0.75f, 0.5f, 0.25f}) {
        w.Step(kDt);
        EXPECT_NEAR(u->Volume(), want, 1e-5f);
        EXPECT_TRUE(u->IsPlaying());
    }
    w.Step(kDt);
    EXPECT_TRUE(IsIdle(*u));
    EXPECT_FALSE(u->IsPlaying());
    EXPECT_FALSE(u->IsFadingOut());
}

// The quiet start is the ramp's first value: a fade-in that the first frame already covers
// ends there at full volume, not held at the quiet start for the rest of the sound.
TEST_F(SoundManagerTest, Fade_InNoLongerThanTheFirstFrame_IsAtFullVolumeAfterIt) {
    for (float fadeIn : {kDt, kDt / 2}) {
        auto d = Descriptor(10.0f);
        d->fade = {fadeIn, 0};
        AudioUnit* u = Manager().Play(d);
        EXPECT_FLOAT_EQ(u->Volume(), 0.0f) << fadeIn;
        w.Step(kDt);
        EXPECT_FLOAT_EQ(u->Volume(), 1.0f) << fadeIn;
        u->Stop();
    }
}

// What is mixed on the frame a sound starts: a fade-in begins quiet, a plain sound does not.
TEST_F(SoundManagerTest, Fade_InMixesAQuietFirstFrame) {
    auto plain = Descriptor(10.0f);
    AudioUnit* u = Manager().Play(plain);
    w.Step(1.0f / 60);
    float full = w->System<AudioSystem>().LastMixRms();
    ASSERT_GT(full, 0.0f);
    // The plain sound has to be out of the mix before the faded one is measured, or its full level
    // would hide the quiet start.
    u->Stop();
    w.Step(1.0f / 60);

    auto faded = Descriptor(10.0f);
    faded->fade = {1.0f, 0};
    Manager().Play(faded);
    w.Step(1.0f / 60);
    // One frame covers 1/60 of the 1 s fade, about 1.7 % of full level, so a limit of 5 % leaves
    // some margin and still catches a first frame at full volume.
    EXPECT_LT(w->System<AudioSystem>().LastMixRms(), 0.05f * full);
}

// A descriptor made in code and dropped by its maker is still read, every frame, by the voice
// playing it and by a queued request; both share it until they are done with it.
TEST_F(SoundManagerTest, Descriptor_DroppedByItsMaker_LivesOnInItsVoiceAndInTheQueue) {
    AudioManager& m = Manager();
    auto d = Descriptor(10.0f);
    d->fade = {1.0f, 0.5f};
    // The weak pointer watches the descriptor without keeping it alive, so after the reset only
    // the voice and the queued request can be holding it.
    std::weak_ptr<AudioData> seen = d;
    AudioUnit* u = m.Play(d);
    m.playQueueMaxLength = 2;
    m.PlayQueued({}, d, 1);
    d.reset();
    EXPECT_FALSE(seen.expired());
    w.Step(kDt, 2);
    ASSERT_EQ(m.audioUnits.size(), 2u);
    EXPECT_EQ(u->GetAudioData(), seen.lock().get());
    EXPECT_NEAR(u->Volume(), 0.5f, 1e-5f);  // the fade-in read from the shared descriptor
    EXPECT_EQ(m.audioUnits[1]->GetAudioData(), seen.lock().get());
}

TEST_F(SoundManagerTest, Fade_OutStartsByItselfNearTheClipsEnd) {
    auto d = Descriptor(2.0f);
    d->fade = {0, 0.5f};
    AudioUnit* u = Manager().Play(d);
    // The source's clock moves at the sound stage, after the voice's frame step.
    w.Step(kDt, 6);  // the step saw 1.25 s played: 0.75 s left
    EXPECT_FALSE(u->IsFadingOut());
    EXPECT_FLOAT_EQ(u->Volume(), 1.0f);
    w.Step(kDt);  // it sees 0.5 s left: the fade begins
    EXPECT_TRUE(u->IsFadingOut());
    // The frame that begins the fade already counts toward it: 0.25 s of the 0.5 s fade has gone,
    // which leaves half the level.
    EXPECT_NEAR(u->Volume(), 0.5f, 1e-5f);
}

TEST_F(SoundManagerTest, Voice_FollowsItsTargetAndKeepsItsPlaceWhenTheTargetDies) {
    auto d = Descriptor(5.0f);
    AudioUnit* u = Manager().Play(d, {1, 0, 0}, 1);
    EXPECT_EQ(u->Position(), Vec3(1, 0, 0));
    SceneObject& t = w.Create("Target");
    t.GetTransform().SetPosition({4, 5, 6});
    u->SetTarget(&t.GetTransform());
    w.Step(kDt);
    EXPECT_EQ(u->Position(), Vec3(4, 5, 6));
    // No frame passes between this move and the destruction, so the voice doesn't see the new
    // place and stays at the last one it followed, (4, 5, 6).
    t.GetTransform().SetPosition({7, 8, 9});
    w->Destroy(t);  // outside a frame: at once
    w.Step(kDt, 2);
    EXPECT_EQ(u->Position(), Vec3(4, 5, 6));
    EXPECT_TRUE(u->IsPlaying());
}

TEST_F(SoundManagerTest, Routing_FollowsTheDescriptorsGroup_UnknownValueKeepsTheLastOne) {
    AudioManager& m = Manager();
    m.enableRecycle = true;
    auto d = Descriptor(0.5f);
    using G = AudioData::MixerGroup;
    struct Case { G group; std::shared_ptr<AudioMixerGroup> want; };
    AudioUnit* u = m.Play(d);
    // The order of the rows matters: the unknown value 7 comes right after SoundFX and must leave
    // that group in place. Setting the descriptor is enough to route the voice again, no new play
    // is needed.
    for (Case c : {Case{G::Music, m.bgmMixerGroup}, Case{G::UI, m.uiMixerGroup}, Case{G::Env, m.envMixerGroup},
                   Case{G::OverlayMusic, m.overlayBgmMixerGroup}, Case{G::SoundFX, m.soundFxMixerGroup},
                   Case{static_cast<G>(7), m.soundFxMixerGroup}}) {
        d->mixerGroup = c.group;
        u->SetAudioData(d);
        // Without this check a group missing from the mixer would compare equal to a source with
        // no group.
        ASSERT_TRUE(c.want);
        EXPECT_EQ(u->AudioSource().outputAudioMixerGroup, c.want) << static_cast<int>(c.group);
    }
}

TEST_F(SoundManagerTest, Volumes_WriteTheExposedParametersInDecibels) {
    AudioManager& m = Manager();
    struct Case { void (AudioManager::*set)(float); float (AudioManager::*get)() const; float v; float db;
                  std::vector<const char*> params; };
    const std::vector<const char*> music{"Music Volume", "Overlay Music Volume"}, sfx{"Sound FX Volume", "UI Volume"},
        env{"Env Volume"};
    // The level is 70 * v - 70 with v held between 0 and 1: 0.5 gives -35 dB, 0.25 gives -52.5 dB,
    // and 0 as well as -1 give -70 dB. The getter returns the value as it was set, so 1.5 reads
    // back as 1.5 although the mixer gets 0 dB.
    for (const Case& c : {Case{&AudioManager::SetMusicVolume, &AudioManager::MusicVolume, 0.5f, -35, music},
                          Case{&AudioManager::SetMusicVolume, &AudioManager::MusicVolume, 1.5f, 0, music},
                          Case{&AudioManager::SetMusicVolume, &AudioManager::MusicVolume, 1.0f, 0, music},
                          Case{&AudioManager::SetMusicVolume, &AudioManager::MusicVolume, -1.0f, -70, music},
                          Case{&AudioManager::SetMusicVolume, &AudioManager::MusicVolume, 0.0f, -70, music},
                          Case{&AudioManager::SetSfxVolume, &AudioManager::SfxVolume, 0.25f, -52.5f, sfx},
                          Case{&AudioManager::SetEnvVolume, &AudioManager::EnvVolume, 0.75f, -17.5f, env}}) {
        (m.*c.set)(c.v);
        EXPECT_EQ((m.*c.get)(), c.v);
        for (const char* p : c.params) {
            // No row expects 1, so a read that leaves the variable untouched can't pass.
            float db = 1;
            EXPECT_TRUE(m.audioMixer->GetFloat(p, db)) << p;
            EXPECT_NEAR(db, c.db, 1e-4f) << p << " at " << c.v;
        }
    }
    float envDb = 0;
    m.audioMixer->GetFloat("Env Volume", envDb);
    EXPECT_NEAR(envDb, -17.5f, 1e-4f);  // music and effect settings leave it alone
}

TEST_F(SoundManagerTest, Queue_KeepsMaxPlusOne_PlaysOnePerGapAtXYZero) {
    AudioManager& m = Manager();
    m.playQueueMaxLength = 2;
    m.playQueueGap = 0.1f;
    auto d = Descriptor(5.0f);
    // With a maximum of 2 the queue takes three requests and drops the fourth.
    for (int i = 0; i < 4; ++i) m.PlayQueued({3, 4, 5}, d, 0.5f);
    EXPECT_EQ(m.playQueue.size(), 3u);
    w.Step(0.04f, 2);  // 0.08 s: not yet
    EXPECT_TRUE(m.audioUnits.empty());
    // The timer reaches 0.12 s, past the 0.1 s gap, and one request plays. Its x and y are kept
    // and z becomes 0.
    w.Step(0.04f);
    ASSERT_EQ(m.audioUnits.size(), 1u);
    EXPECT_EQ(m.audioUnits[0]->Position(), Vec3(3, 4, 0));
    EXPECT_NEAR(m.audioUnits[0]->Volume(), 0.5f, 1e-6f);
    w.Step(0.04f, 3);
    EXPECT_EQ(m.audioUnits.size(), 2u);

    // A missing descriptor still uses up its gap; an empty queue keeps the timer.
    m.playQueue.clear();
    m.PlayQueued({}, nullptr, 1);
    w.Step(0.04f, 3);
    EXPECT_TRUE(m.playQueue.empty());
    EXPECT_EQ(m.audioUnits.size(), 2u);
    m.PlayQueued({}, d, 1);
    w.Step(0.06f);  // the timer restarted when the empty entry was dequeued
    EXPECT_EQ(m.audioUnits.size(), 2u);
    w.Step(0.01f);
    // The timer stands at 0.06 + 0.01 = 0.07 s before this frame and at 0.13 s in it, so the
    // request plays here.
    w.Step(0.06f);
    EXPECT_EQ(m.audioUnits.size(), 3u);

    m.playQueueGap = 0;
    // Even with no gap a frame takes just one request from the queue, so three requests need three
    // frames.
    for (int i = 0; i < 3; ++i) m.PlayQueued({}, d, 1);
    for (size_t want : {4u, 5u, 6u}) {
        w.Step(0.01f);
        EXPECT_EQ(m.audioUnits.size(), want);
    }
}

TEST_F(SoundManagerTest, Queue_HoldsOneMoreThanItsMaxLength_ANegativeLengthDropsEveryRequest) {
    AudioManager& m = Manager();
    auto d = Descriptor(1.0f);
    struct Case { int32_t maxLength; size_t kept; };
    for (Case c : {Case{2, 3}, Case{0, 1}, Case{-1, 0}}) {
        // Each case starts from an empty queue, and no frame is stepped, so the size shows only
        // what PlayQueued let in.
        m.playQueue.clear();
        m.playQueueMaxLength = c.maxLength;
        for (int i = 0; i < 5; ++i) m.PlayQueued({}, d, 1);
        EXPECT_EQ(m.playQueue.size(), c.kept) << c.maxLength;
    }
}

TEST_F(SoundManagerTest, Queue_TimerKeepsItsValueWhileTheQueueIsEmpty) {
    AudioManager& m = Manager();
    m.playQueueGap = 0.1f;
    m.playQueueMaxLength = 5;
    auto d = Descriptor(5.0f);
    m.PlayQueued({}, d, 1);
    m.PlayQueued({}, d, 1);
    w.Step(0.1f);  // first plays, timer back to 0
    w.Step(0.06f); // second waits with 0.06 accumulated
    m.playQueue.clear();
    // Half a second would exceed the gap several times if the timer ran on. It stays at 0.06, so
    // the next request is still waiting at 0.09 s.
    w.Step(0.5f);  // empty: the timer does not advance
    m.PlayQueued({}, d, 1);
    w.Step(0.03f);
    EXPECT_EQ(m.audioUnits.size(), 1u);
    w.Step(0.02f);  // 0.06 + 0.03 + 0.02 >= 0.1
    EXPECT_EQ(m.audioUnits.size(), 2u);
}

// A manager whose data sets no reserve, placed in a scene (the last manager made is the
// instance): its first Instance read makes no voice, each play that finds no idle voice makes
// one from the template, and without recycling every play makes a voice and every finish
// destroys it.
TEST(SoundManagerFromData, WithoutAReserve_VoicesAreMadeByThePlaysThatNeedThem) {
    for (bool recycle : {true, false}) {
        SCOPED_TRACE(recycle ? "recycling" : "not recycling");
        test::JsonWorld w;
        ASSERT_TRUE(w.LoadText(std::string(R"({ "objects": [ { "name": "Sound", "components": [
            { "type": "AudioManager", "playingArea": "#playing", "idleArea": "#idle",
              "audioUnitPrefab": "assets/audio/Audio Unit.json", "enableRecycle": )") +
                               (recycle ? "true" : "false") + R"( } ],
            "children": [ { "id": "playing", "name": "Playing" }, { "id": "idle", "name": "Idle" } ] } ] })"))
            << (w.Problems().empty() ? "" : w.Problems()[0]);
        const size_t objects = w->Objects().size();
        AudioManager& m = AudioManager::Instance(w.world());
        ASSERT_EQ(&m, w.Get("Sound").GetComponent<AudioManager>());
        EXPECT_EQ(m.reservedAudioUnits, 0);
        EXPECT_EQ(w->Objects().size(), objects);  // the first read made nothing
        EXPECT_TRUE(m.spareAudioUnits.empty());
        auto d = Descriptor(0.5f);
        Ref<AudioUnit> a = m.Play(d);
        EXPECT_EQ(w->Objects().size(), objects + 1);
        a->Stop();  // outside a frame: destroyed at once when not recycled
        EXPECT_EQ(static_cast<bool>(a), recycle);
        Ref<AudioUnit> b = m.Play(d);
        EXPECT_EQ(a == b, recycle);
        EXPECT_EQ(w->Objects().size(), objects + 1);
        w.Step(0.25f, 3);  // b finishes by itself
        EXPECT_EQ(m.audioUnits.size(), recycle ? 1u : 2u);
        EXPECT_EQ(w->Objects().size(), objects + (recycle ? 1 : 0));
        EXPECT_EQ(static_cast<bool>(b), recycle);
    }
}

// Any descriptor plays: one no shared pointer owns (a component's member, a local) as well as
// a loaded asset. Its voice lets go of it when its sound is over, so an idle voice never reads
// a descriptor that may be gone by then.
TEST_F(SoundManagerTest, Play_ADescriptorNoSharedPointerOwns_PlaysAndIsLetGoWhenItsSoundEnds) {
    Ref<AudioUnit> u;
    {
        AudioData local;
        local.clips = {Tone(0.5f)};
        local.fade = {0.5f, 0};
        ASSERT_FALSE(local.Shared());
        u = local.Play(w.world(), {1, 2, 3});
        ASSERT_TRUE(u);
        EXPECT_TRUE(u->IsPlaying());
        EXPECT_EQ(u->GetAudioData(), &local);
        EXPECT_EQ(u->Position(), Vec3(1, 2, 3));
        w.Step(kDt);
        EXPECT_NEAR(u->Volume(), 0.5f, 1e-5f);  // the fade-in read from it, every frame
        w.Step(kDt, 2);
        EXPECT_TRUE(IsIdle(*u));
        EXPECT_EQ(u->GetAudioData(), nullptr);
    }
    w.Step(kDt, 2);  // the idle voice's frames, after the descriptor is gone
    auto owned = Descriptor(0.5f);
    EXPECT_EQ(owned->Play(w.world()), u.Get());  // shared ones stay with the idle voice, as before
    w.Step(kDt, 3);
    EXPECT_EQ(u->GetAudioData(), owned.get());
}

} // namespace
} // namespace hs
