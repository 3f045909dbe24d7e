#include "engine/render/GLRenderer.h"

#include "engine/platform/GL.h"
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/CharacterPose.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelPass.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/PostVolume.h"
#include "engine/render/RenderLists.h"
#include "engine/render/SkinShader.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIRect.h"

namespace hs {

namespace {

constexpr int kShadowSize = 2048;
constexpr int kMaxPointLights = 8;
constexpr int kSceneSamples = 4;

// Meshes take their placement and material values from per-instance attributes (locations
// 4 to 13); vertices drawn without instance data read the generic values SetPlainInstance sets.
const char* kVertex = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec3 iNormal0;
layout(location = 9) in vec3 iNormal1;
layout(location = 10) in vec3 iNormal2;
layout(location = 11) in vec4 iColor;
layout(location = 12) in vec4 iEmission;
layout(location = 13) in vec2 iShadowsJoints;
uniform mat4 uViewProj;
uniform mat4 uLightSpace;
uniform float uOutline;
uniform vec2 uViewport;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLightPos;
flat out vec4 vEmission;
flat out float vReceiveShadows;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    mat4 skin = Skin(iShadowsJoints.y);
    vec3 pos = (skin * vec4(aPos, 1.0)).xyz;
    vec4 w = model * vec4(pos, 1.0);
    vWorld = w.xyz;
    vNormal = normalize(mat3(iNormal0, iNormal1, iNormal2) * (mat3(skin) * aNormal));
    vUv = aUv;
    vColor = iColor * aColor;
    vEmission = iEmission;
    vReceiveShadows = iShadowsJoints.x;
    vLightPos = uLightSpace * w;
    vec4 c = uViewProj * w;
    if (uOutline > 0.0) {
        // Pushed along the direction from the mesh's origin rather than the face normal: the
        // split normals of a hard edge would tear the shell apart and leave a gap between the
        // mesh and its outline.
        vec3 outward = mat3(model) * pos;
        vec3 push = dot(outward, outward) > 1e-8 ? outward : vNormal;
        vec4 cn = uViewProj * vec4(push, 0.0);
        vec2 d = cn.xy;
        if (dot(d, d) > 1e-12) d = normalize(d);
        c.xy += d * uOutline * 2.0 / uViewport * c.w;
    }
    gl_Position = c;
}
)";

const char* kFragment = R"(in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLightPos;
flat in vec4 vEmission;
flat in float vReceiveShadows;
uniform sampler2D uTex;
uniform int uAlphaTex;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform sampler2D uShadow;
uniform int uHasShadow;
uniform float uShadowStrength;
uniform int uPointCount;
uniform vec4 uPointPos[8];
uniform vec3 uPointColor[8];
out vec4 frag;
float Shadow(vec3 n) {
    if (uHasShadow == 0 || vReceiveShadows < 0.5) return 1.0;
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    if (p.z > 1.0 || p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0) return 1.0;
    float bias = max(0.0025 * (1.0 - dot(n, -uSunDir)), 0.0008);
    vec2 texel = 1.0 / vec2(textureSize(uShadow, 0));
    float s = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            s += (p.z - bias > texture(uShadow, p.xy + vec2(x, y) * texel).r) ? 1.0 : 0.0;
    return 1.0 - s / 9.0 * uShadowStrength;
}
void main() {
    vec4 t = texture(uTex, vUv);
    if (uAlphaTex == 1) t = vec4(1.0, 1.0, 1.0, t.r);
    vec4 base = vColor * t;
    if (base.a < 0.004) discard;
    if (vEmission.a < 0.5) { frag = vec4(base.rgb + vEmission.rgb, base.a); return; }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDir), 0.0) * Shadow(n);
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPos[i].xyz - vWorld;
        float dist = length(d);
        float att = clamp(1.0 - dist / max(uPointPos[i].w, 0.001), 0.0, 1.0);
        light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * att * att;
    }
    frag = vec4(base.rgb * light + vEmission.rgb, base.a);
}
)";

const char* kShadowVertex = R"(layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 13) in vec2 iShadowsJoints;
uniform mat4 uLightSpace;
void main() {
    vec4 p = Skin(iShadowsJoints.y) * vec4(aPos, 1.0);
    gl_Position = uLightSpace * mat4(iModel0, iModel1, iModel2, iModel3) * p;
}
)";
const char* kShadowFragment = R"(void main() {}
)";

const char* kPostVertex = R"(out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* kPostFragment = R"(in vec2 vUv;
uniform sampler2D uScene;
uniform float uVignette;
uniform float uSaturation;
out vec4 frag;
void main() {
    vec3 c = texture(uScene, vUv).rgb;
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    c = clamp(mix(vec3(grey), c, uSaturation), 0.0, 1.0);
    vec2 d = vUv - 0.5;
    c *= 1.0 - uVignette * smoothstep(0.2, 0.75, length(d) * 1.41421);
    frag = vec4(c, 1.0);
}
)";

unsigned Compile(GLenum kind, const char* src, std::string& log) {
    unsigned s = glCreateShader(kind);
    const char* parts[] = {ShaderPrelude(), kind == GL_VERTEX_SHADER ? kSkinGlsl : "", src};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log += buf;
    }
    return s;
}

unsigned Link(const char* vs, const char* fs, std::string& log) {
    unsigned v = Compile(GL_VERTEX_SHADER, vs, log), f = Compile(GL_FRAGMENT_SHADER, fs, log);
    unsigned p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    int ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        log += buf;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void SetupVertexLayout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DrawVertex), reinterpret_cast<void*>(offsetof(DrawVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(DrawVertex), reinterpret_cast<void*>(offsetof(DrawVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(DrawVertex), reinterpret_cast<void*>(offsetof(DrawVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(DrawVertex), reinterpret_cast<void*>(offsetof(DrawVertex, color)));
}

// Light text gets a soft dark copy just below and to the right of it, so it still reads over
// the bright sky, pavement and cards it is often set on; dark text needs none.
bool NeedsShadow(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b > 0.6f; }
Color ShadowOf(Color c) { return {0.05f, 0.06f, 0.1f, 0.45f * c.a}; }
constexpr float kShadowOffset = 0.06f;  // of a line's height

} // namespace

unsigned LinkShaderProgram(const char* vertex, const char* fragment, std::string& log) { return Link(vertex, fragment, log); }

struct GLRenderer::Uniforms {
    int viewProj, lightSpace, outline, viewport, tex, alphaTex, sunDir, sunColor, ambient, shadow, hasShadow,
        shadowStrength, pointCount, pointPos, pointColor;
    int sLightSpace;
    int pScene, pVignette, pSaturation;
};

// The light every surface gets whatever its facing.
constexpr Color kAmbient{0.38f, 0.40f, 0.45f, 1};

struct GLRenderer::SceneLights {
    Vec3 sunDir{0.3f, -1.0f, 0.5f};
    Color sunColor{0, 0, 0, 1};
    float shadowStrength = 0;
    const Light* shadowLight = nullptr;
    const Light* points[kMaxPointLights] = {};
    int pointCount = 0;
};

GLRenderer::GLRenderer() : u_(std::make_unique<Uniforms>()) {
    std::string log;
    program_ = Link(kVertex, kFragment, log);
    shadowProgram_ = Link(kShadowVertex, kShadowFragment, log);
    postProgram_ = Link(kPostVertex, kPostFragment, log);
    if (!program_ || !shadowProgram_ || !postProgram_) {
        Log::Error("renderer: shaders did not build: ", log);
        return;
    }
    auto U = [&](const char* n) { return glGetUniformLocation(program_, n); };
    *u_ = {U("uViewProj"), U("uLightSpace"), U("uOutline"), U("uViewport"), U("uTex"), U("uAlphaTex"),
           U("uSunDir"), U("uSunColor"), U("uAmbient"), U("uShadow"), U("uHasShadow"), U("uShadowStrength"),
           U("uPointCount"), U("uPointPos"), U("uPointColor"), glGetUniformLocation(shadowProgram_, "uLightSpace"),
           glGetUniformLocation(postProgram_, "uScene"), glGetUniformLocation(postProgram_, "uVignette"),
           glGetUniformLocation(postProgram_, "uSaturation")};

    for (unsigned p : {program_, shadowProgram_}) {
        glUseProgram(p);
        glUniform1i(glGetUniformLocation(p, "uPalette"), ModelPass::kPaletteUnit);
    }
    glUseProgram(0);
    models_ = std::make_unique<ModelPass>();

    glGenVertexArrays(1, &dynVao_);
    glGenBuffers(1, &dynVbo_);
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    SetupVertexLayout();
    glGenVertexArrays(1, &emptyVao_);
    glBindVertexArray(0);
    glGenBuffers(1, &instanceVbo_);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex_);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // A white disc whose alpha falls off smoothly to its rim: round, soft-edged particles.
    constexpr int kDisc = 64;
    std::vector<uint8_t> disc(static_cast<size_t>(kDisc) * kDisc * 4, 255);
    for (int y = 0; y < kDisc; ++y)
        for (int x = 0; x < kDisc; ++x) {
            float dx = (x + 0.5f) / kDisc * 2 - 1, dy = (y + 0.5f) / kDisc * 2 - 1;
            float f = std::clamp(1.0f - (dx * dx + dy * dy), 0.0f, 1.0f);
            disc[(static_cast<size_t>(y) * kDisc + x) * 4 + 3] = static_cast<uint8_t>(std::lround(255 * f * f * (3 - 2 * f)));
        }
    glGenTextures(1, &particleTex_);
    glBindTexture(GL_TEXTURE_2D, particleTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kDisc, kDisc, 0, GL_RGBA, GL_UNSIGNED_BYTE, disc.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ready_ = true;
}

GLRenderer::~GLRenderer() {
    models_.reset();
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    for (auto& [p, t] : textures_) glDeleteTextures(1, &t);
    unsigned texs[] = {whiteTex_, fontTex_, shadowTex_, sceneColor_, particleTex_};
    glDeleteTextures(5, texs);
    if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
    if (msColor_) glDeleteRenderbuffers(1, &msColor_);
    unsigned fbos[] = {shadowFbo_, sceneFbo_, msFbo_};
    glDeleteFramebuffers(3, fbos);
    glDeleteBuffers(1, &dynVbo_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &dynVao_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteProgram(program_);
    glDeleteProgram(shadowProgram_);
    glDeleteProgram(postProgram_);
}

const GLRenderer::GpuMesh& GLRenderer::MeshFor(MeshKind kind) {
    auto it = meshes_.find(kind);
    if (it != meshes_.end()) return it->second;
    const Mesh& m = Mesh::Primitive(kind);
    std::vector<DrawVertex> v;
    v.reserve(m.vertices.size());
    for (const MeshVertex& mv : m.vertices) v.push_back({mv.position, mv.normal, mv.uv, Color::White()});
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(DrawVertex)), v.data(), GL_STATIC_DRAW);
    SetupVertexLayout();
    glGenBuffers(1, &g.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(), GL_STATIC_DRAW);
    g.count = static_cast<int>(m.indices.size());
    for (unsigned a = 4; a <= 13; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return meshes_[kind] = g;
}

void GLRenderer::PrepareScene(World& world) {
    if (preparedWorld_ == &world && preparedLoads_ == world.SceneLoadCount()) return;
    preparedWorld_ = &world;
    preparedLoads_ = world.SceneLoadCount();
    size_t meshes = 0;
    for (const auto& o : world.Objects()) {
        for (const auto& c : o->Components()) {
            const Sprite* sp = nullptr;
            if (auto* img = dynamic_cast<const Image*>(c.get())) sp = img->sprite.Get();
            else if (auto* sr = dynamic_cast<const SpriteRenderer*>(c.get())) sp = sr->sprite.Get();
            else meshes += dynamic_cast<const MeshRenderer*>(c.get()) != nullptr;
            if (sp) TextureFor(sp->FullPath());
        }
    }
    // Pictures the scene's data names that no image shows yet (a later stage's cards, say).
    if (auto* resources = world.FindSystem<Resources>())
        resources->Loader().ForEachAsset([&](const Asset& a) {
            if (auto* sp = dynamic_cast<const Sprite*>(&a)) TextureFor(sp->FullPath());
        });
    // The frame's lists get room for every mesh of the scene in view at once (up to a bound a
    // huge scene may grow past), and the vertex lists for a full screen of UI and particles, so
    // that what comes into view in play finds room.
    constexpr size_t kMostListed = 8192, kVertices = 8192;
    size_t listed = std::min(meshes + 64, kMostListed);
    seen_.reserve(listed);
    instances_.reserve(std::min(2 * listed, 2 * kMostListed));
    transparent_.reserve(listed);
    for (auto& kind : shadowByKind_) kind.reserve(listed);
    for (auto& kind : opaqueByKind_) kind.reserve(listed);
    for (auto* b : {&shadowBatches_, &opaqueBatches_, &outlineBatches_, &transparentBatches_}) b->reserve(64);
    scratch_.reserve(256);
    models_->Prepare(world);
    vertices_.reserve(kVertices);
    scratchVertices_.reserve(kVertices);
    canvases_.reserve(32);
    graphics_.reserve(1024);
    poses_.reserve(256);
    open_.reserve(256);
}

unsigned GLRenderer::TextureFor(const std::string& path) {
    if (path.empty()) return whiteTex_;
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second;
    int w = 0, h = 0, n = 0;
    unsigned tex = whiteTex_;
    // Images are stored top row first; texture coordinates start at the bottom.
    stbi_set_flip_vertically_on_load(1);
    if (uint8_t* px = stbi_load(path.c_str(), &w, &h, &n, 4)) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        stbi_image_free(px);
    } else {
        Log::Warning(path, ": cannot read the image (", stbi_failure_reason(), "); drawn plain");
    }
    return textures_[path] = tex;
}

void GLRenderer::CollectPoses(World& world) {
    poses_.clear();
    const AnimSystem* anims = world.FindSystem<AnimSystem>();
    if (!anims) return;
    for (Animator* a : anims->Animators()) {
        if (!a || !a->IsActiveAndEnabled() || !CharacterPose::Applies(*a)) continue;
        const Transform& root = a->GetTransform();
        Mat4 w = root.LocalToWorldMatrix();
        SetPose(&root, w * CharacterPose::Body(*a) * w.Inverse());
        std::vector<const Transform*>& open = open_;
        open.assign(root.Children().begin(), root.Children().end());
        while (!open.empty()) {
            const Transform* t = open.back();
            open.pop_back();
            Mat4 limb;
            if (CharacterPose::Limb(*a, t->Owner().Name(), limb)) {
                Mat4 lw = t->LocalToWorldMatrix();
                SetPose(t, lw * limb * lw.Inverse());
            }
            open.insert(open.end(), t->Children().begin(), t->Children().end());
        }
        // The meshes of a posed character are placed through the poses this frame; every
        // other mesh is drawn where its transform's cached matrix puts it.
        scratch_.clear();
        a->Owner().GetComponentsInChildren<MeshRenderer>(scratch_);
        for (MeshRenderer* r : scratch_) r->posedFrame = frame_;
    }
}

void GLRenderer::SetPose(const Transform* t, const Mat4& pose) {
    for (auto& [posed, p] : poses_)
        if (posed == t) {
            p = pose;
            return;
        }
    poses_.emplace_back(t, pose);
}

Mat4 GLRenderer::ModelOf(const Transform& t) const {
    Mat4 m = t.LocalToWorldMatrix();
    if (poses_.empty()) return m;
    // Innermost first: a limb swings within the body, then the body takes its pose.
    for (const Transform* p = &t; p; p = p->Parent())
        for (const auto& [posed, pose] : poses_)
            if (posed == p) {
                m = pose * m;
                break;
            }
    return m;
}

void GLRenderer::EnsureSceneTarget(int width, int height, bool stretched) {
    if (sceneFbo_ && sceneW_ == width && sceneH_ == height && sceneStretched_ == stretched) return;
    sceneStretched_ = stretched;
    if (!sceneFbo_) {
        glGenFramebuffers(1, &sceneFbo_);
        glGenTextures(1, &sceneColor_);
        glGenRenderbuffers(1, &sceneDepth_);
        int most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        samples_ = std::min(kSceneSamples, most);
        if (samples_ > 1) {
            glGenFramebuffers(1, &msFbo_);
            glGenRenderbuffers(1, &msColor_);
        } else {
            samples_ = 0;
        }
    }
    sceneW_ = width;
    sceneH_ = height;
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Stretched over a larger target the scene is filtered; at its own size it is copied as is.
    const GLint filter = stretched ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (samples_ > 0) {
        // The scene is drawn multisampled, so the edges of the props and the characters are
        // smooth, and resolved into the texture the grading pass reads.
        glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return;
        Log::Warning("renderer: no multisampled target of ", width, "x", height, "; drawing without smoothing");
        glDeleteFramebuffers(1, &msFbo_);
        glDeleteRenderbuffers(1, &msColor_);
        msFbo_ = msColor_ = 0;
        samples_ = 0;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
}

void GLRenderer::Render(World& world, int width, int height, unsigned target) {
    if (!ready_ || width <= 0 || height <= 0) return;
    stats_ = {};
    ++frame_;
    alphaTex_ = -1;
    PrepareScene(world);
    Camera* cam = Camera::Main(world);
    // The world may be drawn at fewer pixels than the target (a slow device holding its frame
    // rate); the grading pass stretches it over the whole target and the UI is drawn at full size.
    const float scale = world.System<Display>().SceneScale();
    const int outW = width, outH = height;
    if (scale < 1.0f) {
        width = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
        height = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    }
    EnsureSceneTarget(width, height, width != outW || height != outH);

    SceneLights lights;
    for (Light* l : RenderLists::Live<Light>(world)) {
        Color c = l->color * l->intensity;
        if (l->type == LightType::Directional) {
            if (!lights.shadowLight || lights.sunColor.r + lights.sunColor.g + lights.sunColor.b == 0) {
                lights.sunDir = l->GetTransform().Forward().Normalized();
                lights.sunColor = c;
                if (l->shadows) {
                    lights.shadowLight = l;
                    lights.shadowStrength = std::clamp(l->shadowStrength, 0.0f, 1.0f);
                }
            }
        } else if (lights.pointCount < kMaxPointLights) {
            lights.points[lights.pointCount++] = l;
        }
    }

    unsigned drawFbo = samples_ > 0 ? msFbo_ : sceneFbo_;
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
    glViewport(0, 0, width, height);
    Color bg = cam ? cam->backgroundColor : Color{0.1f, 0.1f, 0.12f, 1};
    glClearColor(bg.r, bg.g, bg.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (cam) {
        float aspect = static_cast<float>(width) / height;
        Mat4 viewProj = cam->ProjectionMatrix(aspect) * cam->ViewMatrix();
        CollectPoses(world);
        PlaceShadowBox(*cam, lights);
        GatherMeshes(world, viewProj, *cam);
        {
            const Frustum view(viewProj), shadowBox(lightSpace_);
            models_->Gather(world, view, hasShadow_ ? &shadowBox : nullptr);
            stats_.meshesDrawn += models_->Drawn();
            stats_.meshesCulled += models_->Culled();
            stats_.shadowCasters += models_->ShadowCasters();
        }
        ShadowPass();
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
        glViewport(0, 0, width, height);
        glUseProgram(program_);
        SetLights(lights);
        glUniformMatrix4fv(u_->viewProj, 1, GL_FALSE, viewProj.m);
        // Outlines are as wide in the target's pixels whatever the scene's scale.
        glUniform2f(u_->viewport, static_cast<float>(outW), static_cast<float>(outH));
        glBindTexture(GL_TEXTURE_2D, whiteTex_);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // Left-handed with y up: triangles facing the camera wind clockwise on screen.
        glFrontFace(GL_CW);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        DrawBatches(opaqueBatches_, false);
        stats_.drawCalls += models_->Draw(false, whiteTex_);
        // The shell's back faces pushed out along the normals show around the silhouette only.
        glCullFace(GL_FRONT);
        DrawBatches(outlineBatches_, false);
        glUniform1f(u_->outline, 0);
        glCullFace(GL_BACK);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        DrawBatches(transparentBatches_, false);
        glDisable(GL_CULL_FACE);
        SetUnlitUniforms(viewProj);
        DrawSpritesLinesParticles(world, *cam);
        DrawParticles(world, *cam, lights);
        DrawWorldText(world, *cam);
        glDepthMask(GL_TRUE);
    }
    if (samples_ > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFbo_);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    Grade(world, target, outW, outH);
    DrawUI(world, outW, outH);
    glBindVertexArray(0);
    glUseProgram(0);
}

void GLRenderer::PlaceShadowBox(const Camera& cam, const SceneLights& lights) {
    hasShadow_ = false;
    if (!lights.shadowLight || lights.shadowStrength <= 0) return;
    // One ortho box around what the camera looks at: the level is small, so one cascade does.
    const Transform& ct = cam.GetTransform();
    Vec3 centre = ct.Position() + ct.Forward() * 12.0f;
    const float radius = 28.0f;
    Vec3 dir = lights.sunDir;
    Vec3 eye = centre - dir * 60.0f;
    Mat4 view = Mat4::TRS(eye, Quat::LookRotation(dir, std::fabs(dir.y) > 0.99f ? Vec3::Forward() : Vec3::Up()), Vec3::One()).Inverse();
    lightSpace_ = Mat4::Orthographic(-radius, radius, -radius, radius, 1.0f, 140.0f) * view;
    hasShadow_ = true;
}

void GLRenderer::ShadowPass() {
    if (!hasShadow_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(u_->sLightSpace, 1, GL_FALSE, lightSpace_.m);
    DrawBatches(shadowBatches_, true);
    stats_.drawCalls += models_->Draw(true, whiteTex_);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

namespace {

constexpr int kMeshKinds = 7;

} // namespace

void GLRenderer::GatherMeshes(World& world, const Mat4& viewProj, const Camera& cam) {
    static const Material kDefault;
    instances_.clear();
    seen_.clear();
    transparent_.clear();
    for (int k = 0; k < kMeshKinds; ++k) {
        shadowByKind_[k].clear();
        opaqueByKind_[k].clear();
    }
    shadowBatches_.clear();
    opaqueBatches_.clear();
    outlineBatches_.clear();
    transparentBatches_.clear();

    const Frustum view(viewProj), shadowBox(lightSpace_);
    Vec3 camPos = cam.GetTransform().Position();
    for (const MeshRenderer* r : RenderLists::Live<MeshRenderer>(world)) {
        bool posed = r->posedFrame == frame_;
        const Transform& t = r->GetTransform();
        Vec3 lo, hi;
        Mat4 posedModel;
        if (posed) {
            posedModel = ModelOf(t);
            MeshRenderer::BoundsUnder(r->mesh, posedModel, lo, hi);
        } else {
            r->WorldBounds(lo, hi);
        }
        bool inShadow = hasShadow_ && r->castShadows && shadowBox.Touches(lo, hi);
        bool inView = view.Touches(lo, hi);
        if (!inView) ++stats_.meshesCulled;
        if (!inShadow && !inView) continue;
        auto index = static_cast<uint32_t>(seen_.size());
        Seen& s = seen_.emplace_back();
        s.r = r;
        s.model = posed ? posedModel : t.WorldMatrix();
        s.posed = posed;
        int kind = static_cast<int>(r->mesh);
        if (inShadow) shadowByKind_[kind].push_back(index);
        if (!inView) continue;
        const Material* m = r->GetMaterial() ? r->GetMaterial() : &kDefault;
        const MaterialPropertyBlock* block = r->HasPropertyBlock() ? &r->PropertyBlock() : nullptr;
        s.base = m->BaseColor(block);
        s.emission = m->EmissionColor(block);
        s.lit = m->shader == ShaderKind::Lit;
        s.depth = (t.Position() - camPos).SqrLength();
        if (m->transparent || s.base.a < 0.999f) transparent_.push_back(index);
        else opaqueByKind_[kind].push_back(index);
    }

    auto batchOf = [&](std::vector<Batch>& out, MeshKind kind, int first, float outline) {
        int count = static_cast<int>(instances_.size()) - first;
        if (count > 0) out.push_back({kind, first, count, outline});
    };
    for (int k = 0; k < kMeshKinds; ++k) {
        int first = static_cast<int>(instances_.size());
        for (uint32_t i : shadowByKind_[k]) AddInstance(seen_[i], Color::White(), Color{0, 0, 0, 1}, false, false);
        batchOf(shadowBatches_, static_cast<MeshKind>(k), first, 0);
        stats_.shadowCasters += static_cast<int>(shadowByKind_[k].size());
    }
    for (int k = 0; k < kMeshKinds; ++k) {
        int first = static_cast<int>(instances_.size());
        for (uint32_t i : opaqueByKind_[k]) AddInstance(seen_[i], seen_[i].base, seen_[i].emission, seen_[i].lit, true);
        batchOf(opaqueBatches_, static_cast<MeshKind>(k), first, 0);
        stats_.meshesDrawn += static_cast<int>(opaqueByKind_[k].size());
    }

    // Outlines are few and their shells reach past their meshes' boxes: drawn unculled.
    for (const Outline* o : RenderLists::Live<Outline>(world)) {
        if (o->width <= 0) continue;
        scratch_.clear();
        o->Owner().GetComponentsInChildren<MeshRenderer>(scratch_);
        Color shell{o->color.r, o->color.g, o->color.b, 1};
        for (size_t i = 0; i < scratch_.size();) {
            MeshKind kind = scratch_[i]->mesh;
            int first = static_cast<int>(instances_.size());
            for (; i < scratch_.size() && scratch_[i]->mesh == kind; ++i) {
                const MeshRenderer* r = scratch_[i];
                if (!r->Enabled()) continue;
                bool posed = r->posedFrame == frame_;
                Seen s{r, posed ? ModelOf(r->GetTransform()) : r->GetTransform().WorldMatrix(), posed, {}, {}, false, 0};
                AddInstance(s, shell, Color{0, 0, 0, 1}, false, true);
            }
            batchOf(outlineBatches_, kind, first, o->width);
        }
    }

    // Ties keep the order the meshes were seen in (the indices rise with it); a stable sort
    // would do the same but takes a buffer from the heap every frame.
    std::sort(transparent_.begin(), transparent_.end(), [&](uint32_t a, uint32_t b) {
        const Seen &x = seen_[a], &y = seen_[b];
        if (x.r->sortingOrder != y.r->sortingOrder) return x.r->sortingOrder < y.r->sortingOrder;
        if (x.depth != y.depth) return x.depth > y.depth;
        return a < b;
    });
    // Blending needs the sorted order kept, so only neighbours of the same mesh share a draw.
    for (size_t i = 0; i < transparent_.size();) {
        MeshKind kind = seen_[transparent_[i]].r->mesh;
        int first = static_cast<int>(instances_.size());
        for (; i < transparent_.size() && seen_[transparent_[i]].r->mesh == kind; ++i) {
            const Seen& s = seen_[transparent_[i]];
            AddInstance(s, s.base, s.emission, s.lit, true);
        }
        batchOf(transparentBatches_, kind, first, 0);
    }
    stats_.meshesDrawn += static_cast<int>(transparent_.size());

    if (instances_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data(),
                 GL_STREAM_DRAW);
}

void GLRenderer::AddInstance(const Seen& s, Color color, Color emission, bool lit, bool needNormals) {
    Instance& in = instances_.emplace_back();
    std::copy(std::begin(s.model.m), std::end(s.model.m), in.model);
    if (!needNormals) {
        std::fill(std::begin(in.normal), std::end(in.normal), 0.0f);
    } else if (s.posed) {
        NormalMatrixOf(s.model, in.normal);
    } else {
        // Inverting a matrix per mesh per frame would cost more than the rest of the gathering.
        uint32_t version = s.r->GetTransform().WorldVersion();
        if (s.r->normalVersion != version) {
            NormalMatrixOf(s.model, s.r->normalMatrix);
            s.r->normalVersion = version;
        }
        std::copy(std::begin(s.r->normalMatrix), std::end(s.r->normalMatrix), in.normal);
    }
    in.color[0] = color.r;
    in.color[1] = color.g;
    in.color[2] = color.b;
    in.color[3] = color.a;
    in.emission[0] = emission.r;
    in.emission[1] = emission.g;
    in.emission[2] = emission.b;
    in.emission[3] = lit ? 1.0f : 0.0f;
    in.receiveShadows = s.r->receiveShadows ? 1.0f : 0.0f;
    in.jointBase = -1;
}

void GLRenderer::DrawBatches(const std::vector<Batch>& batches, bool shadow) {
    float outline = 0;
    for (const Batch& b : batches) {
        const GpuMesh& g = MeshFor(b.kind);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        BindInstanceAttributes(static_cast<size_t>(b.first));
        if (!shadow && b.outline != outline) {
            outline = b.outline;
            glUniform1f(u_->outline, outline);
        }
        glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, b.count);
        ++stats_.drawCalls;
    }
}

void GLRenderer::SetLights(const SceneLights& lights) {
    glUniform3f(u_->sunDir, lights.sunDir.x, lights.sunDir.y, lights.sunDir.z);
    glUniform3f(u_->sunColor, lights.sunColor.r, lights.sunColor.g, lights.sunColor.b);
    glUniform3f(u_->ambient, kAmbient.r, kAmbient.g, kAmbient.b);
    glUniform1i(u_->hasShadow, hasShadow_ ? 1 : 0);
    glUniform1f(u_->shadowStrength, lights.shadowStrength);
    glUniformMatrix4fv(u_->lightSpace, 1, GL_FALSE, lightSpace_.m);
    float pos[kMaxPointLights * 4] = {}, col[kMaxPointLights * 3] = {};
    int n = 0;
    for (int i = 0; i < lights.pointCount; ++i) {
        const Light* l = lights.points[i];
        Vec3 p = l->GetTransform().Position();
        Color c = l->color * l->intensity;
        pos[n * 4] = p.x; pos[n * 4 + 1] = p.y; pos[n * 4 + 2] = p.z; pos[n * 4 + 3] = l->range;
        col[n * 3] = c.r; col[n * 3 + 1] = c.g; col[n * 3 + 2] = c.b;
        ++n;
    }
    glUniform1i(u_->pointCount, n);
    glUniform4fv(u_->pointPos, kMaxPointLights, pos);
    glUniform3fv(u_->pointColor, kMaxPointLights, col);
    glUniform1i(u_->tex, 0);
    glUniform1i(u_->shadow, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glActiveTexture(GL_TEXTURE0);
    glUniform1f(u_->outline, 0);
    glUniform1i(u_->alphaTex, 0);
    alphaTex_ = 0;
    glVertexAttrib4f(3, 1, 1, 1, 1);
}

void GLRenderer::DrawDynamic(const std::vector<DrawVertex>& v, unsigned texture, bool alphaTexture) {
    if (v.empty()) return;
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(DrawVertex)), v.data(), GL_STREAM_DRAW);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (alphaTex_ != (alphaTexture ? 1 : 0)) {
        alphaTex_ = alphaTexture ? 1 : 0;
        glUniform1i(u_->alphaTex, alphaTex_);
    }
    glDrawArrays(GL_TRIANGLES, 0, static_cast<int>(v.size()));
    ++stats_.drawCalls;
}

void GLRenderer::Queue(unsigned texture, bool alphaTexture) {
    if (!vertices_.empty() && (texture != queuedTexture_ || alphaTexture != queuedAlpha_)) Flush();
    queuedTexture_ = texture;
    queuedAlpha_ = alphaTexture;
}

void GLRenderer::Flush() {
    DrawDynamic(vertices_, queuedTexture_, queuedAlpha_);
    vertices_.clear();
}

namespace {

void Quad(std::vector<DrawVertex>& out, Vec3 o, Vec3 right, Vec3 up, Color c, Vec2 uv0 = {0, 0}, Vec2 uv1 = {1, 1}) {
    Vec3 n = Vec3::Cross(up, right).Normalized();
    DrawVertex a{o, n, uv0, c}, b{o + right, n, {uv1.x, uv0.y}, c}, d{o + up, n, {uv0.x, uv1.y}, c},
        e{o + right + up, n, uv1, c};
    out.insert(out.end(), {a, b, e, a, e, d});
}

} // namespace

void GLRenderer::SetUnlitUniforms(const Mat4& viewProj) {
    glUniformMatrix4fv(u_->viewProj, 1, GL_FALSE, viewProj.m);
    // The vertex arrays of these draws leave the instanced attributes off, so every vertex
    // reads these values: placed as given, white, unlit.
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (unsigned c = 0; c < 4; ++c) glVertexAttrib4fv(4 + c, identity[c]);
    for (unsigned c = 0; c < 3; ++c) glVertexAttrib3fv(8 + c, identity[c]);
    glVertexAttrib4f(11, 1, 1, 1, 1);
    glVertexAttrib4f(12, 0, 0, 0, 0);
    glVertexAttrib2f(13, 1, -1);  // receives shadows, no joints
}

void GLRenderer::DrawSpritesLinesParticles(World& world, const Camera& cam) {
    const Transform& ct = cam.GetTransform();
    Vec3 camPos = ct.Position();

    // Neighbours in drawing order that share a texture share a draw.
    for (SpriteRenderer* s : RenderLists::Live<SpriteRenderer>(world)) {
        const Sprite* sp = s->sprite.Get();
        Vec2 size{1, 1};
        if (sp && sp->Width() > 0 && sp->pixelsPerUnit > 0) size = sp->PixelSize() / sp->pixelsPerUnit;
        const Transform& t = s->GetTransform();
        Vec3 right = t.TransformDirection({size.x, 0, 0}), up = t.TransformDirection({0, size.y, 0});
        Vec3 scale = t.LossyScale();
        right *= scale.x;
        up *= scale.y;
        Vec2 uv0{s->flipX ? 1.0f : 0.0f, s->flipY ? 1.0f : 0.0f}, uv1{s->flipX ? 0.0f : 1.0f, s->flipY ? 0.0f : 1.0f};
        Queue(sp ? TextureFor(sp->FullPath()) : whiteTex_, false);
        Quad(vertices_, t.Position() - right * 0.5f - up * 0.5f, right, up, s->color, uv0, uv1);
    }
    Flush();

    std::vector<DrawVertex>& v = scratchVertices_;
    v.clear();
    for (LineRenderer* l : RenderLists::Live<LineRenderer>(world)) {
        if (l->points.size() < 2) continue;
        std::vector<Vec3> p = l->WorldPoints();
        if (l->loop) p.push_back(p.front());
        float hw = l->EffectiveWidth() * 0.5f;
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            Vec3 d = p[i + 1] - p[i];
            Vec3 side = Vec3::Cross(d, camPos - p[i]).Normalized() * hw;
            Vec3 a = p[i] - side, b = p[i] + side, c = p[i + 1] + side, e = p[i + 1] - side;
            Vec3 n{0, 1, 0};
            DrawVertex va{a, n, {0, 0}, l->color}, vb{b, n, {0, 1}, l->color}, vc{c, n, {1, 1}, l->color}, ve{e, n, {1, 0}, l->color};
            v.insert(v.end(), {va, vb, vc, va, vc, ve});
        }
    }
    DrawDynamic(v, whiteTex_, false);

}

void GLRenderer::DrawParticles(World& world, const Camera& cam, const SceneLights& lights) {
    const Transform& ct = cam.GetTransform();
    Vec3 camRight = ct.Right(), camUp = ct.Up();
    // A billboard has no facing of its own: it takes the ambient and as much of the sun as
    // the sun's height gives, so the same effect reads warm at dusk and cool in shade.
    float height = std::clamp(-lights.sunDir.y, 0.0f, 1.0f);
    float sun = 0.6f * (0.4f + 0.6f * height);
    Color light{kAmbient.r + lights.sunColor.r * sun, kAmbient.g + lights.sunColor.g * sun, kAmbient.b + lights.sunColor.b * sun, 1};
    auto lit = [&](Color c, float alpha) {
        return Color{std::min(1.0f, c.r * light.r), std::min(1.0f, c.g * light.g), std::min(1.0f, c.b * light.b), c.a * alpha};
    };
    std::vector<DrawVertex>& v = scratchVertices_;
    v.clear();
    for (ParticleEmitter* e : RenderLists::Live<ParticleEmitter>(world)) {
        for (const Particle& p : e->Particles()) {
            Vec3 c = e->WorldPosition(p);
            float h = p.size * 0.5f;
            // They fade out over the last third of their life.
            float life = p.lifetime > 0 ? std::clamp(1.0f - p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
            Quad(v, c - camRight * h - camUp * h, camRight * p.size, camUp * p.size, lit(p.color, std::min(1.0f, life * 3)));
        }
    }
    DrawDynamic(v, particleTex_, false);
}

void GLRenderer::AppendText(std::vector<DrawVertex>& out, const std::string& text, Vec3 origin, Vec3 right, Vec3 up,
                            float scale, Color color, float alignX, float boxWidth) {
    float y = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line = std::string_view(text).substr(start, end - start);
        float x = (boxWidth - font_.MeasureLine(line) * scale) * alignX;
        for (size_t i = 0; i < line.size();) {
            const Glyph& g = font_.Get(FontAtlas::NextCodePoint(line, i));
            if (g.width > 0) {
                float gx = x + g.bearingX * scale, gy = y - (font_.Ascender() - g.bearingY) * scale - g.height * scale;
                Quad(out, origin + right * gx + up * gy, right * (g.width * scale), up * (g.height * scale), color,
                     {g.u0, g.v1}, {g.u1, g.v0});
            }
            x += g.advance * scale;
        }
        y -= font_.LineHeight() * scale;
        start = end + 1;
    }
}

float GLRenderer::WidestLine(const std::string& text) const {
    float width = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = std::min(text.find('\n', start), text.size());
        width = std::max(width, font_.MeasureLine(std::string_view(text).substr(start, end - start)));
        start = end + 1;
    }
    return width;
}

void GLRenderer::EnsureFont(const World& world) {
    if (fontTried_) return;
    fontTried_ = true;
    std::string error;
    if (!font_.Load("DejaVu Sans", world.Settings().fontDir, error)) {
        Log::Warning("renderer: ", error, "; text is not drawn");
        return;
    }
    glGenTextures(1, &fontTex_);
    glBindTexture(GL_TEXTURE_2D, fontTex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasSize, FontAtlas::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 font_.Pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void GLRenderer::DrawWorldText(World& world, const Camera& cam) {
    const auto& texts = RenderLists::Live<WorldText>(world);
    if (texts.empty()) return;
    EnsureFont(world);
    if (!font_.Loaded()) return;
    std::vector<DrawVertex>& v = scratchVertices_;
    v.clear();
    for (WorldText* t : texts) {
        if (t->text.empty()) continue;
        const Transform& tr = t->GetTransform();
        Vec3 right = t->faceCamera ? cam.GetTransform().Right() : tr.Right();
        Vec3 up = t->faceCamera ? cam.GetTransform().Up() : tr.Up();
        float scale = t->characterSize / font_.LineHeight();
        float align = t->alignment == WorldTextAlignment::Left ? 0.0f : t->alignment == WorldTextAlignment::Center ? 0.5f : 1.0f;
        // Alignment around the transform: the box is the text's own width, placed to its left.
        float width = WidestLine(t->text) * scale;
        Vec3 origin = tr.Position() - right * (width * align) + up * (t->characterSize * 0.5f);
        if (NeedsShadow(t->color)) {
            Vec3 offset = (right - up) * (t->characterSize * kShadowOffset);
            AppendText(v, t->text, origin + offset, right, up, scale, ShadowOf(t->color), align, width);
        }
        AppendText(v, t->text, origin, right, up, scale, t->color, align, width);
    }
    DrawDynamic(v, fontTex_, true);
}

void GLRenderer::Grade(World& world, unsigned target, int width, int height) {
    float weight = 0, vignette = 0, saturation = 0;
    for (PostVolume* p : RenderLists::Live<PostVolume>(world)) {
        float w = std::clamp(p->weight, 0.0f, 1.0f);
        vignette += p->vignette * w;
        saturation += (p->saturation - 1.0f) * w;
        weight += w;
    }
    if (weight > 1) {
        vignette /= weight;
        saturation /= weight;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(postProgram_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    glUniform1i(u_->pScene, 0);
    glUniform1f(u_->pVignette, std::clamp(vignette, 0.0f, 1.0f));
    glUniform1f(u_->pSaturation, std::max(0.0f, 1.0f + saturation));
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
}

void GLRenderer::DrawUI(World& world, int width, int height) {
    const UIEventSystem* ui = world.FindSystem<UIEventSystem>();
    if (!ui) return;
    std::vector<Canvas*>& canvases = canvases_;
    // Nested canvases are drawn by their root's CollectGraphics. Sorted without a buffer: a
    // frame's drawing allocates nothing.
    ui->RootCanvasesBottomFirst(canvases);
    if (canvases.empty()) return;
    glUseProgram(program_);
    Mat4 ortho = Mat4::Orthographic(0, static_cast<float>(width), 0, static_cast<float>(height), -1000, 1000);
    SetUnlitUniforms(ortho);
    glUniform1f(u_->outline, 0);
    glVertexAttrib4f(3, 1, 1, 1, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    std::vector<UIGraphic*>& graphics = graphics_;
    // Neighbours in drawing order that share a texture (the font's, say) share a draw.
    for (Canvas* c : canvases) {
        c->UpdateLayout();
        graphics.clear();
        c->CollectGraphics(graphics);
        for (UIGraphic* g : graphics) {
            UIRect* r = g->Rect();
            if (!r) continue;
            auto corners = r->WorldCorners();  // lower-left, upper-left, upper-right, lower-right
            Color col = g->DrawColor();
            if (col.a <= 0.001f) continue;
            if (auto* img = dynamic_cast<Image*>(g)) {
                Vec3 o = corners[0], right = corners[3] - corners[0], up = corners[1] - corners[0];
                const Sprite* sp = img->sprite.Get();
                if (sp && img->preserveAspect && sp->Width() > 0 && sp->Height() > 0) {
                    float rw = right.Length(), rh = up.Length();
                    float aspect = static_cast<float>(sp->Width()) / sp->Height();
                    if (rw / std::max(rh, 1e-4f) > aspect) {
                        float nw = rh * aspect;
                        o += right.Normalized() * ((rw - nw) / 2);
                        right = right.Normalized() * nw;
                    } else {
                        float nh = rw / aspect;
                        o += up.Normalized() * ((rh - nh) / 2);
                        up = up.Normalized() * nh;
                    }
                }
                Queue(sp ? TextureFor(sp->FullPath()) : whiteTex_, false);
                Quad(vertices_, o, right, up, col);
            } else if (auto* label = dynamic_cast<TextLabel*>(g)) {
                if (label->text.empty()) continue;
                EnsureFont(world);
                if (!font_.Loaded()) continue;
                Vec3 right = (corners[3] - corners[0]), up = (corners[1] - corners[0]);
                float boxW = right.Length(), boxH = up.Length();
                Vec3 rx = right.Normalized(), uy = up.Normalized();
                float canvasScale = c->ScaleFactor();
                float scale = label->fontSize * canvasScale / FontAtlas::kPixelSize;
                // A line wider than its box is drawn smaller rather than over its neighbours: a
                // translated card name may be twice the length of the one the row was laid out for.
                if (float widest = WidestLine(label->text) * scale; widest > boxW && widest > 0) scale *= boxW / widest;
                int a = static_cast<int>(label->alignment);
                float alignX = (a % 3) * 0.5f;
                int row = a / 3;  // 0 upper, 1 middle, 2 lower
                int lines = 1 + static_cast<int>(std::count(label->text.begin(), label->text.end(), '\n'));
                float textH = font_.LineHeight() * scale * lines;
                float top = row == 0 ? boxH : row == 1 ? (boxH + textH) / 2 : textH;
                Vec3 origin = corners[0] + uy * top;
                Queue(fontTex_, true);
                if (NeedsShadow(col)) {
                    Vec3 offset = (rx - uy) * (font_.LineHeight() * scale * kShadowOffset);
                    AppendText(vertices_, label->text, origin + offset, rx, uy, scale, ShadowOf(col), alignX, boxW);
                }
                AppendText(vertices_, label->text, origin, rx, uy, scale, col, alignX, boxW);
            }
        }
    }
    Flush();
    glDisable(GL_BLEND);
}

} // namespace hs
