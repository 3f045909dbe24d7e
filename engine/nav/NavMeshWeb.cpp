// The navigation mesh in a browser: the same triangles and grid as the desktop, built and
// queried by Recast/Detour's web build, which the page loads before the game and reaches
// through web/navmesh.js. A mesh lives on that side under an id; this side keeps the id.
#include "engine/nav/NavMesh.h"

#include <emscripten.h>

#include <algorithm>

#include "engine/nav/NavGeometry.h"

namespace hs {

namespace {

// grid: bmin[3] bmax[3] cs ch slope walkableHeight walkableClimb walkableRadius maxEdgeLen
// maxSimplificationError minRegionArea mergeRegionArea maxVertsPerPoly detailSampleDist
// detailSampleMaxError agentHeight radius maxClimb
EM_JS(int, hs_nav_build, (const float* verts, int nverts, const int* tris, int ntris, const int* walkable,
                          int nwalkable, const float* grid, int ngrid), {
    if (!globalThis.hsNav) return -1;
    return globalThis.hsNav.build(HEAPF32.slice(verts >> 2, (verts >> 2) + nverts * 3),
                                  HEAP32.slice(tris >> 2, (tris >> 2) + ntris * 3),
                                  HEAP32.slice(walkable >> 2, (walkable >> 2) + nwalkable),
                                  HEAPF32.slice(grid >> 2, (grid >> 2) + ngrid));
});
// Has no check for hsNav: Build calls it only with an id above zero, which hsNav itself handed
// out.
EM_JS(int, hs_nav_polys, (int id), { return globalThis.hsNav.polys(id); });
EM_JS(void, hs_nav_free, (int id), { if (globalThis.hsNav) globalThis.hsNav.free(id); });
// A pointer is a byte address, and shifting it right by two gives the index into the view of
// four-byte floats: address 4096 is element 1024. slice hands over a copy of the three numbers.
// Without a result, out is left untouched.
EM_JS(int, hs_nav_nearest, (int id, const float* centre, const float* extents, float* out), {
    const p = globalThis.hsNav.nearest(id, HEAPF32.slice(centre >> 2, (centre >> 2) + 3),
                                       HEAPF32.slice(extents >> 2, (extents >> 2) + 3));
    if (!p) return 0;
    HEAPF32.set(p, out >> 2);
    return 1;
});
// Corners come back as one flat list, so nine floats are three corners. out must have room for max
// corners of three floats each; out and partial are written only when there is a result.
EM_JS(int, hs_nav_path, (int id, const float* from, const float* to, float reachY, float* out, int max, int* partial), {
    const r = globalThis.hsNav.path(id, HEAPF32.slice(from >> 2, (from >> 2) + 3), HEAPF32.slice(to >> 2, (to >> 2) + 3),
                                    reachY, max);
    if (!r) return 0;
    HEAPF32.set(r.corners, out >> 2);
    HEAP32[partial >> 2] = r.partial ? 1 : 0;
    return r.corners.length / 3;
});

// -1 is hs_nav_build's own code for a missing hsNav. -5 is not listed because Build words that one
// itself, with the radius in the message.
const char* BuildError(int code) {
    switch (code) {
    case -1: return "Recast/Detour is not loaded in this page";
    case -2: return "could not rasterise the level";
    case -3: return "could not partition the walkable area";
    case -4: return "could not build polygons";
    case -6: return "too many polygons for one navigation tile";
    case -7: return "could not create the navigation mesh";
    default: return "could not create the navigation query";
    }
}

} // namespace

// Owns the mesh behind the id and frees it on destruction. An id of zero or less means there is no
// mesh, and the queries then return false.
struct NavMesh::Impl {
    int id = 0;
    int polys = 0;
    float reachY = 4.0f;
    ~Impl() {
        if (id > 0) hs_nav_free(id);
    }
};

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

bool NavMesh::Empty() const { return impl_->id <= 0; }
int NavMesh::PolygonCount() const { return impl_->polys; }

// Drops the old mesh before anything is checked, so a failed build leaves the object empty rather
// than holding the former level.
bool NavMesh::Build(const std::vector<NavBox>& boxes, const NavBuildSettings& s, std::string& error) {
    if (impl_->id > 0) hs_nav_free(impl_->id);
    // Cleared before the early returns below; otherwise the next Build or the destructor would
    // free the same id twice.
    impl_->id = 0;
    impl_->polys = 0;
    if (!WithinNavReach(boxes, error)) return false;
    NavTriangles in = BoxTriangles(boxes);
    if (in.walkable.empty()) {
        error = "no walkable surface";
        return false;
    }
    NavGrid g = GridFor(in, s);
    // The other side reads these 22 values by position, so their order must match the list above
    // hs_nav_build. Whole numbers travel as floats to fit the one array.
    const float grid[] = {in.bmin[0], in.bmin[1], in.bmin[2], in.bmax[0], in.bmax[1], in.bmax[2], g.cs, g.ch,
                          g.walkableSlopeAngle, float(g.walkableHeight), float(g.walkableClimb),
                          float(g.walkableRadius), float(g.maxEdgeLen), g.maxSimplificationError,
                          float(g.minRegionArea), float(g.mergeRegionArea), float(g.maxVertsPerPoly),
                          g.detailSampleDist, g.detailSampleMaxError, s.agentHeight, g.radius, s.maxClimb};
    // Vertices and triangles are counted in groups of three, so 24 floats are 8 vertices; walkable
    // is counted by its entries.
    int id = hs_nav_build(in.verts.data(), static_cast<int>(in.verts.size() / 3), in.tris.data(),
                          static_cast<int>(in.tris.size() / 3), in.walkable.data(), static_cast<int>(in.walkable.size()),
                          grid, static_cast<int>(std::size(grid)));
    if (id == -5) {
        error = "the walkable surfaces leave no room for an agent of radius " + std::to_string(g.radius);
        return false;
    }
    if (id <= 0) {
        error = BuildError(id);
        return false;
    }
    impl_->id = id;
    impl_->polys = hs_nav_polys(id);
    // Vertical reach of later queries: an agent 1.8 high gets 4, as 3.6 is less, and one 2.5 high
    // gets 5.
    impl_->reachY = std::max(4.0f, s.agentHeight * 2);
    return true;
}

bool NavMesh::NearestPoint(Vec3 p, float reach, Vec3& out) const {
    if (impl_->id <= 0) return false;
    // The search reaches at least reachY up and down even when reach is small: with a reach of 1
    // and a reachY of 4 the extents are 1, 4, 1.
    float c[3] = {p.x, p.y, p.z}, ext[3] = {reach, std::max(reach, impl_->reachY), reach}, near[3];
    if (!hs_nav_nearest(impl_->id, c, ext, near)) return false;
    out = {near[0], near[1], near[2]};
    return true;
}

// corners and partial are reset first, so a failed search leaves an empty list and false, not the
// results of an earlier one.
bool NavMesh::FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners, bool* partial) const {
    corners.clear();
    if (partial) *partial = false;
    if (impl_->id <= 0) return false;
    float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
    // One buffer for all calls, so two searches must not run at the same time; the corners are
    // copied out before returning.
    static float out[kMaxCorners * 3];
    int cut = 0;
    int n = hs_nav_path(impl_->id, a, b, impl_->reachY, out, kMaxCorners, &cut);
    if (n <= 0) return false;
    if (partial) *partial = cut != 0;
    for (int i = 0; i < n; ++i) corners.push_back({out[3 * i], out[3 * i + 1], out[3 * i + 2]});
    return true;
}

bool NavMesh::SupportsCache() { return false; }
// The same key for any boxes, so it tells no two meshes apart; Load and Save here ignore it.
uint64_t NavMesh::KeyOf(const std::vector<NavBox>&, const NavBuildSettings&) { return 0; }
bool NavMesh::Save(const std::string&, uint64_t, std::string& error) const {
    error = "meshes are not kept in files here";
    return false;
}
// The empty error matters: NavMeshSystem::Rebuild takes it as a plain miss and builds without a
// warning.
bool NavMesh::Load(const std::string&, uint64_t, const NavBuildSettings&, std::string& error) {
    error.clear();  // nothing is ever cached, which is not a fault
    return false;
}
bool NavMesh::LoadBytes(std::string_view, uint64_t, const NavBuildSettings&, std::string& error) {
    error = "meshes are not kept in files here";
    return false;
}

} // namespace hs
