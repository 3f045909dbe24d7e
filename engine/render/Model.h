#pragma once
// A model read from a glTF 2.0 file (.glb or .gltf): its triangles with the base colour of
// their material baked into each vertex, the base colour textures, the node hierarchy of its
// default scene, its skins and its animation clips. A data asset shared by every ModelRenderer
// that names it; the renderer uploads it once.
//
// Everything is converted into this engine's space on loading (glTF is right-handed with a
// model's front along +Z; here +X is the model's right), so nothing downstream knows glTF.
//
// Every vertex is bound to the palette: a skinned vertex to up to four joints of its skin, a
// vertex of a plain mesh to the one entry of the node that holds it. A pose of the model is
// thus always a list of palette matrices, whether anything moves or not.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Mat4.h"
#include "engine/core/Quat.h"
#include "engine/core/Vector.h"
#include "engine/data/Asset.h"

namespace hs {

struct ModelVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Color color;         // the material's base colour
    uint8_t joints[4];   // palette entries
    float weights[4];    // summing to 1
};

// A run of triangles drawn with one texture (-1: none).
struct ModelPart {
    uint32_t firstIndex = 0, indexCount = 0;
    int image = -1;
};

struct ModelMaterial {
    std::string name;
    Color baseColor;
    int image = -1;
};

struct ModelImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Parents always come before their children.
struct ModelNode {
    std::string name;
    int parent = -1;
    Vec3 translation;
    Quat rotation = Quat::Identity();
    Vec3 scale = Vec3::One();
};

struct ModelJoint {
    int node = 0;
    Mat4 inverseBind;
};

enum class ModelPath : uint8_t { Translation, Rotation, Scale };

struct ModelChannel {
    int node = 0;
    ModelPath path = ModelPath::Rotation;
    bool step = false;          // otherwise linear (spherical for rotations)
    std::vector<float> times;   // rising
    std::vector<float> values;  // 3 (or 4 for a rotation) per time
};

struct ModelClip {
    std::string name;
    float length = 0;  // seconds: the last key of any channel
    std::vector<ModelChannel> channels;
};

// One node's local placement while a pose is worked out.
struct NodePose {
    Vec3 t;
    Quat r;
    Vec3 s;
};

class Model : public Asset {
public:
    // The most palette entries a model may have: a vertex names them in a byte.
    static constexpr int kMostJoints = 255;

    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;  // triangles, clockwise seen from outside
    std::vector<ModelPart> parts;
    std::vector<ModelMaterial> materials;  // as the file lists them
    std::vector<ModelImage> images;
    std::vector<ModelNode> nodes;
    std::vector<ModelJoint> joints;
    std::vector<ModelClip> clips;
    Vec3 boundsMin, boundsMax;  // of the vertices at rest

    bool LoadFile(const std::string& fullPath, std::string& error) override;
    // Reads a whole glTF file held in memory; `dir` is where a .gltf's neighbouring files are.
    bool LoadBytes(const std::string& bytes, const std::string& dir, std::string& error);

    // Index of the clip, or -1.
    int FindClip(const std::string& name) const;
    bool Skinned() const { return skinned_; }

    // The rest placement of every node.
    void RestPose(std::vector<NodePose>& out) const;
    // Moves `pose` to the clip at `seconds` (held at its ends), mixed in by `weight` (1 takes
    // the clip's values outright). Nodes the clip does not animate keep what they had.
    void Sample(int clip, float seconds, float weight, std::vector<NodePose>& pose) const;
    // The palette for a pose, each entry as the top three rows of its matrix (12 floats), in
    // the model's own space. `world` is scratch, one matrix per node.
    void Palette(const std::vector<NodePose>& pose, std::vector<Mat4>& world, float* out) const;

private:
    void Clear();
    bool skinned_ = false;
};

} // namespace hs
