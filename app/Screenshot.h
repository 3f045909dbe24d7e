#pragma once
// Offscreen drawing with no display: a GL context on SDL's offscreen driver, the world drawn
// into a framebuffer of the asked size and read back into a PNG file.
#include <cstdint>
#include <string>
#include <vector>

namespace hs {
class World;
}

namespace hs::app {

struct OffscreenRunOptions {
    long frames = 1;              // frames to step; at least 1
    std::string screenshotPath;   // empty: no screenshot
    long screenshotFrame = -1;    // 1-based frame to shoot after; -1 the last
    int width = 540;
    int height = 960;
    float dt = 1.0f / 60.0f;      // the fixed step each frame hands the world
};

// Steps the world `frames` times, drawing each frame offscreen, and writes the screenshot
// after frame `screenshotFrame`. 0 on success; 1 with one line logged when no GL context can
// be made or the file cannot be written.
int RunOffscreen(World& world, const OffscreenRunOptions& options);

// Encodes the pixels (top row first) in memory and writes the PNG whole, or nothing: a failed
// write (a full disk) leaves no partial file. `error` is one line without the path.
bool WritePngFile(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                  std::string& error);

// Draws the world as it is now (no step) into width × height and writes the PNG.
bool RenderScreenshot(World& world, int width, int height, const std::string& path, std::string& error);

} // namespace hs::app
