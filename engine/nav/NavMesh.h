#pragma once
// A navigation mesh built from boxes: walkable boxes give their up-facing sides as floor,
// obstacle boxes cut holes in it, and the floor is shrunk by the agent radius so an agent's
// centre may go anywhere on it. Answers nearest-point and path queries. Owns the built mesh
// and its query object; holds no reference to the scene.
#include <array>
#include <memory>
#include <string>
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
    bool Empty() const;
    int PolygonCount() const;

    // The nearest point of the mesh within `reach` (horizontally; more vertically).
    bool NearestPoint(Vec3 p, float reach, Vec3& out) const;
    // Corners of the shortest path from `from` to `to`, both ends included. When `to` cannot be
    // reached the path ends at the reachable point nearest to it and `partial` is set.
    bool FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners, bool* partial = nullptr) const;

    // Detour's mesh behind this one (null while empty), for comparisons with the raw library.
    const dtNavMesh* NativeMesh() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace hs
