// Counts every heap allocation of this test program, so that sounds started mid-game through
// the sound manager can be shown to allocate nothing: the voices come from the spares made at
// the first Instance read, the clips' buffers were made then too.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/data/Resources.h"
#include "game/audio/AudioCategory.h"
#include "game/audio/AudioData.h"
#include "game/audio/AudioManager.h"
#include "game/audio/AudioUnit.h"
#include "support/CountingAllocatorDefinitions.h"
#include "support/TestWorld.h"

namespace hs {
namespace {

TEST(SoundManagerAllocations, SoundsStartedAndStoppedMidGame_AllocateNothing) {
    test::TestWorld w;
    Resources::Of(w.world()).SetDataDir(HS_TEST_DATA_DIR);
    AudioManager& m = AudioManager::Instance(w.world());
    ASSERT_TRUE(m.category);
    ASSERT_GE(m.spareAudioUnits.size(), 4u);
    // The catalogue's sounds, looping and ended by a stop: a voice's scheduled finish is the
    // sequence system's.
    std::vector<std::shared_ptr<const AudioData>> sounds;
    for (const auto& d : m.category->audioDataList) {
        for (const auto& clip : d->clips) EXPECT_TRUE(clip->IsAudioDataLoaded()) << clip->Path();  // with the descriptor
        auto looped = std::make_shared<AudioData>();
        looped->clips = d->clips;
        looped->mixerGroup = d->mixerGroup;
        looped->loop = true;
        sounds.push_back(looped);
    }
    w.Step(1.0f / 60, 2);

    std::vector<AudioUnit*> playing;
    playing.reserve(4);
    const size_t before = test::AllocationCount();
    for (int frame = 0; frame < 60; ++frame) {
        if (frame % 3 == 0 && playing.size() < 4)
            playing.push_back(m.Play(sounds[static_cast<size_t>(frame) % sounds.size()], {1, 2, 3}, 0.5f));
        if (frame % 15 == 14) {
            for (AudioUnit* u : playing) u->Stop();
            playing.clear();
        }
        w.Step(1.0f / 60);
    }
    EXPECT_EQ(test::AllocationCount() - before, 0u);
    EXPECT_GE(m.audioUnits.size(), 4u);
    EXPECT_FALSE(m.idleAudioUnits.empty());  // stopped voices went back to the pool
}

} // namespace
} // namespace hs
