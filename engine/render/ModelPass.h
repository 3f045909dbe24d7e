#pragma once
// The renderer's pass for glTF models (ModelRenderer): gathers the live model renderers the
// camera or the shadow box sees, works out each one's pose into one palette for the frame (a
// float texture the scene and shadow programs read their joints from, uploaded once per
// frame), and draws them instanced: one draw per model, run of one texture and pass. Models
// nothing animates share one pose per model and frame.
//
// It draws with the program bound by the caller (the scene's or the shadow's), whose vertex
// shader skins with shaders/skin.glsl; it owns its buffers, textures and lists, kept between frames
// so that a steady frame allocates nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Mat4.h"
#include "engine/core/Vector.h"
#include "engine/render/DrawInstance.h"

namespace hs {

class World;
class Asset;
class Model;
class ModelRenderer;
struct Frustum;

class ModelPass {
public:
    // The texture unit the palette is bound to while drawing.
    static constexpr int kPaletteUnit = 2;

    ModelPass();
    ~ModelPass();
    ModelPass(const ModelPass&) = delete;
    ModelPass& operator=(const ModelPass&) = delete;

    // Once per loaded scene: uploads every model the scene names and makes room in the lists.
    void Prepare(World& world);
    // Sorts this frame's models into batches and uploads their instances and the palette.
    void Gather(World& world, const Frustum& view, const Frustum* shadow);
    // Draws the shadow casters or the seen opaque models with the program bound now; returns
    // the draw calls made. `white` is the texture of parts without one.
    int Draw(bool shadow, unsigned white);

    int Drawn() const { return drawn_; }
    int ShadowCasters() const { return casters_; }
    int Culled() const { return culled_; }

private:
    struct GpuModel {
        std::weak_ptr<const Asset> asset;
        const Model* model = nullptr;
        unsigned vao = 0, vbo = 0, ebo = 0;
        std::vector<unsigned> textures;  // per part, 0 for none
        uint64_t restFrame = 0;           // the frame restBase was written for
        int restBase = -1;
    };
    struct Seen {
        const ModelRenderer* r;
        int gpu;
        bool inView, inShadow;
    };
    struct Batch {
        int gpu, first, count;
    };

    int GpuFor(const Model& model);
    void Release(size_t index);
    int PaletteFor(const Seen& s);
    void UploadPalette();

    std::vector<std::unique_ptr<GpuModel>> gpu_;
    std::vector<Seen> seen_;
    std::vector<DrawInstance> instances_;
    std::vector<Batch> shadowBatches_, opaqueBatches_;
    std::vector<float> palette_;  // 12 floats per entry
    unsigned instanceVbo_ = 0, paletteTex_ = 0;
    int paletteRows_ = 0;
    uint64_t frame_ = 0;
    int drawn_ = 0, casters_ = 0, culled_ = 0;
};

} // namespace hs
