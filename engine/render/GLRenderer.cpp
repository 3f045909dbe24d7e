#include "engine/render/GLRenderer.h"

#include <epoxy/gl.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CharacterPose.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/PostVolume.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIRect.h"

namespace hs {

namespace {

constexpr int kShadowSize = 2048;
constexpr int kMaxPointLights = 8;
constexpr int kSceneSamples = 4;

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightSpace;
uniform mat3 uNormalMat;
uniform float uOutline;
uniform vec2 uViewport;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLightPos;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = normalize(uNormalMat * aNormal);
    vUv = aUv;
    vColor = aColor;
    vLightPos = uLightSpace * w;
    vec4 c = uViewProj * w;
    if (uOutline > 0.0) {
        // Pushed along the direction from the mesh's origin rather than the face normal: the
        // split normals of a hard edge would tear the shell apart and leave a gap between the
        // mesh and its outline.
        vec3 outward = mat3(uModel) * aPos;
        vec3 push = dot(outward, outward) > 1e-8 ? outward : vNormal;
        vec4 cn = uViewProj * vec4(push, 0.0);
        vec2 d = cn.xy;
        if (dot(d, d) > 1e-12) d = normalize(d);
        c.xy += d * uOutline * 2.0 / uViewport * c.w;
    }
    gl_Position = c;
}
)";

const char* kFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLightPos;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uLit;
uniform sampler2D uTex;
uniform int uAlphaTex;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform sampler2D uShadow;
uniform int uHasShadow;
uniform int uReceiveShadows;
uniform float uShadowStrength;
uniform int uPointCount;
uniform vec4 uPointPos[8];
uniform vec3 uPointColor[8];
out vec4 frag;
float Shadow(vec3 n) {
    if (uHasShadow == 0 || uReceiveShadows == 0) return 1.0;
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
    vec4 base = uColor * vColor * t;
    if (base.a < 0.004) discard;
    if (uLit == 0) { frag = vec4(base.rgb + uEmission, base.a); return; }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDir), 0.0) * Shadow(n);
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPos[i].xyz - vWorld;
        float dist = length(d);
        float att = clamp(1.0 - dist / max(uPointPos[i].w, 0.001), 0.0, 1.0);
        light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * att * att;
    }
    frag = vec4(base.rgb * light + uEmission, base.a);
}
)";

const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightSpace;
void main() { gl_Position = uLightSpace * uModel * vec4(aPos, 1.0); }
)";
const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

const char* kPostVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* kPostFragment = R"(#version 330 core
in vec2 vUv;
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
    glShaderSource(s, 1, &src, nullptr);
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

// The upper-left 3×3 of the inverse transpose, for normals under non-uniform scale.
void NormalMatrix(const Mat4& model, float out[9]) {
    Mat4 n = model.Inverse().Transposed();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = n.At(r, c);
}

Color Premul(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

// Light text gets a soft dark copy just below and to the right of it, so it still reads over
// the bright sky, pavement and cards it is often set on; dark text needs none.
bool NeedsShadow(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b > 0.6f; }
Color ShadowOf(Color c) { return {0.05f, 0.06f, 0.1f, 0.45f * c.a}; }
constexpr float kShadowOffset = 0.06f;  // of a line's height

} // namespace

struct GLRenderer::Uniforms {
    int model, viewProj, lightSpace, normalMat, outline, viewport, color, emission, lit, tex, alphaTex, sunDir,
        sunColor, ambient, shadow, hasShadow, receiveShadows, shadowStrength, pointCount, pointPos, pointColor;
    int sModel, sLightSpace;
    int pScene, pVignette, pSaturation;
};

struct GLRenderer::SceneLights {
    Vec3 sunDir{0.3f, -1.0f, 0.5f};
    Color sunColor{0, 0, 0, 1};
    float shadowStrength = 0;
    const Light* shadowLight = nullptr;
    std::vector<const Light*> points;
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
    *u_ = {U("uModel"), U("uViewProj"), U("uLightSpace"), U("uNormalMat"), U("uOutline"), U("uViewport"),
           U("uColor"), U("uEmission"), U("uLit"), U("uTex"), U("uAlphaTex"), U("uSunDir"), U("uSunColor"),
           U("uAmbient"), U("uShadow"), U("uHasShadow"), U("uReceiveShadows"), U("uShadowStrength"),
           U("uPointCount"), U("uPointPos"), U("uPointColor"),
           glGetUniformLocation(shadowProgram_, "uModel"), glGetUniformLocation(shadowProgram_, "uLightSpace"),
           glGetUniformLocation(postProgram_, "uScene"), glGetUniformLocation(postProgram_, "uVignette"),
           glGetUniformLocation(postProgram_, "uSaturation")};

    glGenVertexArrays(1, &dynVao_);
    glGenBuffers(1, &dynVbo_);
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    SetupVertexLayout();
    glGenVertexArrays(1, &emptyVao_);
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex_);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ready_ = true;
}

GLRenderer::~GLRenderer() {
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    for (auto& [p, t] : textures_) glDeleteTextures(1, &t);
    unsigned texs[] = {whiteTex_, fontTex_, shadowTex_, sceneColor_};
    glDeleteTextures(4, texs);
    if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
    if (msColor_) glDeleteRenderbuffers(1, &msColor_);
    unsigned fbos[] = {shadowFbo_, sceneFbo_, msFbo_};
    glDeleteFramebuffers(3, fbos);
    glDeleteBuffers(1, &dynVbo_);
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
    glBindVertexArray(0);
    return meshes_[kind] = g;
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
    for (Animator* a : world.FindComponents<Animator>()) {
        if (!CharacterPose::Applies(*a)) continue;
        const Transform& root = a->GetTransform();
        Mat4 w = root.LocalToWorldMatrix();
        poses_[&root] = w * CharacterPose::Body(*a) * w.Inverse();
        std::vector<const Transform*> open(root.Children().begin(), root.Children().end());
        while (!open.empty()) {
            const Transform* t = open.back();
            open.pop_back();
            Mat4 limb;
            if (CharacterPose::Limb(*a, t->Owner().Name(), limb)) {
                Mat4 lw = t->LocalToWorldMatrix();
                poses_[t] = lw * limb * lw.Inverse();
            }
            open.insert(open.end(), t->Children().begin(), t->Children().end());
        }
    }
}

Mat4 GLRenderer::ModelOf(const Transform& t) const {
    Mat4 m = t.LocalToWorldMatrix();
    if (poses_.empty()) return m;
    // Innermost first: a limb swings within the body, then the body takes its pose.
    for (const Transform* p = &t; p; p = p->Parent()) {
        auto it = poses_.find(p);
        if (it != poses_.end()) m = it->second * m;
    }
    return m;
}

void GLRenderer::EnsureSceneTarget(int width, int height) {
    if (sceneFbo_ && sceneW_ == width && sceneH_ == height) return;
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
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
    drawCalls_ = 0;
    if (!ready_ || width <= 0 || height <= 0) return;
    Camera* cam = Camera::Main(world);
    EnsureSceneTarget(width, height);

    SceneLights lights;
    for (Light* l : world.FindComponents<Light>()) {
        if (!l->Enabled()) continue;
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
        } else if (static_cast<int>(lights.points.size()) < kMaxPointLights) {
            lights.points.push_back(l);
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
        ShadowPass(world, *cam, lights);
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
        glViewport(0, 0, width, height);
        glUseProgram(program_);
        SetLights(lights);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // Left-handed with y up: triangles facing the camera wind clockwise on screen.
        glFrontFace(GL_CW);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        DrawMeshes(world, viewProj, *cam, width, height, false);
        DrawOutlines(world, viewProj, width, height);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        DrawMeshes(world, viewProj, *cam, width, height, true);
        glDisable(GL_CULL_FACE);
        DrawSpritesLinesParticles(world, viewProj, *cam);
        DrawWorldText(world, viewProj, *cam);
        glDepthMask(GL_TRUE);
    }
    if (samples_ > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFbo_);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    Grade(world, target, width, height);
    DrawUI(world, width, height);
    glBindVertexArray(0);
    glUseProgram(0);
}

void GLRenderer::ShadowPass(World& world, const Camera& cam, SceneLights& lights) {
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
    for (MeshRenderer* r : world.FindComponents<MeshRenderer>()) {
        if (!r->Enabled() || !r->castShadows) continue;
        const GpuMesh& g = MeshFor(r->mesh);
        Mat4 model = ModelOf(r->GetTransform());
        glUniformMatrix4fv(u_->sModel, 1, GL_FALSE, model.m);
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
        ++drawCalls_;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    hasShadow_ = true;
}

void GLRenderer::SetLights(const SceneLights& lights) {
    glUniform3f(u_->sunDir, lights.sunDir.x, lights.sunDir.y, lights.sunDir.z);
    glUniform3f(u_->sunColor, lights.sunColor.r, lights.sunColor.g, lights.sunColor.b);
    glUniform3f(u_->ambient, 0.38f, 0.40f, 0.45f);
    glUniform1i(u_->hasShadow, hasShadow_ ? 1 : 0);
    glUniform1f(u_->shadowStrength, lights.shadowStrength);
    glUniformMatrix4fv(u_->lightSpace, 1, GL_FALSE, lightSpace_.m);
    float pos[kMaxPointLights * 4] = {}, col[kMaxPointLights * 3] = {};
    int n = 0;
    for (const Light* l : lights.points) {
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
    glVertexAttrib4f(3, 1, 1, 1, 1);
}

void GLRenderer::DrawMeshes(World& world, const Mat4& viewProj, const Camera& cam, int width, int height, bool transparent) {
    static const Material kDefault;
    glUniformMatrix4fv(u_->viewProj, 1, GL_FALSE, viewProj.m);
    glUniform2f(u_->viewport, static_cast<float>(width), static_cast<float>(height));
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    struct Draw { MeshRenderer* r; Color base; Color emission; bool lit; float depth; };
    std::vector<Draw> draws;
    Vec3 camPos = cam.GetTransform().Position();
    for (MeshRenderer* r : world.FindComponents<MeshRenderer>()) {
        if (!r->Enabled()) continue;
        const Material* m = r->GetMaterial() ? r->GetMaterial() : &kDefault;
        const MaterialPropertyBlock* block = r->HasPropertyBlock() ? &r->PropertyBlock() : nullptr;
        Color base = m->BaseColor(block);
        bool isTransparent = m->transparent || base.a < 0.999f;
        if (isTransparent != transparent) continue;
        float depth = (r->GetTransform().Position() - camPos).SqrLength();
        draws.push_back({r, base, m->EmissionColor(block), m->shader == ShaderKind::Lit, depth});
    }
    if (transparent)
        std::stable_sort(draws.begin(), draws.end(), [](const Draw& a, const Draw& b) {
            return a.r->sortingOrder != b.r->sortingOrder ? a.r->sortingOrder < b.r->sortingOrder : a.depth > b.depth;
        });
    for (const Draw& d : draws) {
        Mat4 model = ModelOf(d.r->GetTransform());
        float nm[9];
        NormalMatrix(model, nm);
        glUniformMatrix4fv(u_->model, 1, GL_FALSE, model.m);
        glUniformMatrix3fv(u_->normalMat, 1, GL_FALSE, nm);
        glUniform4f(u_->color, d.base.r, d.base.g, d.base.b, d.base.a);
        glUniform3f(u_->emission, d.emission.r, d.emission.g, d.emission.b);
        glUniform1i(u_->lit, d.lit ? 1 : 0);
        glUniform1i(u_->receiveShadows, d.r->receiveShadows ? 1 : 0);
        const GpuMesh& g = MeshFor(d.r->mesh);
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
        ++drawCalls_;
    }
}

void GLRenderer::DrawOutlines(World& world, const Mat4& viewProj, int width, int height) {
    glUniformMatrix4fv(u_->viewProj, 1, GL_FALSE, viewProj.m);
    glUniform2f(u_->viewport, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(u_->lit, 0);
    glUniform3f(u_->emission, 0, 0, 0);
    // The shell's back faces pushed out along the normals show around the silhouette only.
    glCullFace(GL_FRONT);
    for (Outline* o : world.FindComponents<Outline>()) {
        if (!o->Enabled() || o->width <= 0) continue;
        std::vector<MeshRenderer*> rs;
        o->Owner().GetComponentsInChildren<MeshRenderer>(rs);
        glUniform1f(u_->outline, o->width);
        glUniform4f(u_->color, o->color.r, o->color.g, o->color.b, 1);
        for (MeshRenderer* r : rs) {
            if (!r->Enabled()) continue;
            Mat4 model = ModelOf(r->GetTransform());
            float nm[9];
            NormalMatrix(model, nm);
            glUniformMatrix4fv(u_->model, 1, GL_FALSE, model.m);
            glUniformMatrix3fv(u_->normalMat, 1, GL_FALSE, nm);
            const GpuMesh& g = MeshFor(r->mesh);
            glBindVertexArray(g.vao);
            glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
            ++drawCalls_;
        }
    }
    glUniform1f(u_->outline, 0);
    glCullFace(GL_BACK);
}

void GLRenderer::DrawDynamic(const std::vector<DrawVertex>& v, unsigned texture, bool alphaTexture) {
    if (v.empty()) return;
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(DrawVertex)), v.data(), GL_STREAM_DRAW);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(u_->alphaTex, alphaTexture ? 1 : 0);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<int>(v.size()));
    ++drawCalls_;
    glUniform1i(u_->alphaTex, 0);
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
    Mat4 identity;
    float nm[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    glUniformMatrix4fv(u_->viewProj, 1, GL_FALSE, viewProj.m);
    glUniformMatrix4fv(u_->model, 1, GL_FALSE, identity.m);
    glUniformMatrix3fv(u_->normalMat, 1, GL_FALSE, nm);
    glUniform4f(u_->color, 1, 1, 1, 1);
    glUniform3f(u_->emission, 0, 0, 0);
    glUniform1i(u_->lit, 0);
}

void GLRenderer::DrawSpritesLinesParticles(World& world, const Mat4& viewProj, const Camera& cam) {
    SetUnlitUniforms(viewProj);
    const Transform& ct = cam.GetTransform();
    Vec3 camRight = ct.Right(), camUp = ct.Up(), camPos = ct.Position();

    std::vector<DrawVertex> v;
    for (SpriteRenderer* s : world.FindComponents<SpriteRenderer>()) {
        if (!s->Enabled()) continue;
        v.clear();
        const Sprite* sp = s->sprite.Get();
        Vec2 size{1, 1};
        if (sp && sp->Width() > 0 && sp->pixelsPerUnit > 0) size = sp->PixelSize() / sp->pixelsPerUnit;
        const Transform& t = s->GetTransform();
        Vec3 right = t.TransformDirection({size.x, 0, 0}), up = t.TransformDirection({0, size.y, 0});
        Vec3 scale = t.LossyScale();
        right *= scale.x;
        up *= scale.y;
        Vec2 uv0{s->flipX ? 1.0f : 0.0f, s->flipY ? 1.0f : 0.0f}, uv1{s->flipX ? 0.0f : 1.0f, s->flipY ? 0.0f : 1.0f};
        Quad(v, t.Position() - right * 0.5f - up * 0.5f, right, up, s->color, uv0, uv1);
        DrawDynamic(v, sp ? TextureFor(sp->FullPath()) : whiteTex_, false);
    }

    v.clear();
    for (LineRenderer* l : world.FindComponents<LineRenderer>()) {
        if (!l->Enabled() || l->points.size() < 2) continue;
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

    v.clear();
    for (ParticleEmitter* e : world.FindComponents<ParticleEmitter>()) {
        if (!e->Enabled()) continue;
        for (const Particle& p : e->Particles()) {
            Vec3 c = e->WorldPosition(p);
            float h = p.size * 0.5f;
            // Soft round particles from the fading of the colour toward the end of life.
            float life = p.lifetime > 0 ? std::clamp(1.0f - p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
            Quad(v, c - camRight * h - camUp * h, camRight * p.size, camUp * p.size, Premul(p.color, std::min(1.0f, life * 3)));
        }
    }
    DrawDynamic(v, whiteTex_, false);
}

void GLRenderer::AppendText(std::vector<DrawVertex>& out, const std::string& text, Vec3 origin, Vec3 right, Vec3 up,
                            float scale, Color color, float alignX, float boxWidth) {
    float y = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        float x = (boxWidth - font_.MeasureLine(line) * scale) * alignX;
        for (char ch : line) {
            const Glyph& g = font_.Get(ch);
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

void GLRenderer::EnsureFont() {
    if (fontTried_) return;
    fontTried_ = true;
    std::string error;
    if (!font_.Load("DejaVu Sans", error)) {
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

void GLRenderer::DrawWorldText(World& world, const Mat4& viewProj, const Camera& cam) {
    auto texts = world.FindComponents<WorldText>();
    if (texts.empty()) return;
    EnsureFont();
    if (!font_.Loaded()) return;
    glUniformMatrix4fv(u_->viewProj, 1, GL_FALSE, viewProj.m);
    std::vector<DrawVertex> v;
    for (WorldText* t : texts) {
        if (!t->Enabled() || t->text.empty()) continue;
        const Transform& tr = t->GetTransform();
        Vec3 right = t->faceCamera ? cam.GetTransform().Right() : tr.Right();
        Vec3 up = t->faceCamera ? cam.GetTransform().Up() : tr.Up();
        float scale = t->characterSize / font_.LineHeight();
        float align = t->alignment == WorldTextAlignment::Left ? 0.0f : t->alignment == WorldTextAlignment::Center ? 0.5f : 1.0f;
        // Alignment around the transform: the box is the text's own width, placed to its left.
        float width = 0;
        std::istringstream lines(t->text);
        for (std::string line; std::getline(lines, line);) width = std::max(width, font_.MeasureLine(line) * scale);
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
    for (PostVolume* p : world.FindComponents<PostVolume>()) {
        if (!p->Enabled()) continue;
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
    ++drawCalls_;
}

void GLRenderer::DrawUI(World& world, int width, int height) {
    std::vector<Canvas*> canvases = world.FindComponents<Canvas>();
    // Nested canvases are drawn by their root's CollectGraphics.
    std::erase_if(canvases, [](Canvas* c) {
        Transform* parent = c->GetTransform().Parent();
        return !c->Enabled() || (parent && parent->Owner().GetComponentInParent<Canvas>());
    });
    if (canvases.empty()) return;
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    glUseProgram(program_);
    Mat4 ortho = Mat4::Orthographic(0, static_cast<float>(width), 0, static_cast<float>(height), -1000, 1000);
    SetUnlitUniforms(ortho);
    glUniform1f(u_->outline, 0);
    glVertexAttrib4f(3, 1, 1, 1, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    std::vector<DrawVertex> v;
    std::vector<UIGraphic*> graphics;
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
            v.clear();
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
                Quad(v, o, right, up, col);
                DrawDynamic(v, sp ? TextureFor(sp->FullPath()) : whiteTex_, false);
            } else if (auto* label = dynamic_cast<TextLabel*>(g)) {
                if (label->text.empty()) continue;
                EnsureFont();
                if (!font_.Loaded()) continue;
                Vec3 right = (corners[3] - corners[0]), up = (corners[1] - corners[0]);
                float boxW = right.Length(), boxH = up.Length();
                Vec3 rx = right.Normalized(), uy = up.Normalized();
                float canvasScale = c->ScaleFactor();
                float scale = label->fontSize * canvasScale / FontAtlas::kPixelSize;
                int a = static_cast<int>(label->alignment);
                float alignX = (a % 3) * 0.5f;
                int row = a / 3;  // 0 upper, 1 middle, 2 lower
                int lines = 1 + static_cast<int>(std::count(label->text.begin(), label->text.end(), '\n'));
                float textH = font_.LineHeight() * scale * lines;
                float top = row == 0 ? boxH : row == 1 ? (boxH + textH) / 2 : textH;
                Vec3 origin = corners[0] + uy * top;
                if (NeedsShadow(col)) {
                    Vec3 offset = (rx - uy) * (font_.LineHeight() * scale * kShadowOffset);
                    AppendText(v, label->text, origin + offset, rx, uy, scale, ShadowOf(col), alignX, boxW);
                }
                AppendText(v, label->text, origin, rx, uy, scale, col, alignX, boxW);
                DrawDynamic(v, fontTex_, true);
            }
        }
    }
    glDisable(GL_BLEND);
}

} // namespace hs
