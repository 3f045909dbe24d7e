#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>


#include "app/WindowRun.h"
#include "engine/core/Component.h"
#include "engine/platform/FrameClock.h"
#include "support/PrivateXServer.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

using WindowRun = test::XServerTest;

// Stalls the loop twice for the same long wall-clock time: once while the window is shown (the
// next frame may take a long-frame step) and once right after the restore is queued, so the
// frame that sees the restore has a long real gap behind it and only the resume clamp keeps
// scaled time from jumping.
class Stalls : public Component {
public:
    static constexpr auto kStall = std::chrono::milliseconds(300);
    int frame = 0;
    float stepAfterPlainStall = -1;
    float stepAfterRestore = -1;
    float timeBefore = 0;

    void OnUpdate() override {
        ++frame;
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        if (frame == 6) stepAfterPlainStall = GetTime().time - timeBefore;
        if (frame == 12) {
            e.window.event = SDL_WINDOWEVENT_MINIMIZED;
            SDL_PushEvent(&e);
        }
        if (frame == 15) {
            e.window.event = SDL_WINDOWEVENT_RESTORED;
            SDL_PushEvent(&e);
        }
        if (frame == 16) stepAfterRestore = GetTime().time - timeBefore;
        timeBefore = GetTime().time;
        if (frame == 5 || frame == 15) std::this_thread::sleep_for(kStall);
    }
};

TEST_F(WindowRun, FirstFrameAfterARestore_AdvancesScaledTimeByOneResumeStepDespiteALongGap) {
    test::TestWorld w;
    auto& stalls = w.Create("Stalls").AddComponent<Stalls>();
    app::WindowRunOptions o;
    o.frames = 20;
    o.width = 120;
    o.height = 160;
    int rc = app::RunWindow(w.world(), o);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(stalls.frame, 20);
    // The stall is long enough to matter: without a pause it costs a full long-frame step.
    EXPECT_NEAR(stalls.stepAfterPlainStall, FrameClock::kMaxDelta, 1e-5f);
    EXPECT_GT(stalls.stepAfterRestore, 0.0f);
    EXPECT_LE(stalls.stepAfterRestore, FrameClock::kResumeDelta + 1e-6f);
}

} // namespace
