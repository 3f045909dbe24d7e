#include "engine/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>

namespace hs {

namespace {

constexpr unsigned short kWalkFlag = 1;
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 512;
// Beyond this many cells the cell size grows, so a build stays quick on big levels.
constexpr double kMaxCells = 4.0e6;
// Farthest a corner of the level's geometry may lie from the origin, in metres.
constexpr float kMaxReach = 1.0e6f;

// The six sides of a box as corner indices, each with the corner bit its outward side sets.
constexpr int kFaces[6][4] = {
    {0, 2, 6, 4},  // -x
    {1, 3, 7, 5},  // +x
    {0, 1, 5, 4},  // -y
    {2, 3, 7, 6},  // +y
    {0, 1, 3, 2},  // -z
    {4, 5, 7, 6},  // +z
};

template <class T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, Deleter<rcHeightfield, rcFreeHeightField>>;
using Compact = std::unique_ptr<rcCompactHeightfield, Deleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using Contours = std::unique_ptr<rcContourSet, Deleter<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, Deleter<rcPolyMesh, rcFreePolyMesh>>;
using Detail = std::unique_ptr<rcPolyMeshDetail, Deleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;
using Mesh = std::unique_ptr<dtNavMesh, Deleter<dtNavMesh, dtFreeNavMesh>>;
using Query = std::unique_ptr<dtNavMeshQuery, Deleter<dtNavMeshQuery, dtFreeNavMeshQuery>>;

void Put(float* d, Vec3 v) {
    d[0] = v.x;
    d[1] = v.y;
    d[2] = v.z;
}
Vec3 Get(const float* s) { return {s[0], s[1], s[2]}; }

} // namespace

struct NavMesh::Impl {
    Mesh mesh;
    Query query;
    dtQueryFilter filter;
    int polys = 0;
    float reachY = 4.0f;
};

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

bool NavMesh::Empty() const { return !impl_->mesh; }
int NavMesh::PolygonCount() const { return impl_->polys; }

bool NavMesh::Build(const std::vector<NavBox>& boxes, const NavBuildSettings& s, std::string& error) {
    impl_->query.reset();
    impl_->mesh.reset();
    impl_->polys = 0;

    // Triangles, wound so that the outward side is the side the walkable test sees as up.
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    bool anyWalkable = false;
    for (const NavBox& b : boxes) {
        // Scales multiply down a hierarchy: geometry far out (or infinite) would overrun the
        // rasteriser, so such a level gets no mesh rather than a crash.
        for (Vec3 c : b.corners)
            if (!(std::fabs(c.x) <= kMaxReach && std::fabs(c.y) <= kMaxReach && std::fabs(c.z) <= kMaxReach)) {
                error = "level geometry reaches beyond 1000000 m from the origin";
                return false;
            }
        int base = static_cast<int>(verts.size() / 3);
        Vec3 mid;
        for (Vec3 c : b.corners) {
            verts.insert(verts.end(), {c.x, c.y, c.z});
            mid += c * 0.125f;
        }
        for (const auto& f : kFaces) {
            Vec3 faceMid = (b.corners[f[0]] + b.corners[f[1]] + b.corners[f[2]] + b.corners[f[3]]) * 0.25f;
            Vec3 outward = faceMid - mid;
            for (int t = 0; t < 2; ++t) {
                int i0 = f[0], i1 = f[t + 1], i2 = f[t + 2];
                Vec3 n = Vec3::Cross(b.corners[i1] - b.corners[i0], b.corners[i2] - b.corners[i0]);
                if (Vec3::Dot(n, outward) < 0) std::swap(i1, i2);
                tris.insert(tris.end(), {base + i0, base + i1, base + i2});
                areas.push_back(RC_NULL_AREA);
            }
        }
        if (b.walkable) {
            anyWalkable = true;
            rcContext none(false);
            rcMarkWalkableTriangles(&none, s.maxSlope, verts.data(), static_cast<int>(verts.size() / 3),
                                    tris.data() + (tris.size() - 36), 12, areas.data() + (areas.size() - 12));
        }
    }
    if (!anyWalkable) {
        error = "no walkable surface";
        return false;
    }

    rcContext ctx(false);
    rcConfig cfg{};
    rcCalcBounds(verts.data(), static_cast<int>(verts.size() / 3), cfg.bmin, cfg.bmax);
    float radius = std::max(0.0f, s.agentRadius);
    float cs = s.cellSize > 0 ? s.cellSize : std::clamp(radius / 3.0f, 0.05f, 0.5f);
    double area = double(cfg.bmax[0] - cfg.bmin[0]) * double(cfg.bmax[2] - cfg.bmin[2]);
    if (area / (double(cs) * cs) > kMaxCells) cs = static_cast<float>(std::sqrt(area / kMaxCells));
    float ch = std::max(0.02f, cs * 0.5f);
    cfg.cs = cs;
    cfg.ch = ch;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / ch)));
    cfg.walkableClimb = std::max(0, static_cast<int>(std::floor(s.maxClimb / ch)));
    cfg.walkableRadius = static_cast<int>(std::ceil(radius / cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cs * 6.0f;
    cfg.detailSampleMaxError = ch;
    // Room above the highest floor for the agent's height.
    cfg.bmax[1] += s.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    Heightfield solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) ||
        !rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(), areas.data(),
                              static_cast<int>(areas.size()), *solid, cfg.walkableClimb)) {
        error = "could not rasterise the level";
        return false;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Compact chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "could not partition the walkable area";
        return false;
    }
    Contours cset(rcAllocContourSet());
    PolyMesh pmesh(rcAllocPolyMesh());
    Detail dmesh(rcAllocPolyMeshDetail());
    if (!cset || !pmesh || !dmesh || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset) ||
        !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh) ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        error = "could not build polygons";
        return false;
    }
    if (pmesh->npolys == 0) {
        error = "the walkable surfaces leave no room for an agent of radius " + std::to_string(radius);
        return false;
    }
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = radius;
    p.walkableClimb = s.maxClimb;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        error = "too many polygons for one navigation tile";
        return false;
    }
    Mesh mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        if (!mesh) dtFree(data);
        error = "could not create the navigation mesh";
        return false;
    }
    Query query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), 2048))) {
        error = "could not create the navigation query";
        return false;
    }
    impl_->mesh = std::move(mesh);
    impl_->query = std::move(query);
    impl_->filter.setIncludeFlags(kWalkFlag);
    impl_->filter.setExcludeFlags(0);
    impl_->polys = pmesh->npolys;
    impl_->reachY = std::max(4.0f, s.agentHeight * 2);
    return true;
}

bool NavMesh::NearestPoint(Vec3 p, float reach, Vec3& out) const {
    if (!impl_->query) return false;
    float c[3], ext[3] = {reach, std::max(reach, impl_->reachY), reach}, near[3];
    Put(c, p);
    dtPolyRef ref = 0;
    if (dtStatusFailed(impl_->query->findNearestPoly(c, ext, &impl_->filter, &ref, near)) || !ref) return false;
    out = Get(near);
    return true;
}

bool NavMesh::FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners, bool* partial) const {
    corners.clear();
    if (partial) *partial = false;
    if (!impl_->query) return false;
    dtNavMeshQuery& q = *impl_->query;
    // Near first, then wider: points just off the floor (inside an obstacle's margin, say)
    // still find their way.
    auto nearest = [&](Vec3 p, dtPolyRef& ref, float* onMesh) {
        float c[3];
        Put(c, p);
        for (float reach : {1.0f, 4.0f, 16.0f}) {
            float ext[3] = {reach, std::max(reach, impl_->reachY), reach};
            ref = 0;
            if (dtStatusSucceed(q.findNearestPoly(c, ext, &impl_->filter, &ref, onMesh)) && ref) return true;
        }
        return false;
    };
    dtPolyRef startRef, endRef;
    float start[3], end[3];
    if (!nearest(from, startRef, start) || !nearest(to, endRef, end)) return false;
    dtPolyRef path[kMaxPathPolys];
    int count = 0;
    dtStatus st = q.findPath(startRef, endRef, start, end, &impl_->filter, path, &count, kMaxPathPolys);
    if (dtStatusFailed(st) || count == 0) return false;
    if (path[count - 1] != endRef) {
        if (partial) *partial = true;
        float closest[3];
        if (dtStatusSucceed(q.closestPointOnPoly(path[count - 1], end, closest, nullptr))) rcVcopy(end, closest);
    }
    float straight[kMaxCorners * 3];
    int n = 0;
    if (dtStatusFailed(q.findStraightPath(start, end, path, count, straight, nullptr, nullptr, &n, kMaxCorners)) || n == 0)
        return false;
    for (int i = 0; i < n; ++i) corners.push_back(Get(straight + 3 * i));
    return true;
}

} // namespace hs
