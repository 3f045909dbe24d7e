#pragma once
// An image file under the data folder used as a sprite: its pixel size (read from the file's
// header), the border that stays unstretched when drawn sliced, and the pixels per world unit
// for sprites drawn in the world. Loaded by path like any asset; the renderer uploads the
// pixels itself from FullPath().
#include <string>

#include "engine/core/Vector.h"
#include "engine/data/Asset.h"

namespace hs {

class Sprite : public Asset {
public:
    Vec4 border;  // left, bottom, right, top, in pixels
    float pixelsPerUnit = 100;

    int Width() const { return width_; }
    int Height() const { return height_; }
    Vec2 PixelSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    const std::string& FullPath() const { return fullPath_; }

    bool LoadFile(const std::string& fullPath, std::string& error) override;

private:
    std::string fullPath_;
    int width_ = 0, height_ = 0;
};

} // namespace hs
