#pragma once
// What a navigation mesh is built from, the same for every backend: the boxes as triangles
// wound so that each side's outward face is the side the walkable test sees as up, which
// triangles belong to walkable boxes, and the grid settings derived from the agent and the
// level's size.
#include <string>
#include <vector>

#include "engine/nav/NavMesh.h"

namespace hs {

struct NavTriangles {
    std::vector<float> verts;   // x, y, z per corner
    std::vector<int> tris;      // three corner indices per triangle
    std::vector<int> walkable;  // first triangle of each walkable box; each box has 12
    float bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};
};

struct NavGrid {
    float cs = 0, ch = 0;
    float walkableSlopeAngle = 45;
    int walkableHeight = 0, walkableClimb = 0, walkableRadius = 0;
    int maxEdgeLen = 0;
    float maxSimplificationError = 1.3f;
    int minRegionArea = 0, mergeRegionArea = 0;
    int maxVertsPerPoly = 6;
    float detailSampleDist = 0, detailSampleMaxError = 0;
    float radius = 0;  // the agent's, never negative
};

constexpr int kNavTrianglesPerBox = 12;

NavTriangles BoxTriangles(const std::vector<NavBox>& boxes);
// Scales multiply down a hierarchy: geometry far out (or infinite) would overrun the
// rasteriser, so a level reaching past this gets no mesh rather than a crash.
constexpr float kNavMaxReach = 1.0e6f;
// False, with one line in `error`, when a corner lies beyond kNavMaxReach or is not finite.
bool WithinNavReach(const std::vector<NavBox>& boxes, std::string& error);
// Also raises the bounds' top by the agent's height, for room above the highest floor.
NavGrid GridFor(NavTriangles& input, const NavBuildSettings& settings);

} // namespace hs
