// Counts every heap allocation of this test program, so that playing a pattern can be shown to
// allocate nothing however long a game goes on.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/services/Haptics.h"
#include "support/CountingAllocatorDefinitions.h"

namespace hs {
namespace {

TEST(Haptics, RecordKeepsTheLastCallsOldestFirst_AndPlayingAllocatesNothing) {
    World world;
    Haptics& haptics = Haptics::Of(world);
    const size_t before = test::AllocationCount();
    const size_t plays = Haptics::kKept * 3 + 5;
    for (size_t i = 0; i < plays; ++i)
        haptics.Play(i % 2 ? HapticTypes::None : HapticTypes::LightImpact, false, false, nullptr, static_cast<int>(i));
    EXPECT_EQ(test::AllocationCount() - before, 0u);

    ASSERT_EQ(haptics.Requests().size(), Haptics::kKept);
    EXPECT_EQ(haptics.Requests().front().controllerID, static_cast<int>(plays - Haptics::kKept));
    EXPECT_EQ(haptics.Requests().back().controllerID, static_cast<int>(plays - 1));
    EXPECT_EQ(haptics.Requests().back().type, HapticTypes::LightImpact);
    EXPECT_EQ(haptics.Vibrations().size(), Haptics::kKept);  // None never vibrates
    haptics.Reset();
    EXPECT_TRUE(haptics.Requests().empty() && haptics.Vibrations().empty());
}

} // namespace
} // namespace hs
