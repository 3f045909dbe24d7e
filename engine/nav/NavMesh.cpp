#include "engine/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include "engine/core/FileRead.h"
#include "engine/core/Process.h"
#include "engine/nav/NavGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace hs {

namespace {

// Build puts this flag on walkable polygons and the query filter asks for it. It is stored in the
// tile data, so cached meshes carry it too: a new value needs a new version number in KeyOf.
constexpr unsigned short kWalkFlag = 1;
constexpr int kMaxPathPolys = 512;

// The library's free function is part of the type, so a unique_ptr to a Recast or Detour object
// releases it on every early return without storing a function pointer.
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

// FNV-1a, 64 bits: the cache's key and its checksum.
struct Hash {
    uint64_t h = 1469598103934665603ull;
    // The state carries over between calls, so feeding bytes in pieces gives the same result as
    // feeding them at once, and their order matters.
    void Bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // Hashes the bit pattern, not the value: 0 and -0 give different keys, which costs at most an
    // extra build.
    void Float(float f) { Bytes(&f, sizeof f); }
};

// A cached mesh: this header, then Detour's tile data as dtCreateNavMeshData made it.
// Larger than any tile one build can make: a damaged size field, not a mesh.
constexpr uint32_t kMaxTileBytes = 64u << 20;

// A cached mesh: this header, then Detour's tile data as dtCreateNavMeshData made it.
struct CacheHeader {
    // The header is written and read as raw memory, so its field order and sizes are the file
    // format. A change to them needs a new magic, or old files would be misread.
    char magic[8] = {'H', 'S', 'N', 'A', 'V', 'M', 'S', '1'};
    uint64_t key = 0;
    uint64_t checksum = 0;  // of the tile data
    uint32_t size = 0;      // bytes of tile data
    uint32_t polys = 0;
};

// Detour takes a tile's counts on trust: addTile lays its arrays out from them and the
// queries follow the indices inside. A cache is a file anyone may have written (a checksum is
// no lock), so every count is held against the bytes there are and every index against the
// array it points into before Detour sees the tile. Only what one of our builds makes passes:
// one tile at the origin, no off-mesh connections, a detail mesh per polygon.
constexpr const char* kPartSuffix = ".part";

// A writer killed before its rename leaves "navmesh-<key>.bin.<pid>.part". Any cache's
// leftovers in the folder go, not only this one's: a level whose volumes changed never asks
// for its old cache again.
void RemoveStaleCacheTemporaries(const std::string& path) {
    RemoveOrphanedTemporaries(std::filesystem::path(path).parent_path(), [](const std::string& name) -> long {
        const size_t suffix = std::strlen(kPartSuffix);
        if (name.rfind("navmesh-", 0) != 0 || !name.ends_with(kPartSuffix) || name.size() < suffix + 2) return 0;
        size_t dot = name.rfind('.', name.size() - suffix - 1);
        if (dot == std::string::npos) return 0;
        std::string digits = name.substr(dot + 1, name.size() - suffix - dot - 1);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) return 0;
        return std::stol(digits);
    });
}

bool CheckTile(const unsigned char* data, size_t size, uint32_t polys, std::string& why) {
    if (size < sizeof(dtMeshHeader)) {
        why = "tile of " + std::to_string(size) + " bytes, shorter than its header";
        return false;
    }
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    auto bad = [&why](const std::string& field, long long value, const std::string& rule) {
        why = "tile " + field + " " + std::to_string(value) + ": " + rule;
        return false;
    };
    if (h.magic != DT_NAVMESH_MAGIC) return bad("magic", h.magic, "not a Detour tile");
    if (h.version != DT_NAVMESH_VERSION) return bad("version", h.version, "not " + std::to_string(DT_NAVMESH_VERSION));
    if (h.x != 0 || h.y != 0 || h.layer != 0) return bad("position x", h.x, "a cached mesh is one tile at 0, 0, layer 0");
    // Bounded well below what the byte count allows, so the sums below cannot overflow.
    constexpr int kMaxCount = 1 << 22;
    const std::pair<const char*, int> counts[] = {
        {"polygon count", h.polyCount},          {"vertex count", h.vertCount},
        {"link count", h.maxLinkCount},          {"detail mesh count", h.detailMeshCount},
        {"detail vertex count", h.detailVertCount}, {"detail triangle count", h.detailTriCount},
        {"tree node count", h.bvNodeCount},      {"off-mesh connection count", h.offMeshConCount}};
    for (const auto& [field, n] : counts)
        if (n < 0 || n > kMaxCount) return bad(field, n, "out of range");
    if (h.polyCount < 1 || static_cast<uint32_t>(h.polyCount) != polys)
        return bad("polygon count", h.polyCount, "the cache's header says " + std::to_string(polys));
    if (h.offMeshConCount != 0) return bad("off-mesh connection count", h.offMeshConCount, "a build makes none");
    if (h.offMeshBase != h.polyCount) return bad("off-mesh base", h.offMeshBase, "not the polygon count");
    if (h.detailMeshCount != h.polyCount) return bad("detail mesh count", h.detailMeshCount, "not the polygon count");
    if (h.maxLinkCount < 1) return bad("link count", h.maxLinkCount, "a tile has links");
    if (h.vertCount < 3 || h.vertCount > 0xffff) return bad("vertex count", h.vertCount, "out of range");
    if (h.bvNodeCount > 2 * h.polyCount) return bad("tree node count", h.bvNodeCount, "more than twice the polygons");
    const float floats[] = {h.walkableHeight, h.walkableRadius, h.walkableClimb, h.bmin[0], h.bmin[1], h.bmin[2],
                            h.bmax[0], h.bmax[1], h.bmax[2], h.bvQuantFactor};
    // Coordinates far beyond any level square to infinity in the queries' distances, where no
    // nearest edge is then found and Detour reads through a null pointer.
    constexpr float kFar = 1e6f;
    auto near = [](float f) { return std::isfinite(f) && std::fabs(f) <= kFar; };
    for (float f : floats)
        if (!near(f)) {
            why = "tile header: a value that is not a number within " + std::to_string(static_cast<int>(kFar));
            return false;
        }
    // The tree's boxes are the bounds quantised into 16 bits; a query quantises its own box so.
    bool quantised = h.bvQuantFactor > 0;
    for (int a = 0; a < 3; ++a)
        quantised = quantised && h.bmin[a] <= h.bmax[a] && double(h.bmax[a] - h.bmin[a]) * h.bvQuantFactor <= 65535.0;
    if (!quantised) {
        why = "tile header: bounds or quantisation out of order";
        return false;
    }
    auto align = [](uint64_t n) { return (n + 3) & ~uint64_t{3}; };
    const uint64_t sizes[] = {align(sizeof(dtMeshHeader)),
                              align(sizeof(float) * 3 * uint64_t(h.vertCount)),
                              align(sizeof(dtPoly) * uint64_t(h.polyCount)),
                              align(sizeof(dtLink) * uint64_t(h.maxLinkCount)),
                              align(sizeof(dtPolyDetail) * uint64_t(h.detailMeshCount)),
                              align(sizeof(float) * 3 * uint64_t(h.detailVertCount)),
                              align(4 * uint64_t(h.detailTriCount)),
                              align(sizeof(dtBVNode) * uint64_t(h.bvNodeCount)),
                              align(sizeof(dtOffMeshConnection) * uint64_t(h.offMeshConCount))};
    uint64_t need = 0;
    for (uint64_t s : sizes) need += s;
    if (need != size) {
        why = "tile counts (" + std::to_string(h.polyCount) + " polygons, " + std::to_string(h.vertCount) +
              " vertices, ...) need " + std::to_string(need) + " bytes, the tile has " + std::to_string(size);
        return false;
    }
    // The arrays, where addTile will find them.
    const unsigned char* at = data + sizes[0];
    const auto* verts = reinterpret_cast<const float*>(at);
    at += sizes[1];
    const auto* polysAt = at;
    at += sizes[2] + sizes[3];
    const auto* detailsAt = at;
    at += sizes[4];
    const auto* detailVerts = reinterpret_cast<const float*>(at);
    at += sizes[5];
    const unsigned char* detailTris = at;
    at += sizes[6];
    const auto* nodesAt = at;

    for (int i = 0; i < 3 * h.vertCount; ++i)
        if (!near(verts[i])) return bad("vertex", i / 3, "not a point within the level's reach");
    for (int i = 0; i < 3 * h.detailVertCount; ++i)
        if (!near(detailVerts[i])) return bad("detail vertex", i / 3, "not a point within the level's reach");
    for (int i = 0; i < h.polyCount; ++i) {
        dtPoly p;
        std::memcpy(&p, polysAt + i * sizeof(dtPoly), sizeof p);
        std::string at = "polygon " + std::to_string(i);
        if (p.getType() != DT_POLYTYPE_GROUND) return bad(at + " type", p.getType(), "a build makes ground only");
        if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON) return bad(at + " corners", p.vertCount, "not 3 to 6");
        for (int k = 0; k < p.vertCount; ++k) {
            if (p.verts[k] >= h.vertCount) return bad(at + " vertex", p.verts[k], "past the vertices");
            // Edges across tiles carry a flag and lead nowhere in a mesh of one tile; others name
            // a polygon counted from 1, or none.
            if (!(p.neis[k] & DT_EXT_LINK) && p.neis[k] > h.polyCount) return bad(at + " neighbour", p.neis[k], "past the polygons");
        }
        dtPolyDetail d;
        std::memcpy(&d, detailsAt + i * sizeof(dtPolyDetail), sizeof d);
        if (uint64_t(d.vertBase) + d.vertCount > uint64_t(h.detailVertCount))
            return bad(at + " detail vertices from", d.vertBase, "past the detail vertices");
        // The queries look for the nearest point among a polygon's triangles and assume some.
        if (d.triCount < p.vertCount - 2) return bad(at + " detail triangles", d.triCount, "fewer than its corners make");
        if (uint64_t(d.triBase) + d.triCount > uint64_t(h.detailTriCount))
            return bad(at + " detail triangles from", d.triBase, "past the detail triangles");
        // A point off the polygon is put on its nearest outline edge, found among the edges its
        // triangles flag as outline: a polygon with none has no nearest point at all.
        bool outline = false;
        for (unsigned t = 0; t < d.triCount; ++t) {
            const unsigned char* tri = detailTris + 4 * (d.triBase + t);
            for (int k = 0; k < 3; ++k)
                if (tri[k] >= p.vertCount + d.vertCount) return bad(at + " detail triangle corner", tri[k], "past its vertices");
            for (int e = 0; e < 3; ++e) outline = outline || (((tri[3] >> (2 * e)) & 3) & DT_DETAIL_EDGE_BOUNDARY);
        }
        if (!outline) return bad(at + " detail triangles", d.triCount, "none on the polygon's outline");
    }
    for (int i = 0; i < h.bvNodeCount; ++i) {
        dtBVNode n;
        std::memcpy(&n, nodesAt + i * sizeof(dtBVNode), sizeof n);
        // A leaf names a polygon; an inner node how many nodes its subtree spans.
        if (n.i >= h.polyCount || (n.i < 0 && int64_t(i) - n.i > h.bvNodeCount))
            return bad("tree node " + std::to_string(i) + " index", n.i, "out of range");
    }
    return true;
}

} // namespace

struct NavMesh::Impl {
    // Declared before the query that points at it: members are destroyed in reverse order, so the
    // query goes first.
    Mesh mesh;
    Query query;
    dtQueryFilter filter;
    int polys = 0;
    float reachY = 4.0f;

    // Takes the tile data (allocated with dtAlloc) whether or not it succeeds.
    bool Adopt(unsigned char* data, int size, int polyCount, const NavBuildSettings& s, std::string& error) {
        Mesh m(dtAllocNavMesh());
        if (!m || dtStatusFailed(m->init(data, size, DT_TILE_FREE_DATA))) {
            if (!m) dtFree(data);
            error = "could not create the navigation mesh";
            return false;
        }
        Query q(dtAllocNavMeshQuery());
        // 2048 is the size of the search's node pool. A search that uses it up may return only
        // part of the way.
        if (!q || dtStatusFailed(q->init(m.get(), 2048))) {
            error = "could not create the navigation query";
            return false;
        }
        // Nothing is stored until both objects exist, so a failure leaves this Impl as it was.
        // Moving the pointers does not move the mesh itself, so the query's pointer to it stays
        // valid.
        mesh = std::move(m);
        query = std::move(q);
        filter.setIncludeFlags(kWalkFlag);
        filter.setExcludeFlags(0);
        polys = polyCount;
        // Vertical search reach: an agent 1.8 m tall gets the minimum of 4 m, one 3 m tall gets 6
        // m.
        reachY = std::max(4.0f, s.agentHeight * 2);
        return true;
    }
};

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
NavMesh::~NavMesh() = default;

bool NavMesh::Empty() const { return !impl_->mesh; }
const dtNavMesh* NavMesh::NativeMesh() const { return impl_->mesh.get(); }
int NavMesh::PolygonCount() const { return impl_->polys; }

bool NavMesh::Build(const std::vector<NavBox>& boxes, const NavBuildSettings& s, std::string& error) {
    // The query refers to the mesh and so is dropped before it. Clearing up front means that each
    // failure below leaves an empty mesh.
    impl_->query.reset();
    impl_->mesh.reset();
    impl_->polys = 0;

    if (!WithinNavReach(boxes, error)) return false;
    NavTriangles in = BoxTriangles(boxes);
    if (in.walkable.empty()) {
        error = "no walkable surface";
        return false;
    }
    // Every triangle starts as not walkable and only those of walkable boxes can be marked.
    // Obstacle triangles keep the null area but are still rasterised, which is how they block the
    // floor.
    std::vector<unsigned char> areas(in.tris.size() / 3, RC_NULL_AREA);
    const int nverts = static_cast<int>(in.verts.size() / 3);
    for (int first : in.walkable) {
        rcContext none(false);
        // `first` counts triangles, while the index list holds three entries for each. If the
        // third box is walkable, first is 24: its indices start at 72 and its areas at 24. Only
        // triangles within the slope limit are marked, so a level box's walls stay null.
        rcMarkWalkableTriangles(&none, s.maxSlope, in.verts.data(), nverts, in.tris.data() + 3 * first,
                                kNavTrianglesPerBox, areas.data() + first);
    }
    // Must come before the bounds are copied into cfg, since it raises the top of `in`.
    NavGrid g = GridFor(in, s);
    float radius = g.radius;

    rcContext ctx(false);
    rcConfig cfg{};
    rcVcopy(cfg.bmin, in.bmin);
    rcVcopy(cfg.bmax, in.bmax);
    cfg.cs = g.cs;
    cfg.ch = g.ch;
    cfg.walkableSlopeAngle = g.walkableSlopeAngle;
    cfg.walkableHeight = g.walkableHeight;
    cfg.walkableClimb = g.walkableClimb;
    cfg.walkableRadius = g.walkableRadius;
    cfg.maxEdgeLen = g.maxEdgeLen;
    cfg.maxSimplificationError = g.maxSimplificationError;
    cfg.minRegionArea = g.minRegionArea;
    cfg.mergeRegionArea = g.mergeRegionArea;
    cfg.maxVertsPerPoly = g.maxVertsPerPoly;
    cfg.detailSampleDist = g.detailSampleDist;
    cfg.detailSampleMaxError = g.detailSampleMaxError;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    Heightfield solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) ||
        !rcRasterizeTriangles(&ctx, in.verts.data(), nverts, in.tris.data(), areas.data(),
                              static_cast<int>(areas.size()), *solid, cfg.walkableClimb)) {
        error = "could not rasterise the level";
        return false;
    }
    // The order matters: the first filter can make spans walkable again, which would undo the
    // ledge filter's work if it ran after it.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Compact chf(rcAllocCompactHeightfield());
    // Each step feeds on the one before, and the chain stops at the first failure. Erosion shrinks
    // the floor by the agent's radius before regions are formed, and the regions need the distance
    // field.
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
    // Not a library failure: erosion can eat the whole floor, as on a strip narrower than twice
    // the radius.
    if (pmesh->npolys == 0) {
        error = "the walkable surfaces leave no room for an agent of radius " + std::to_string(radius);
        return false;
    }
    // Recast leaves the polygon flags for the caller to set. At zero, the filter's include mask
    // would reject every polygon.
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
    // Detour takes the agent's sizes in world units, whereas cfg holds them as cell counts.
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
    // Detour has copied what it needs into `data`, so the Recast objects can be freed on return.
    // The data itself passes to Adopt.
    return impl_->Adopt(data, size, pmesh->npolys, s, error);
}

bool NavMesh::SupportsCache() { return true; }

uint64_t NavMesh::KeyOf(const std::vector<NavBox>& boxes, const NavBuildSettings& s) {
    Hash h;
    // Bumped whenever Build makes a different mesh from the same input.
    const uint32_t version = 1;
    // The version, all five settings and then the boxes go in, in list order, so the same boxes in
    // another order get another key. Each box adds a fixed 97 bytes (1 + 8 * 12), so no count is
    // needed to tell boxes apart.
    h.Bytes(&version, sizeof version);
    for (float f : {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize}) h.Float(f);
    for (const NavBox& b : boxes) {
        unsigned char walk = b.walkable ? 1 : 0;
        h.Bytes(&walk, 1);
        for (Vec3 c : b.corners) {
            h.Float(c.x);
            h.Float(c.y);
            h.Float(c.z);
        }
    }
    return h.h;
}

bool NavMesh::Save(const std::string& path, uint64_t key, std::string& error) const {
    const dtNavMesh* m = impl_->mesh.get();
    const dtMeshTile* tile = m ? m->getTile(0) : nullptr;
    if (!tile || !tile->data || tile->dataSize <= 0) {
        error = "no mesh to save";
        return false;
    }
    CacheHeader head;
    head.key = key;
    head.size = static_cast<uint32_t>(tile->dataSize);
    head.polys = static_cast<uint32_t>(impl_->polys);
    Hash sum;
    sum.Bytes(tile->data, head.size);
    head.checksum = sum.h;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // Named per process: two programs starting on the same level may both write the cache.
    std::string aside = path + "." + std::to_string(CurrentProcessId()) + kPartSuffix;
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&head), sizeof head);
        out.write(reinterpret_cast<const char*>(tile->data), head.size);
        if (!out) {
            error = "cannot write " + aside;
            fs::remove(aside, ec);
            return false;
        }
    }
    fs::rename(aside, path, ec);
    if (ec) {
        error = "cannot rename " + aside + ": " + ec.message();
        fs::remove(aside, ec);
        return false;
    }
    return true;
}

bool NavMesh::Load(const std::string& path, uint64_t key, const NavBuildSettings& s, std::string& error) {
    RemoveStaleCacheTemporaries(path);
    std::string bytes;
    switch (ReadBoundedFile(path, sizeof(CacheHeader) + kMaxTileBytes, "a navigation cache", bytes, error)) {
    case FileRead::Missing: error.clear(); return false;
    case FileRead::Refused: break;
    case FileRead::Read:
        if (LoadBytes(bytes, key, s, error)) return true;
        break;
    }
    // Whatever is there is no mesh of ours: it goes, and the mesh built instead takes its place.
    ::unlink(path.c_str());
    return false;
}

bool NavMesh::LoadBytes(std::string_view bytes, uint64_t key, const NavBuildSettings& s, std::string& error) {
    error.clear();
    CacheHeader head, want;
    if (bytes.size() < sizeof head || std::memcmp(bytes.data(), want.magic, sizeof want.magic) != 0) {
        error = "not a navigation cache";
        return false;
    }
    std::memcpy(&head, bytes.data(), sizeof head);
    if (head.key != key) {
        error = "made from other volumes";
        return false;
    }
    if (head.size == 0 || head.size > kMaxTileBytes) {
        error = "damaged (bad size)";
        return false;
    }
    if (bytes.size() != sizeof head + head.size) {
        error = "damaged (cut short or too long)";
        return false;
    }
    const auto* tile = reinterpret_cast<const unsigned char*>(bytes.data()) + sizeof head;
    Hash sum;
    sum.Bytes(tile, head.size);
    if (sum.h != head.checksum) {
        error = "damaged (checksum)";
        return false;
    }
    std::string why;
    if (!CheckTile(tile, head.size, head.polys, why)) {
        error = "damaged (" + why + ")";
        return false;
    }
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(head.size), DT_ALLOC_PERM));
    if (!data) {
        error = "out of memory";
        return false;
    }
    std::memcpy(data, tile, head.size);
    Impl fresh;
    if (!fresh.Adopt(data, static_cast<int>(head.size), static_cast<int>(head.polys), s, error)) {
        error = "damaged (" + error + ")";
        return false;
    }
    impl_->query = std::move(fresh.query);
    impl_->mesh = std::move(fresh.mesh);
    impl_->filter = fresh.filter;
    impl_->polys = fresh.polys;
    impl_->reachY = fresh.reachY;
    return true;
}

bool NavMesh::NearestPoint(Vec3 p, float reach, Vec3& out) const {
    if (!impl_->query) return false;
    float c[3], ext[3] = {reach, std::max(reach, impl_->reachY), reach}, near[3];
    Put(c, p);
    dtPolyRef ref = 0;
    // Detour reports success even when no polygon lies in the search box, leaving the reference at
    // 0, so both are tested. `out` is written only on success.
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
    // The search prices a step between polygons from the midpoints of their shared edges, and
    // open ground leaves polygons as long as the ground is wide: beside a house, strips reaching
    // across a whole quay price the way straight along the house as a zigzag out to their middles
    // and back, and the way round the house's far side comes out cheaper. Between two points in
    // sight of each other the segment is the shortest way, so that is tried first.
    dtRaycastHit hit{};
    hit.path = path;
    hit.maxPath = kMaxPathPolys;
    // A `t` of FLT_MAX means the ray met no wall. The ray ignores height, so it can arrive under
    // or over the target, on another floor; the last polygon must therefore be the target's own.
    if (dtStatusSucceed(q.raycast(startRef, start, end, &impl_->filter, 0, &hit)) && hit.t == FLT_MAX &&
        hit.pathCount > 0 && path[hit.pathCount - 1] == endRef) {
        count = hit.pathCount;
    } else {
        dtStatus st = q.findPath(startRef, endRef, start, end, &impl_->filter, path, &count, kMaxPathPolys);
        if (dtStatusFailed(st) || count == 0) return false;
    }
    // The search returns the way to the polygon it got closest with. The end point is pulled onto
    // that polygon, so the corners finish on the mesh and not at the unreachable target.
    if (path[count - 1] != endRef) {
        if (partial) *partial = true;
        float closest[3];
        if (dtStatusSucceed(q.closestPointOnPoly(path[count - 1], end, closest, nullptr))) rcVcopy(end, closest);
    }
    float straight[kMaxCorners * 3];
    int n = 0;
    // Pulls the polygon corridor tight into corner points, three floats each, and stops at
    // kMaxCorners, the size of the buffer.
    if (dtStatusFailed(q.findStraightPath(start, end, path, count, straight, nullptr, nullptr, &n, kMaxCorners)) || n == 0)
        return false;
    for (int i = 0; i < n; ++i) corners.push_back(Get(straight + 3 * i));
    return true;
}

} // namespace hs
