// Draws the UI's plain sprites into PNGs: a soft ring for tap ripples, a soft disc for markers
// and coins, and a five-pointed star for the result's stars. White, so an image's colour tints them. Run by hand: ui-sprites OUT_DIR. The output
// is committed under data/assets/sprites/.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/RenderTarget.h"

namespace {

constexpr int kSize = 128;

// Coverage of a pixel centre at distance d from the middle for a shape whose edge at `edge`
// fades over `soft` pixels.
float Fade(float d, float edge, float soft) { return std::clamp((edge - d) / soft, 0.0f, 1.0f); }

// Coverage at (dx, dy) from the middle, y up, for a shape drawn by its outline.
template <class Alpha> bool WriteShape(const std::string& path, Alpha alpha);

bool Write(const std::string& path, float (*alpha)(float)) {
    return WriteShape(path, [alpha](float dx, float dy) { return alpha(std::sqrt(dx * dx + dy * dy)); });
}

// A star of five points: inside when the point is within the outline of ten corners, faded
// over a pixel and a half at the edge.
float Star(float dx, float dy) {
    constexpr float kPi = 3.14159265f, outer = kSize * 0.5f - 3, inner = outer * 0.45f;
    float angle = std::atan2(dx, dy);  // from the top, clockwise
    float sector = 2 * kPi / 10;
    float a = std::fmod(angle + 2 * kPi, 2 * sector);
    // The edge between an outer corner (a = 0) and the inner one beside it (a = sector).
    float t = a > sector ? 2 * sector - a : a;
    auto corner = [&](float r, float at) { return std::pair{r * std::sin(at), r * std::cos(at)}; };
    auto [ox, oy] = corner(outer, 0);
    auto [ix, iy] = corner(inner, sector);
    // The distance to the edge's line in the sector's frame, signed inside positive.
    float px = std::sqrt(dx * dx + dy * dy) * std::sin(t), py = std::sqrt(dx * dx + dy * dy) * std::cos(t);
    float ex = ix - ox, ey = iy - oy, len = std::sqrt(ex * ex + ey * ey);
    float side = ((px - ox) * ey - (py - oy) * ex) / len;
    return std::clamp(side / 1.5f + 0.5f, 0.0f, 1.0f);
}

template <class Alpha> bool WriteShape(const std::string& path, Alpha alpha) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float dx = x + 0.5f - kSize * 0.5f, dy = y + 0.5f - kSize * 0.5f;
            float a = alpha(dx, -dy);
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
    ok = WriteShape(dir + "/star.png", Star) && ok;
    return ok ? 0 : 1;
}
