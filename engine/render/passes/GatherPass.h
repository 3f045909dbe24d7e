#pragma once
// The frame's first pass: what the scene passes draw. It takes the scene's lights into the
// frame, places the sun's shadow box, poses the characters, and sorts the live mesh renderers
// the camera or the shadow box sees into instanced batches (one draw per primitive mesh and
// pass, the transparent ones per run of the same mesh in their back-to-front order), uploading
// their instances; the glTF models are gathered by its ModelPass. The shadow, opaque, outline
// and transparent passes draw its batches.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Mat4.h"
#include "engine/render/DrawInstance.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderPass.h"

namespace hs {

class MeshRenderer;
class ModelPass;
class RenderContext;
class Transform;

class GatherPass : public RenderPass {
public:
    enum class Batches { Shadow, Opaque, Outline, Transparent };

    explicit GatherPass(RenderContext& context);
    ~GatherPass() override;

    void Prepare(World& world) override;
    void Run(Frame& frame) override;

    // Draws one kind of this frame's batches with the program bound now.
    void Draw(Batches which, Frame& frame);
    // The glTF models seen this frame.
    ModelPass& Models() { return *models_; }

private:
    struct GpuMesh { unsigned vao = 0, vbo = 0, ebo = 0; int count = 0; };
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
    static constexpr int kMeshKinds = 7;

    static void CollectLights(World& world, SceneLights& lights);
    static void PlaceShadowBox(Frame& frame);
    const GpuMesh& MeshFor(MeshKind kind);
    void CollectPoses(World& world);
    void SetPose(const Transform* t, const Mat4& pose);
    // The drawn placement of a mesh: its transform's, moved by the poses of its character.
    Mat4 ModelOf(const Transform& t) const;
    void GatherMeshes(Frame& frame);
    void AddInstance(const Seen& s, Color color, Color emission, bool lit, bool needNormals);

    RenderContext& context_;
    std::unique_ptr<ModelPass> models_;
    uint64_t frame_ = 0;
    unsigned instanceVbo_ = 0;
    std::map<MeshKind, GpuMesh> meshes_;
    // This frame's world-space pose offsets of posed characters and their limbs: a handful, so
    // a list looked through beats a hashed map that allocates its nodes anew every frame.
    std::vector<std::pair<const Transform*, Mat4>> poses_;
    std::vector<const Transform*> open_;
    // This frame's batches, kept between frames so a steady frame allocates nothing.
    std::vector<DrawInstance> instances_;
    std::vector<Seen> seen_;
    std::vector<uint32_t> shadowByKind_[kMeshKinds], opaqueByKind_[kMeshKinds], transparent_;
    std::vector<Batch> shadowBatches_, opaqueBatches_, outlineBatches_, transparentBatches_;
    std::vector<MeshRenderer*> scratch_;
};

} // namespace hs
