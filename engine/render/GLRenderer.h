#pragma once
// The OpenGL 3.3 core forward renderer: draws a world's main camera view (meshes lit by the
// sun with its shadow map and by point lights, outlines, sprites, lines, billboard particles,
// world text), grades it with the post volumes, and draws the UI canvases over it. It owns
// its GL objects and needs the context that was current when it was made for its whole life.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Mat4.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Mesh.h"

namespace hs {

class World;
class Camera;
class Transform;

struct DrawVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Color color;
};

class GLRenderer {
public:
    GLRenderer();
    ~GLRenderer();
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Draws one frame into framebuffer `target` (0: the window) of width × height pixels.
    void Render(World& world, int width, int height, unsigned target = 0);
    bool Ready() const { return ready_; }
    // Draw calls the last Render issued.
    int DrawCalls() const { return drawCalls_; }

private:
    struct GpuMesh { unsigned vao = 0, vbo = 0, ebo = 0; int count = 0; };
    struct Uniforms;
    struct Item;
    struct SceneLights;

    const GpuMesh& MeshFor(MeshKind kind);
    void CollectPoses(World& world);
    // The drawn placement of a mesh: its transform's, moved by the poses of its character.
    Mat4 ModelOf(const Transform& t) const;
    unsigned TextureFor(const std::string& path);
    void EnsureSceneTarget(int width, int height);
    void ShadowPass(World& world, const Camera& cam, SceneLights& lights);
    void SetLights(const SceneLights& lights);
    void DrawMeshes(World& world, const Mat4& viewProj, const Camera& cam, int width, int height, bool transparent);
    void DrawOutlines(World& world, const Mat4& viewProj, int width, int height);
    // Vertices already in world (or screen) space, white, unlit: sprites, lines, particles, text, UI.
    void SetUnlitUniforms(const Mat4& viewProj);
    void DrawSpritesLinesParticles(World& world, const Mat4& viewProj, const Camera& cam);
    void EnsureFont();
    void DrawWorldText(World& world, const Mat4& viewProj, const Camera& cam);
    void DrawUI(World& world, int width, int height);
    void Grade(World& world, unsigned target, int width, int height);
    void DrawDynamic(const std::vector<DrawVertex>& v, unsigned texture, bool alphaTexture);
    void AppendText(std::vector<DrawVertex>& out, const std::string& text, Vec3 origin, Vec3 right, Vec3 up,
                    float scale, Color color, float alignX, float boxWidth);

    bool ready_ = false;
    int drawCalls_ = 0;
    unsigned program_ = 0, shadowProgram_ = 0, postProgram_ = 0;
    unsigned dynVao_ = 0, dynVbo_ = 0, emptyVao_ = 0;
    unsigned shadowFbo_ = 0, shadowTex_ = 0;
    unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    unsigned msFbo_ = 0, msColor_ = 0;
    int samples_ = 0;  // 0: the scene is drawn straight into sceneFbo_
    int sceneW_ = 0, sceneH_ = 0;
    unsigned whiteTex_ = 0, fontTex_ = 0;
    std::map<MeshKind, GpuMesh> meshes_;
    std::map<std::string, unsigned> textures_;
    // This frame's world-space pose offsets of posed characters and their limbs.
    std::unordered_map<const Transform*, Mat4> poses_;
    std::unique_ptr<Uniforms> u_;
    FontAtlas font_;
    bool fontTried_ = false;
    Mat4 lightSpace_;
    bool hasShadow_ = false;
};

} // namespace hs
