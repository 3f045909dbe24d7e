// Counts every heap allocation of this test program, so that the sound stage of a frame can be
// shown to allocate nothing once its sources, voices and buffers exist: with sources starting,
// stopping, changing clips and being disabled and enabled again, and with the mix written out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixCapture.h"
#include "engine/audio/SoundSource.h"
#include "support/CountingAllocatorDefinitions.h"
#include "support/Scratch.h"
#include "support/TestWorld.h"

namespace hs {
namespace {

AssetRef<AudioClip> Tone(const char* name, int16_t level) {
    return AssetRef<AudioClip>(AudioClip::FromSamples(name, std::vector<int16_t>(4800, level), 1, 48000));
}

TEST(AudioAllocations, SoundFramesAllocateNothing_AsSourcesStartStopSwapClipsAndComeBack) {
    test::TestWorld w;
    AudioSystem& audio = w->System<AudioSystem>();
    ASSERT_TRUE(audio.HasOutput());
    MixCapture capture;
    std::string error;
    ASSERT_TRUE(capture.Open((test::ScratchDir("audio-allocations") / "mix.wav").string(), AudioSystem::kFrequency, error))
        << error;
    audio.SetCapture(&capture);

    const AssetRef<AudioClip> clips[] = {Tone("low", 3000), Tone("high", 9000)};
    for (const auto& c : clips) audio.Prepare(c.Shared());
    std::vector<SoundSource*> sources;
    for (int i = 0; i < 6; ++i) {
        auto& s = w.Create("S" + std::to_string(i)).AddComponent<SoundSource>();
        s.clip = clips[0];
        sources.push_back(&s);
    }
    sources[0]->Play();
    w.Step(1.0f / 60, 2);

    float loudest = 0;
    const size_t before = test::AllocationCount();
    for (int frame = 0; frame < 120; ++frame) {
        SoundSource& s = *sources[static_cast<size_t>(frame) % sources.size()];
        switch (frame % 4) {
            case 0: s.clip = clips[frame / 4 % 2]; s.Play(); break;
            case 1: s.SetEnabled(false); break;  // a pooled voice put away...
            case 2: s.SetEnabled(true); s.PlayDelayed(0.01f); break;  // ...and taken out again
            default: s.Stop(); break;
        }
        // Frames of uneven length: the frame's share of samples changes from frame to frame.
        w.Step(frame % 3 == 0 ? 1.0f / 30 : 1.0f / 60);
        loudest = std::max(loudest, audio.LastMixRms());
    }
    EXPECT_EQ(test::AllocationCount() - before, 0u);
    EXPECT_GT(loudest, 0.0f);  // really mixed
    audio.SetCapture(nullptr);
    EXPECT_TRUE(capture.Finish(error)) << error;
}

} // namespace
} // namespace hs
