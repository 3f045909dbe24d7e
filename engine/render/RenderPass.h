#pragma once
// The renderer is a list of passes run in order each frame (GLRenderer builds it): each pass
// owns the GL objects it draws with, reads what the passes before it left in the Frame, and
// sets the GL state it needs. A pass that needs another's output (the batches of the gather
// pass, the scene target) is handed that pass or object when it is made.
#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/Mat4.h"
#include "engine/core/Vector.h"

namespace hs {

class Camera;
class Light;
class World;

// What the last frame drew.
struct RenderStats {
    int drawCalls = 0;     // every glDraw* call, shadow, scene, grading and UI alike
    int meshesDrawn = 0;   // mesh renderers in the main pass (outlines not counted)
    int meshesCulled = 0;  // live mesh renderers left out of the main pass as unseen
    int shadowCasters = 0; // mesh renderers drawn into the shadow map
};

inline constexpr int kMaxPointLights = 8;
// The light every surface gets whatever its facing.
inline constexpr Color kAmbient{0.38f, 0.40f, 0.45f, 1};

struct SceneLights {
    Vec3 sunDir{0.3f, -1.0f, 0.5f};
    Color sunColor{0, 0, 0, 1};
    float shadowStrength = 0;
    const Light* shadowLight = nullptr;
    const Light* points[kMaxPointLights] = {};
    int pointCount = 0;
};

// One frame as the passes share it.
struct Frame {
    World& world;
    RenderStats& stats;
    uint64_t number;
    Camera* camera;          // null: only the grading and the UI are drawn
    unsigned target;         // the framebuffer graded into (0: the window)
    int outWidth, outHeight; // the target's pixels, which the UI is drawn at
    int width, height;       // the scene's pixels, fewer when the world is drawn scaled
    unsigned sceneFbo;       // the framebuffer the scene passes draw into
    Mat4 viewProj;           // the camera's, at the scene's aspect
    SceneLights lights;
    bool hasShadow = false;  // a shadow box was placed: lightSpace holds it
    Mat4 lightSpace;
    unsigned shadowMap = 0;  // the depth texture the lit passes read
};

class RenderPass {
public:
    virtual ~RenderPass() = default;
    // Once per loaded scene, before its first frame: room in the pass's lists, so that a
    // steady frame allocates nothing.
    virtual void Prepare(World& world) {}
    virtual void Run(Frame& frame) = 0;
};

} // namespace hs
