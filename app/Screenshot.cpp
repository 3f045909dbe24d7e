/*
 * Draws a world into an offscreen framebuffer and turns its pixels into a PNG. RunOffscreen steps
 * the world frame by frame, while RenderScreenshot draws it once as it stands; both set the
 * display size first and build an Offscreen of the same size. Shoot renders, reads the pixels back
 * and passes them to WritePngFile. Failures travel up as false with an error text, which
 * RunOffscreen logs and turns into status 1.
 */
#include "app/Screenshot.h"

#include <memory>
#include <new>
#include <vector>

#include <stb/stb_image_write.h>

#include "app/FileWriter.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Display.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderTarget.h"

namespace hs::app {

namespace {

// The context, the renderer and the target of one offscreen run, made in that order.
struct Offscreen {
    std::unique_ptr<Window> window;
    std::unique_ptr<GLRenderer> renderer;
    std::unique_ptr<RenderTarget> target;

    // Stops at the first step that fails, with `error` set; whatever was already made stays in the
    // members for the destructor to free.
    bool Make(int width, int height, std::string& error) {
        WindowOptions wo;
        wo.offscreen = true;
        wo.hidden = true;
        wo.width = width;
        wo.height = height;
        window = Window::Create(wo, error);
        if (!window) return false;
        renderer = std::make_unique<GLRenderer>();
        if (!renderer->Ready()) {
            error = "the renderer could not start";
            return false;
        }
        target = std::make_unique<RenderTarget>(width, height);
        if (!target->Valid()) {
            error = "cannot make an offscreen framebuffer of that size";
            return false;
        }
        return true;
    }
    ~Offscreen() {
        // GL objects go before the context that owns them.
        target.reset();
        renderer.reset();
        window.reset();
    }
};

} // namespace

bool WritePngFile(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                  std::string& error) {
    // The cast comes first so the product is computed in size_t, not int. A 540x960 image needs
    // 2,073,600 bytes; a longer buffer passes and its tail is ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        error = "no image to write";
        return false;
    }
    // The encoder is C: no exception may pass through it, so a failed append is only noted.
    struct Encoded {
        std::vector<unsigned char> bytes;
        bool failed = false;
    } png;
    // Captures nothing, so it converts to the plain function pointer stb expects; the Encoded
    // object arrives through `context`. After one failure, later chunks are dropped.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<Encoded*>(context);
        auto* bytes = static_cast<unsigned char*>(data);
        try {
            if (!out->failed) out->bytes.insert(out->bytes.end(), bytes, bytes + size);
        } catch (const std::bad_alloc&) {
            out->failed = true;
        }
    };
    // The encoder cannot see a failed append, so its own success is not enough and `failed` is
    // checked too. The last argument is the row stride in bytes, 2160 for a width of 540.
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4) || png.failed) {
        error = "not enough memory to encode a " + std::to_string(width) + "x" + std::to_string(height) + " image";
        return false;
    }
    // Reached only with a complete encoding, so an encoding failure never touches the file at
    // `path`.
    return WriteWholeFile(path, png.bytes.data(), png.bytes.size(), error);
}

namespace {

// Renders again even if this frame was drawn before, and reads back from that same target.
bool Shoot(World& world, Offscreen& o, const std::string& path, std::string& error) {
    int w = o.target->Width(), h = o.target->Height();
    // The largest size takes gigabytes between the pixels and their encoding.
    try {
        o.renderer->Render(world, w, h, o.target->Framebuffer());
        return WritePngFile(path, o.target->ReadPixels(), w, h, error);
    } catch (const std::bad_alloc&) {
        error = "not enough memory for a " + std::to_string(w) + "x" + std::to_string(h) + " screenshot";
        return false;
    }
}

} // namespace

int RunOffscreen(World& world, const OffscreenRunOptions& options) {
    int w = options.width > 0 ? options.width : 540, h = options.height > 0 ? options.height : 960;
    // Set before the first step, so the world runs with the size it will be drawn at.
    world.System<Display>().SetSize(w, h);
    Offscreen o;
    std::string error;
    if (!o.Make(w, h, error)) {
        Log::Error("offscreen: ", error);
        return 1;
    }
    long frames = options.frames > 0 ? options.frames : 1;
    // A frame outside 1 to `frames` falls back to the last: with 10 frames, both -1 and 12 shoot
    // after frame 10.
    long shotAt = options.screenshotFrame > 0 && options.screenshotFrame <= frames ? options.screenshotFrame : frames;
    for (long f = 1; f <= frames; ++f) {
        world.Step(options.dt);
        if (f == shotAt && !options.screenshotPath.empty()) {
            // A failed screenshot ends the run at once; the remaining frames are not stepped.
            if (!Shoot(world, o, options.screenshotPath, error)) {
                Log::Error("screenshot: ", options.screenshotPath, ": ", error);
                return 1;
            }
            Log::Info("screenshot: wrote ", options.screenshotPath, " at frame ", f);
        } else {
            o.renderer->Render(world, w, h, o.target->Framebuffer());
        }
    }
    return 0;
}

// The display keeps the new size afterwards; the context and target are built for this one picture
// and freed on return.
bool RenderScreenshot(World& world, int width, int height, const std::string& path, std::string& error) {
    world.System<Display>().SetSize(width, height);
    Offscreen o;
    return o.Make(width, height, error) && Shoot(world, o, path, error);
}

} // namespace hs::app
