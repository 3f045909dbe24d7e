// Counts every heap allocation of this test program, so that sounds started mid-game through
// the sound manager can be shown to allocate nothing: the voices come from the spares made at
// the first Instance read, the clips' samples were read with their descriptors and their
// buffers made then too.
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

TEST(SoundManagerAllocations, SoundsStartedMidGame_FinishingOrStopped_AllocateNothing) {
    test::TestWorld w{WorldSettings{.dataDir = HS_TEST_DATA_DIR}};
    AudioManager& m = AudioManager::Instance(w.world());
    ASSERT_TRUE(m.category);
    std::vector<std::shared_ptr<const AudioData>> oneShots, loops;
    for (const auto& d : m.category->audioDataList) {
        for (const auto& clip : d->clips) EXPECT_TRUE(clip->IsAudioDataLoaded()) << clip->Path();  // with the descriptor
        (d->loop ? loops : oneShots).push_back(d->Shared());
    }
    ASSERT_FALSE(oneShots.empty());
    ASSERT_FALSE(loops.empty());

    // One-shots end by their scheduled finish, loops by a stop (and fade out); a few overlap.
    // The same stretch twice: in the first the world's own lists (delayed calls, reparenting)
    // reach their size, as they have in a level long before its first sound.
    auto stretch = [&] {
        AudioUnit* loop = nullptr;
        for (int frame = 0; frame < 240; ++frame) {
            if (frame % 12 == 0) m.Play(oneShots[static_cast<size_t>(frame / 12) % oneShots.size()], {1, 2, 3}, 0.5f);
            if (frame == 30) loop = m.Play(loops.front());
            if (frame == 90) loop->Stop();
            w.Step(1.0f / 60);
        }
    };
    stretch();
    const size_t before = test::AllocationCount();
    stretch();
    EXPECT_EQ(test::AllocationCount() - before, 0u);
    EXPECT_GE(m.audioUnits.size(), 3u);
    // Every voice came from the spares: none had to be made while sounds played.
    EXPECT_FALSE(m.spareAudioUnits.empty());
    EXPECT_EQ(m.audioUnits.size() + m.spareAudioUnits.size(), static_cast<size_t>(m.reservedAudioUnits));
    EXPECT_FALSE(m.idleAudioUnits.empty());  // finished voices went back to the pool
}

} // namespace
} // namespace hs
