/*
 * Turns boxes into the triangles, bounds and grid numbers a navigation build runs on. A caller
 * first has the corners checked for reach, then gets the triangles, then passes them to the grid
 * step, which reads their bounds to pick a cell size and changes the top bound in place.
 */
#include "engine/nav/NavGeometry.h"

#include <algorithm>
#include <cmath>

namespace hs {

namespace {

// Beyond this many cells the cell size grows, so a build stays quick on big levels.
constexpr double kMaxCells = 4.0e6;

// The six sides of a box as corner indices, each with the corner bit its outward side sets.
constexpr int kFaces[6][4] = {
    {0, 2, 6, 4},  // -x
    {1, 3, 7, 5},  // +x
    {0, 1, 5, 4},  // -y
    {2, 3, 7, 6},  // +y
    {0, 1, 3, 2},  // -z
    {4, 5, 7, 6},  // +z
};

} // namespace

bool WithinNavReach(const std::vector<NavBox>& boxes, std::string& error) {
    // The comparison is written as "not within" because every comparison with NaN is false: a NaN
    // corner fails here, where a plain "greater than" test would let it through.
    for (const NavBox& b : boxes)
        for (Vec3 c : b.corners)
            if (!(std::fabs(c.x) <= kNavMaxReach && std::fabs(c.y) <= kNavMaxReach && std::fabs(c.z) <= kNavMaxReach)) {
                error = "level geometry reaches beyond 1000000 m from the origin";
                return false;
            }
    return true;
}

NavTriangles BoxTriangles(const std::vector<NavBox>& boxes) {
    NavTriangles r;
    for (const NavBox& b : boxes) {
        int base = static_cast<int>(r.verts.size() / 3);
        if (b.walkable) r.walkable.push_back(static_cast<int>(r.tris.size() / 3));
        Vec3 mid;
        for (Vec3 c : b.corners) {
            r.verts.insert(r.verts.end(), {c.x, c.y, c.z});
            mid += c * 0.125f;
        }
        for (const auto& f : kFaces) {
            Vec3 faceMid = (b.corners[f[0]] + b.corners[f[1]] + b.corners[f[2]] + b.corners[f[3]]) * 0.25f;
            Vec3 outward = faceMid - mid;
            for (int t = 0; t < 2; ++t) {
                int i0 = f[0], i1 = f[t + 1], i2 = f[t + 2];
                Vec3 n = Vec3::Cross(b.corners[i1] - b.corners[i0], b.corners[i2] - b.corners[i0]);
                // A mirrored box flips its winding, so each triangle is turned by its own normal.
                // For an upright unit box the +y side starts as corners 2, 3, 7, whose normal
                // points down; the swap makes it 2, 7, 3, facing up.
                if (Vec3::Dot(n, outward) < 0) std::swap(i1, i2);
                r.tris.insert(r.tris.end(), {base + i0, base + i1, base + i2});
            }
        }
    }
    for (size_t i = 0; i < r.verts.size(); ++i) {
        size_t axis = i % 3;
        if (i < 3 || r.verts[i] < r.bmin[axis]) r.bmin[axis] = r.verts[i];
        if (i < 3 || r.verts[i] > r.bmax[axis]) r.bmax[axis] = r.verts[i];
    }
    return r;
}

NavGrid GridFor(NavTriangles& in, const NavBuildSettings& s) {
    NavGrid g;
    g.radius = std::max(0.0f, s.agentRadius);
    float cs = s.cellSize > 0 ? s.cellSize : std::clamp(g.radius / 3.0f, 0.05f, 0.5f);
    double area = double(in.bmax[0] - in.bmin[0]) * double(in.bmax[2] - in.bmin[2]);
    // For 4000 m by 4000 m the cell becomes sqrt(16e6 / 4e6) = 2 m.
    if (area / (double(cs) * cs) > kMaxCells) cs = static_cast<float>(std::sqrt(area / kMaxCells));
    float ch = std::max(0.02f, cs * 0.5f);
    g.cs = cs;
    g.ch = ch;
    g.walkableSlopeAngle = s.maxSlope;
    // Height and radius round up and climb rounds down, so the grid does not grant more than the
    // agent can do: 0.4 m of climb at 0.083 m per cell is 4 cells.
    g.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / ch)));
    g.walkableClimb = std::max(0, static_cast<int>(std::floor(s.maxClimb / ch)));
    g.walkableRadius = static_cast<int>(std::ceil(g.radius / cs));
    g.maxEdgeLen = static_cast<int>(12.0f / cs);
    g.minRegionArea = 8 * 8;
    g.mergeRegionArea = 20 * 20;
    g.detailSampleDist = cs * 6.0f;
    g.detailSampleMaxError = ch;
    in.bmax[1] += s.agentHeight;
    return g;
}

} // namespace hs
