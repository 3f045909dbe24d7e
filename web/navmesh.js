// Navigation meshes for the game's WebAssembly, built and queried with Recast/Detour's web
// build (a module of its own, with its own memory). The game's engine/nav/NavMeshWeb.cpp calls
// these functions; the steps and settings are those of the desktop's engine/nav/NavMesh.cpp.
// HsNavigation(raw) takes the loaded Recast/Detour module.
(function (root) {
  'use strict';
  const WALK_FLAG = 1;
  const MAX_PATH_POLYS = 512;
  const TESS_WALL_EDGES = 1;
  // A ray that reaches its end reports t as the largest float.
  const FLT_MAX = 3.4028234663852886e38;
  // Bytes into a ray's hit record of its polygon list: t, the hit normal, the edge index.
  const RAYCAST_HIT_PATH = 4 + 12 + 4;

  function HsNavigation(R) {
    const recast = new R.Recast();
    const detour = new R.Detour();
    const builder = new R.DetourNavMeshBuilder();
    const meshes = new Map();
    let nextId = 1;

    // The module's heap views are read after each allocation: growing its memory replaces them.
    const view = (a, heap, n) => new R[heap].constructor(R[heap].buffer, a.getDataPointer(), n);
    function array(Kind, heap, data) {
      const a = new Kind();
      a.resize(data.length);
      view(a, heap, data.length).set(data);
      return a;
    }
    const floats = (d) => array(R.FloatArray, 'HEAPF32', d);
    const ints = (d) => array(R.IntArray, 'HEAP32', d);
    const bytes = (d) => array(R.UnsignedCharArray, 'HEAPU8', d);

    function build(verts, tris, walkable, g) {
      const nv = verts.length / 3, nt = tris.length / 3;
      const [bx0, by0, bz0, bx1, by1, bz1, cs, ch, slope, wHeight, wClimb, wRadius, maxEdgeLen, maxError,
             minRegion, mergeRegion, nvp, sampleDist, sampleError, agentHeight, radius, maxClimb] = g;
      const bmin = [bx0, by0, bz0], bmax = [bx1, by1, bz1];
      const owned = [];
      const keep = (o) => (owned.push(o), o);
      const free = () => owned.reverse().forEach((o) => R.destroy(o));
      const ctx = keep(new R.rcContext());
      const V = keep(floats(verts)), T = keep(ints(tris));
      // Only walkable boxes' upward sides become floor; every other side is rasterised as solid.
      const areas = new Uint8Array(nt);
      for (const first of walkable) {
        const sub = keep(ints(tris.subarray(3 * first, 3 * first + 36)));
        const subAreas = keep(bytes(new Uint8Array(12)));
        recast.markWalkableTriangles(ctx, slope, V, nv, sub, 12, subAreas);
        areas.set(view(subAreas, 'HEAPU8', 12), first);
      }
      const A = keep(bytes(areas));
      const size = keep(recast.calcGridSize(bmin, bmax, cs));
      const hf = recast.allocHeightfield();
      try {
        if (!recast.createHeightfield(ctx, hf, size.get_width(), size.get_height(), bmin, bmax, cs, ch) ||
            !recast.rasterizeTriangles(ctx, V, nv, T, A, nt, hf, wClimb)) return -2;
        recast.filterLowHangingWalkableObstacles(ctx, wClimb, hf);
        recast.filterLedgeSpans(ctx, wHeight, wClimb, hf);
        recast.filterWalkableLowHeightSpans(ctx, wHeight, hf);
        const chf = recast.allocCompactHeightfield();
        try {
          if (!recast.buildCompactHeightfield(ctx, wHeight, wClimb, hf, chf) || !recast.erodeWalkableArea(ctx, wRadius, chf) ||
              !recast.buildDistanceField(ctx, chf) || !recast.buildRegions(ctx, chf, 0, minRegion, mergeRegion)) return -3;
          const cset = recast.allocContourSet(), pmesh = recast.allocPolyMesh(), dmesh = recast.allocPolyMeshDetail();
          try {
            if (!recast.buildContours(ctx, chf, maxError, maxEdgeLen, cset, TESS_WALL_EDGES) ||
                !recast.buildPolyMesh(ctx, cset, nvp, pmesh) ||
                !recast.buildPolyMeshDetail(ctx, pmesh, chf, sampleDist, sampleError, dmesh)) return -4;
            const npolys = pmesh.get_npolys();
            if (npolys === 0) return -5;
            for (let i = 0; i < npolys; ++i) pmesh.set_flags(i, pmesh.get_areas(i) === recast.WALKABLE_AREA ? WALK_FLAG : 0);
            const params = keep(new R.dtNavMeshCreateParams());
            builder.setPolyMeshCreateParams(params, pmesh);
            builder.setPolyMeshDetailCreateParams(params, dmesh);
            params.set_walkableHeight(agentHeight);
            params.set_walkableRadius(radius);
            params.set_walkableClimb(maxClimb);
            params.set_cs(cs);
            params.set_ch(ch);
            params.set_buildBvTree(true);
            const data = keep(builder.createNavMeshData(params));
            if (!data.get_success()) return -6;
            const mesh = new R.NavMesh();
            if (!mesh.initSolo(data.get_navMeshData())) {
              R.destroy(mesh);
              return -7;
            }
            const query = new R.NavMeshQuery();
            if (detour.statusFailed(query.init(mesh, 2048))) {
              R.destroy(query);
              mesh.destroy();
              return -8;
            }
            const filter = new R.dtQueryFilter();
            filter.setIncludeFlags(WALK_FLAG);
            filter.setExcludeFlags(0);
            const id = nextId++;
            meshes.set(id, { mesh, query, filter, polys: npolys });
            return id;
          } finally {
            recast.freeContourSet(cset);
            recast.freePolyMesh(pmesh);
            recast.freePolyMeshDetail(dmesh);
          }
        } finally {
          recast.freeCompactHeightfield(chf);
        }
      } finally {
        recast.freeHeightfield(hf);
        free();
      }
    }

    // [ref, x, y, z] of the nearest polygon within the extents, or null.
    function nearestPoly(m, c, ext) {
      const ref = new R.UnsignedIntRef(), pt = new R.Vec3(), over = new R.BoolRef();
      try {
        const st = m.query.findNearestPoly(Array.from(c), Array.from(ext), m.filter, ref, pt, over);
        if (detour.statusFailed(st) || !ref.get_value()) return null;
        return [ref.get_value(), pt.get_x(), pt.get_y(), pt.get_z()];
      } finally {
        R.destroy(ref); R.destroy(pt); R.destroy(over);
      }
    }

    function nearest(id, c, ext) {
      const m = meshes.get(id);
      const r = m && nearestPoly(m, c, ext);
      return r ? r.slice(1) : null;
    }

    // The polygons a ray from `start` crosses on its way to `end`, written into `polys`; their
    // count when it reaches the end's polygon unobstructed, else 0. The ray's hit record points
    // at a list of its own: it is pointed at `polys`' storage (its field after the hit normal
    // and edge index), and a record that does not read back what was put there is not used.
    function straightCorridor(m, startRef, start, end, endRef, polys) {
      const hit = new R.dtRaycastHit();
      try {
        polys.resize(MAX_PATH_POLYS);
        view(polys, 'HEAPU32', 1)[0] = 0x5eed;
        R.HEAPU32[(hit.ptr + RAYCAST_HIT_PATH) >> 2] = polys.getDataPointer();
        hit.set_maxPath(MAX_PATH_POLYS);
        if (hit.get_path(0) !== 0x5eed) return 0;
        const st = m.query.raycast(startRef, start, end, m.filter, 0, hit, 0);
        const n = hit.get_pathCount();
        if (detour.statusFailed(st) || hit.get_t() < FLT_MAX || n === 0 || hit.get_path(n - 1) !== endRef) return 0;
        // The list's storage is given anew on a resize: the corridor is copied back into it.
        const corridor = view(polys, 'HEAPU32', n).slice();
        polys.resize(n);
        view(polys, 'HEAPU32', n).set(corridor);
        return n;
      } finally {
        R.HEAPU32[(hit.ptr + RAYCAST_HIT_PATH) >> 2] = 0;
        R.destroy(hit);
      }
    }

    function path(id, from, to, reachY, maxCorners) {
      const m = meshes.get(id);
      if (!m) return null;
      // Near first, then wider: points just off the floor (inside an obstacle's margin, say)
      // still find their way.
      const snap = (p) => {
        for (const reach of [1, 4, 16]) {
          const r = nearestPoly(m, p, [reach, Math.max(reach, reachY), reach]);
          if (r) return r;
        }
        return null;
      };
      const s = snap(from), e = snap(to);
      if (!s || !e) return null;
      const start = s.slice(1);
      let end = e.slice(1);
      const polys = new R.UnsignedIntArray();
      polys.resize(MAX_PATH_POLYS);
      const corners = new R.FloatArray(), flags = new R.UnsignedCharArray(), refs = new R.UnsignedIntArray();
      const count = new R.IntRef();
      try {
        // Between two points in sight of each other the segment is the shortest way, and the
        // search, which prices steps between polygons from their shared edges' midpoints, can
        // come out with a detour round a house beside a straight lane: the ray goes first.
        let n = straightCorridor(m, s[0], start, end, e[0], polys);
        if (!n) {
          polys.resize(MAX_PATH_POLYS);
          const st = m.query.findPath(s[0], e[0], start, end, m.filter, polys, MAX_PATH_POLYS);
          n = polys.get_size();
          if (detour.statusFailed(st) || n === 0) return null;
        }
        const last = polys.get_data(n - 1);
        let partial = false;
        if (last !== e[0]) {
          partial = true;
          const closest = new R.Vec3(), over = new R.BoolRef();
          if (detour.statusSucceed(m.query.closestPointOnPoly(last, end, closest, over)))
            end = [closest.get_x(), closest.get_y(), closest.get_z()];
          R.destroy(closest); R.destroy(over);
        }
        corners.resize(maxCorners * 3);
        flags.resize(maxCorners);
        refs.resize(maxCorners);
        const st2 = m.query.findStraightPath(start, end, polys, corners, flags, refs, count, maxCorners, 0);
        const k = count.get_value();
        if (detour.statusFailed(st2) || k === 0) return null;
        return { corners: view(corners, 'HEAPF32', k * 3).slice(), partial };
      } finally {
        [polys, corners, flags, refs, count].forEach((o) => R.destroy(o));
      }
    }

    return {
      build,
      polys: (id) => (meshes.get(id) ? meshes.get(id).polys : 0),
      nearest,
      path,
      free(id) {
        const m = meshes.get(id);
        if (!m) return;
        R.destroy(m.filter);
        m.query.destroy();
        m.mesh.destroy();
        meshes.delete(id);
      },
    };
  }

  root.HsNavigation = HsNavigation;
})(typeof globalThis !== 'undefined' ? globalThis : this);
