#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "app/WindowRun.h"
#include "engine/core/Component.h"
#include "engine/platform/Display.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

// Starts a private X server for the test's life, when Xvfb is installed.
class XServer {
public:
    XServer() {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return;
        display_ = ":" + std::to_string(90 + getpid() % 50);
        pid_ = fork();
        if (pid_ == 0) {
            execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", "800x1000x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        int status;
        if (pid_ < 0 || waitpid(pid_, &status, WNOHANG) != 0) pid_ = -1;
    }
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Running() const { return pid_ > 0; }
    const std::string& Name() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Pushes a minimise at one frame and a restore at a later one, through SDL's own queue, and
// records the scaled dt of the frame after the restore.
class Script : public Component {
public:
    int frame = 0;
    float dtAfterRestore = -1;
    void OnUpdate() override {
        ++frame;
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        if (frame == 100) {
            e.window.event = SDL_WINDOWEVENT_MINIMIZED;
            SDL_PushEvent(&e);
        }
        if (frame == 101) std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (frame == 102) {
            e.window.event = SDL_WINDOWEVENT_RESTORED;
            SDL_PushEvent(&e);
        }
        if (frame == 103) dtAfterRestore = GetTime().deltaTime;
    }
};

TEST(WindowRun, UnderX_RunsFramesAndPassesMinimiseRestoreToTheListenerWithAClampedStep) {
    XServer x;
    if (!x.Running()) GTEST_SKIP() << "no X server could be started (Xvfb missing)";
    setenv("DISPLAY", x.Name().c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    test::TestWorld w;
    auto& script = w.Create("Script").AddComponent<Script>();
    std::vector<bool> calls;
    w.world().System<Display>().AddVisibilityListener([&](bool v) { calls.push_back(v); });
    app::WindowRunOptions o;
    o.frames = 300;
    o.width = 120;
    o.height = 160;
    int rc = app::RunWindow(w.world(), o);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(script.frame, 300);
    EXPECT_EQ(calls, (std::vector<bool>{false, true}));
    EXPECT_GE(script.dtAfterRestore, 0.0f);
    EXPECT_LE(script.dtAfterRestore, 1.0f / 60.0f + 1e-6f);
}

} // namespace
