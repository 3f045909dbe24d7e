#pragma once
// The interactive loop: a window with the world drawn into it every frame, real frame time
// from SDL's performance counter (clamped), SDL events turned into the world's input,
// Alt+Enter for fullscreen, and the Display's visibility listeners told when the window is
// minimised or hidden and shown again.
#include <memory>
#include <string>

namespace hs {
class World;
}

namespace hs::app {

struct WindowRunOptions {
    long frames = -1;             // stop after N frames; -1 runs until the window closes
    std::string screenshotPath;   // written after frame screenshotFrame (or the last)
    long screenshotFrame = -1;
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    bool hidden = false;          // for tests: the window is made but not shown
    // 0: each frame steps the world by the real time since the last. Otherwise the world goes
    // in steps of this many seconds, as many as the real time asks for (a few at most per
    // frame), so that a bot plays frame for frame as it does headless.
    float fixedStep = 0;
    // The 3D scene drawn at fewer pixels while frames come slower than the display's refresh
    // (see SceneScale); the UI keeps the full resolution.
    bool sceneScale = false;
    // With fixedStep 0: a slow frame is played as several steps (FrameClock::Step), so game
    // time keeps to real time down to a few frames per second; otherwise a frame is one step of
    // at most FrameClock::kMaxDelta.
    bool keepRealTime = false;
};

// True when a real display is there to open a window on.
bool WindowAvailable();

// 0 when the loop ended (closed, or the frames ran out); 1 with one line logged when no window
// can be opened (the caller then falls back to a headless run). In a browser the loop is the
// page's per-frame callback: RunWindow returns 0 as soon as it is started, and `keep` (what the
// world and its frame taps need) lives as long as the loop.
int RunWindow(World& world, const WindowRunOptions& options, std::shared_ptr<void> keep = {});
// True where RunWindow returns while its loop goes on (the browser).
bool LoopOutlivesRun();

} // namespace hs::app
