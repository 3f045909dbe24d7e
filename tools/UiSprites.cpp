// Draws the UI's round sprites into PNGs: a soft ring for tap ripples and a soft disc for
// markers. White, so an image's colour tints them. Run by hand: ui-sprites OUT_DIR. The output
// is committed under data/assets/sprites/.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "engine/render/RenderTarget.h"

namespace {

constexpr int kSize = 128;

// Coverage of a pixel centre at distance d from the middle for a shape whose edge at `edge`
// fades over `soft` pixels.
float Fade(float d, float edge, float soft) { return std::clamp((edge - d) / soft, 0.0f, 1.0f); }

bool Write(const std::string& path, float (*alpha)(float)) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float dx = x + 0.5f - kSize * 0.5f, dy = y + 0.5f - kSize * 0.5f;
            float a = alpha(std::sqrt(dx * dx + dy * dy));
            uint8_t* p = &rgba[(static_cast<size_t>(y) * kSize + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(a * 255));
        }
    std::string err;
    if (!hs::RenderTarget::WritePng(path, rgba, kSize, kSize, err)) {
        std::cerr << "ui-sprites: " << err << "\n";
        return false;
    }
    std::cout << "wrote " << path << "\n";
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: ui-sprites OUT_DIR\n";
        return 2;
    }
    std::string dir = argv[1];
    constexpr float r = kSize * 0.5f - 2;
    bool ok = Write(dir + "/ripple.png", [](float d) { return Fade(d, r, 3) * Fade(r - 14, d, 10); });
    ok = Write(dir + "/disc.png", [](float d) { return Fade(d, r, 3); }) && ok;
    return ok ? 0 : 1;
}
