#pragma once
// Draws the main camera's view of a world's meshes as object ids instead of colours: each mesh
// renderer flat in a colour of its own, nearest wins, into a framebuffer of its own, read back
// as one id per pixel. It is how a player that only looks can tell what the picture shows
// (which mesh covers which pixel) without being told where anything stands. It owns its GL
// objects and needs the context that was current when it was made for its whole life.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/render/Mesh.h"

namespace hs {

class MeshRenderer;
class World;

class IdPass {
public:
    IdPass();
    ~IdPass();
    IdPass(const IdPass&) = delete;
    IdPass& operator=(const IdPass&) = delete;
    bool Ready() const { return program_ != 0; }

    // The ids of the main camera's view at width × height, bottom row first; 0 where no mesh
    // is, else 1 + the index of the mesh in Meshes(). Empty when nothing could be drawn.
    const std::vector<uint32_t>& Draw(World& world, int width, int height);
    const std::vector<const MeshRenderer*>& Meshes() const { return meshes_; }

private:
    struct GpuMesh { unsigned vao = 0, vbo = 0, ebo = 0; int count = 0; };
    const GpuMesh& MeshFor(MeshKind kind);
    bool Target(int width, int height);

    unsigned program_ = 0;
    int mvp_ = -1, id_ = -1;
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
    std::map<MeshKind, GpuMesh> gpu_;
    std::vector<const MeshRenderer*> meshes_;
    std::vector<uint32_t> ids_;
};

} // namespace hs
