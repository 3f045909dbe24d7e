/*
 * Keeps one navigation mesh in step with the registered volumes and moves the agents over it.
 * Mesh() is the way in: CheckVolumesMoved sets dirty_ when a box or the widest agent radius
 * differs from the last build, and Rebuild then reads the mesh from the cache or builds it.
 * volumes_, built_ and watches_ share their indices after a Rebuild; adding or removing a volume
 * breaks that but sets dirty_, which ends the check before it reads them out of step.
 */
#include "engine/nav/NavMeshSystem.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavVolume.h"

namespace hs {

const std::string& NavMeshSystem::CacheDirectory() const { return GetWorld().Settings().navCacheDir; }

NavMeshSystem::NavMeshSystem(World& world) : WorldSystem(world) {
    // The longest path there is: no search in play grows it.
    pathScratch_.reserve(NavMesh::kMaxCorners);
}

NavMeshSystem::~NavMeshSystem() = default;

void NavMeshSystem::AddVolume(NavVolume& v) {
    if (std::find(volumes_.begin(), volumes_.end(), &v) == volumes_.end()) volumes_.push_back(&v);
    dirty_ = true;
}

void NavMeshSystem::RemoveVolume(NavVolume& v) {
    std::erase(volumes_, &v);
    dirty_ = true;
}

void NavMeshSystem::AddAgent(NavAgent& a) {
    if (std::find(agents_.begin(), agents_.end(), &a) == agents_.end()) agents_.push_back(&a);
}

void NavMeshSystem::RemoveAgent(NavAgent& a) {
    std::erase(agents_, &a);
    agentRemoved_ = true;
}

void NavMeshSystem::HierarchyChanged(SceneObject&) {
    // The chains watched may have changed: compare the boxes themselves once.
    for (Watch& w : watches_) w.depth = -1;
}

void NavMeshSystem::ComponentDestroyed(Component& c) {
    for (Watch& w : watches_)
        if (w.collider == &c) {
            // Unchanged calls Spec() through this pointer, so it must not outlive the collider;
            // the depth of -1 has the box compared instead.
            w.collider = nullptr;
            w.depth = -1;
        }
}

// Records what Unchanged compares. The chain starts at the volume's own Transform, so a root
// object takes one link; eight transforms fit, and a ninth sets depth to -1, which has the box
// worked out at each check.
void NavMeshSystem::Remember(size_t i) {
    const NavVolume& v = *volumes_[i];
    Watch& w = watches_[i];
    w.depth = 0;
    for (const Transform* t = &v.GetTransform(); t; t = t->Parent()) {
        if (w.depth == Watch::kDepth) {
            w.depth = -1;
            break;
        }
        w.chain[w.depth++] = {t, t->LocalPosition(), t->LocalScale(), t->LocalRotation()};
    }
    w.center = v.center;
    w.size = v.size;
    w.useColliderBounds = v.useColliderBounds;
    const Collider* c = v.useColliderBounds ? v.GetComponent<Collider>() : nullptr;
    w.collider = c;
    if (c) w.spec = c->Spec();
}

bool NavMeshSystem::Unchanged(size_t i) const {
    const NavVolume& v = *volumes_[i];
    const Watch& w = watches_[i];
    if (w.depth < 0 || v.center != w.center || v.size != w.size || v.useColliderBounds != w.useColliderBounds)
        return false;
    if (w.collider && static_cast<const Collider*>(w.collider)->Spec() != w.spec) return false;
    for (int k = 0; k < w.depth; ++k) {
        const Watch::Link& l = w.chain[k];
        if (l.t->LocalPosition() != l.position || l.t->LocalRotation() != l.rotation || l.t->LocalScale() != l.scale)
            return false;
    }
    return true;
}

void NavMeshSystem::CheckVolumesMoved() {
    if (dirty_) return;
    float radius = 0;
    for (NavAgent* a : agents_) radius = std::max(radius, a->radius);
    // With no agents the mesh stays as it is, whatever radius it was built for.
    if (!agents_.empty() && radius != builtRadius_) {
        dirty_ = true;
        return;
    }
    if (built_.size() != volumes_.size()) {
        dirty_ = true;
        return;
    }
    // Stops at the first box that differs, since Rebuild reads them all again.
    for (size_t i = 0; i < volumes_.size() && !dirty_; ++i) {
        if (Unchanged(i)) continue;
        NavBox b = volumes_[i]->WorldBox();
        dirty_ = b.walkable != built_[i].walkable || b.corners != built_[i].corners;
        // Moved and back, or a chain that was not watched: the same box, watched from now on.
        if (!dirty_) Remember(i);
    }
}

void NavMeshSystem::Rebuild() {
    // Cleared even if the build then fails, so a failed build is not tried again until something
    // changes.
    dirty_ = false;
    built_.clear();
    for (NavVolume* v : volumes_) built_.push_back(v->WorldBox());
    watches_.assign(volumes_.size(), Watch{});
    for (size_t i = 0; i < volumes_.size(); ++i) Remember(i);
    NavBuildSettings s;
    // The widest and tallest agents decide how far the floor keeps from walls and ceilings.
    if (!agents_.empty()) {
        // Starts from zero so that the agents' radii replace the default even where they are
        // smaller. The default height stays while no agent has one above zero.
        s.agentRadius = 0;
        float height = 0;
        for (NavAgent* a : agents_) {
            s.agentRadius = std::max(s.agentRadius, a->radius);
            height = std::max(height, a->height);
        }
        if (height > 0) s.agentHeight = height;
    }
    builtRadius_ = s.agentRadius;
    std::string error;
    // Counted before the outcome is known, so a cache read or a failed build also makes older
    // paths out of date.
    ++revision_;
    origin_ = Origin::Built;
    std::string cached;
    uint64_t key = 0;
    if (!built_.empty() && !CacheDirectory().empty()) {
        key = NavMesh::KeyOf(built_, s);
        char name[40];
        std::snprintf(name, sizeof name, "navmesh-%016llx.bin", static_cast<unsigned long long>(key));
        cached = CacheDirectory() + "/" + name;
        if (mesh_.Load(cached, key, s, error)) {
            origin_ = Origin::Cached;
            lastError_.clear();
            return;
        }
        if (!error.empty()) Log::Warning("navigation cache ", cached, ": ", error, "; the mesh is built again");
    }
    if (built_.empty()) {
        mesh_.Build({}, s, error);
        lastError_.clear();
    } else if (!mesh_.Build(built_, s, error)) {
        // The same error in a row is logged once; a success, a cache hit or an empty volume list
        // clears it.
        if (error != lastError_) Log::Warning("navigation mesh not built: ", error);
        lastError_ = error;
    } else {
        lastError_.clear();
        Log::Verbose("navigation mesh: ", mesh_.PolygonCount(), " polygons from ", built_.size(), " volumes");
        if (!cached.empty() && !mesh_.Save(cached, key, error)) Log::Warning("navigation cache not kept: ", error);
    }
}

const NavMesh& NavMeshSystem::Mesh() {
    CheckVolumesMoved();
    if (dirty_) Rebuild();
    return mesh_;
}

void NavMeshSystem::FrameUpdate(const Time& time) {
    if (agents_.empty()) return;
    Mesh();
    // A copy: an agent's step may run code that disables another agent. Only then is each
    // agent looked up before it steps.
    stepping_.assign(agents_.begin(), agents_.end());
    agentRemoved_ = false;
    // The old pointer is only compared, not followed, until it is found in agents_. An agent added
    // during the loop is not in the copy and first steps next frame.
    for (NavAgent* a : stepping_)
        if (!agentRemoved_ || std::find(agents_.begin(), agents_.end(), a) != agents_.end()) a->Advance(time.deltaTime, *this);
}

} // namespace hs
