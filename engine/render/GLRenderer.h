#pragma once
// The OpenGL 3.3 core forward renderer: draws a world's main camera view (meshes lit by the
// sun with its shadow map and by point lights, outlines, sprites, lines, billboard particles,
// world text), grades it with the post volumes, and draws the UI canvases over it. It owns
// its GL objects and needs the context that was current when it was made for its whole life.
//
// Meshes are drawn only where they can be seen: the main pass skips what lies outside the
// camera's view, the shadow pass what lies outside the sun's shadow box. Those left are drawn
// instanced, one draw per primitive mesh and pass (the transparent ones per run of the same
// mesh in their back-to-front order), with each one's placement and material values read per
// instance rather than set as uniforms per object.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Mat4.h"
#include "engine/render/DrawInstance.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Mesh.h"

namespace hs {

class World;
class Camera;
class Canvas;
class UIGraphic;
class MeshRenderer;
class ModelPass;
class Transform;

struct DrawVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Color color;
};

// Compiles a vertex and a fragment body with the platform's prelude and links them; 0 with the
// compilers' and linker's messages added to `log` when either fails. Passes of their own share it.
unsigned LinkShaderProgram(const char* vertex, const char* fragment, std::string& log);

class GLRenderer {
public:
    GLRenderer();
    ~GLRenderer();
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Draws one frame into framebuffer `target` (0: the window) of width × height pixels.
    void Render(World& world, int width, int height, unsigned target = 0);
    bool Ready() const { return ready_; }
    // What the last Render drew.
    struct FrameStats {
        int drawCalls = 0;     // every glDraw* call, shadow, scene, grading and UI alike
        int meshesDrawn = 0;   // mesh renderers in the main pass (outlines not counted)
        int meshesCulled = 0;  // live mesh renderers left out of the main pass as unseen
        int shadowCasters = 0; // mesh renderers drawn into the shadow map
    };
    const FrameStats& LastFrame() const { return stats_; }
    int DrawCalls() const { return stats_.drawCalls; }

private:
    struct GpuMesh { unsigned vao = 0, vbo = 0, ebo = 0; int count = 0; };
    struct Uniforms;
    struct SceneLights;
    using Instance = DrawInstance;
    struct Batch {
        MeshKind kind;
        int first, count;  // a range of instances_
        float outline;     // the outline's width in pixels; 0 for plain meshes
    };
    // A mesh renderer seen by the camera or the shadow box this frame.
    struct Seen {
        const MeshRenderer* r;
        Mat4 model;
        bool posed;
        Color base, emission;
        bool lit;
        float depth;  // squared distance from the camera
    };

    const GpuMesh& MeshFor(MeshKind kind);
    void CollectPoses(World& world);
    void SetPose(const Transform* t, const Mat4& pose);
    // Sorts the live mesh renderers into this frame's batches and uploads their instances.
    void GatherMeshes(World& world, const Mat4& viewProj, const Camera& cam);
    void AddInstance(const Seen& s, Color color, Color emission, bool lit, bool needNormals);
    void DrawBatches(const std::vector<Batch>& batches, bool shadow);
    void Draw(unsigned mode, int count, bool indexed, int instances = 1);
    // The drawn placement of a mesh: its transform's, moved by the poses of its character.
    Mat4 ModelOf(const Transform& t) const;
    unsigned TextureFor(const std::string& path);
    // Once per loaded scene: loads the textures of every image and sprite, shown or not, and
    // makes room in the frame's lists, so that what is first shown in play is drawn without
    // reading a file or growing a list.
    void PrepareScene(World& world);
    // `stretched`: the scene is drawn smaller than the target it is graded into.
    void EnsureSceneTarget(int width, int height, bool stretched);
    void PlaceShadowBox(const Camera& cam, const SceneLights& lights);
    void ShadowPass();
    void SetLights(const SceneLights& lights);
    // Vertices already in world (or screen) space, white, unlit: sprites, lines, particles, text, UI.
    void SetUnlitUniforms(const Mat4& viewProj);
    void DrawSpritesLinesParticles(World& world, const Camera& cam);
    // Particles as camera-facing soft discs, tinted by the scene's ambient and sun light.
    void DrawParticles(World& world, const Camera& cam, const SceneLights& lights);
    void EnsureFont(const World& world);
    void DrawWorldText(World& world, const Camera& cam);
    void DrawUI(World& world, int width, int height);
    void Grade(World& world, unsigned target, int width, int height);
    void DrawDynamic(const std::vector<DrawVertex>& v, unsigned texture, bool alphaTexture);
    // Collects quads into vertices_ for one draw while the texture stays the same; Flush draws
    // what was collected.
    void Queue(unsigned texture, bool alphaTexture);
    void Flush();
    void AppendText(std::vector<DrawVertex>& out, const std::string& text, Vec3 origin, Vec3 right, Vec3 up,
                    float scale, Color color, float alignX, float boxWidth);
    // The width of the text's widest line at font scale 1.
    float WidestLine(const std::string& text) const;

    bool ready_ = false;
    unsigned program_ = 0, shadowProgram_ = 0, postProgram_ = 0;
    unsigned dynVao_ = 0, dynVbo_ = 0, emptyVao_ = 0, instanceVbo_ = 0;
    unsigned shadowFbo_ = 0, shadowTex_ = 0;
    unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    unsigned msFbo_ = 0, msColor_ = 0;
    int samples_ = 0;  // 0: the scene is drawn straight into sceneFbo_
    int sceneW_ = 0, sceneH_ = 0;
    bool sceneStretched_ = false;
    unsigned whiteTex_ = 0, fontTex_ = 0, particleTex_ = 0;
    std::map<MeshKind, GpuMesh> meshes_;
    std::map<std::string, unsigned> textures_;
    // This frame's world-space pose offsets of posed characters and their limbs: a handful, so
    // a list looked through beats a hashed map that allocates its nodes anew every frame.
    std::vector<std::pair<const Transform*, Mat4>> poses_;
    std::vector<const Transform*> open_;
    uint64_t frame_ = 0;
    uint64_t preparedLoads_ = ~uint64_t{0};  // the world's scene load count the textures were prepared for
    const World* preparedWorld_ = nullptr;
    FrameStats stats_;
    // This frame's batches, kept between frames so a steady frame allocates nothing.
    std::vector<Instance> instances_;
    std::vector<Seen> seen_;
    std::vector<uint32_t> shadowByKind_[7], opaqueByKind_[7], transparent_;
    std::vector<Batch> shadowBatches_, opaqueBatches_, outlineBatches_, transparentBatches_;
    std::vector<MeshRenderer*> scratch_;
    std::vector<DrawVertex> vertices_, scratchVertices_;
    std::vector<Canvas*> canvases_;
    std::vector<UIGraphic*> graphics_;
    unsigned queuedTexture_ = 0;
    bool queuedAlpha_ = false;
    int alphaTex_ = -1;  // the value uAlphaTex holds; -1 unknown
    std::unique_ptr<Uniforms> u_;
    std::unique_ptr<ModelPass> models_;  // glTF models, skinned
    FontAtlas font_;
    bool fontTried_ = false;
    Mat4 lightSpace_;
    bool hasShadow_ = false;
};

} // namespace hs
