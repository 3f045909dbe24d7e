#pragma once
// A navigation mesh built from boxes: walkable boxes give their up-facing sides as floor,
// obstacle boxes cut holes in it, and the floor is shrunk by the agent radius so an agent's
// centre may go anywhere on it. Answers nearest-point and path queries. Owns the built mesh
// and its query object; holds no reference to the scene.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector.h"

class dtNavMesh;

namespace hs {

struct NavBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float maxClimb = 0.4f;
    float maxSlope = 45.0f;  // degrees
    float cellSize = 0;      // 0: chosen from the radius and the level's size
};

// Corner i of a box has +x when bit 0 is set, +y for bit 1 and +z for bit 2, in world space.
struct NavBox {
    std::array<Vec3, 8> corners;
    bool walkable = true;
};

class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Replaces the mesh. False, with the reason in `error`, when nothing walkable came out; the
    // mesh is then empty.
    bool Build(const std::vector<NavBox>& boxes, const NavBuildSettings& settings, std::string& error);

    // What a build from these boxes and settings depends on, as one number: a cached mesh made
    // under the same key is the mesh the build would make.
    static uint64_t KeyOf(const std::vector<NavBox>& boxes, const NavBuildSettings& settings);
    // Whether this platform keeps meshes in files at all (the browser's meshes live in its
    // page and are built again with it).
    static bool SupportsCache();
    // The built mesh into `path` under `key` (written aside and renamed, so a reader never sees
    // half a file). False with the reason in `error`.
    bool Save(const std::string& path, uint64_t key, std::string& error) const;
    // Replaces the mesh with the one in `path`. False, the mesh left as it was, when the file is
    // missing (`error` empty) or is refused: another key, cut short, its checksum wrong, or not
    // a mesh Detour accepts (`error` says which).
    // A file refused is removed (the mesh built instead takes its place), and temporaries of
    // writers that died are cleared from the folder. Only a plain file of a bounded size is read.
    bool Load(const std::string& path, uint64_t key, const NavBuildSettings& settings, std::string& error);
    // The same from the bytes of a cache file. Every count and index of the tile is checked
    // against the bytes before Detour is given it: a checksum keeps out damage, not a forgery.
    bool LoadBytes(std::string_view bytes, uint64_t key, const NavBuildSettings& settings, std::string& error);
    bool Empty() const;
    int PolygonCount() const;

    // The nearest point of the mesh within `reach` (horizontally; more vertically).
    bool NearestPoint(Vec3 p, float reach, Vec3& out) const;
    // Corners of the shortest path from `from` to `to`, both ends included. When `to` cannot be
    // reached the path ends at the reachable point nearest to it and `partial` is set.
    bool FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners, bool* partial = nullptr) const;
    // The most corners a path has.
    static constexpr int kMaxCorners = 512;

    // Detour's mesh behind this one (null while empty), for comparisons with the raw library.
    const dtNavMesh* NativeMesh() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace hs
