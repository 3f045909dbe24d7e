#pragma once
// The world's navigation: collects the walkable and obstacle volumes, builds the mesh from
// them on the first query after they changed (a scene load, a volume enabled, disabled or
// moved), and steps the agents in the navigation stage of the frame, in the order they were
// enabled. Owns the mesh.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Quat.h"
#include "engine/core/WorldSystem.h"
#include "engine/physics/Collider.h"
#include "engine/nav/NavMesh.h"

namespace hs {

class NavAgent;
class NavVolume;
class Transform;

class NavMeshSystem : public WorldSystem {
public:
    explicit NavMeshSystem(World& world);
    ~NavMeshSystem() override;

    FrameStage Stage() const override { return FrameStage::Navigation; }
    void FrameUpdate(const Time& time) override;
    void HierarchyChanged(SceneObject& o) override;
    void ComponentDestroyed(Component& c) override;

    // The mesh as the volumes stand now, rebuilt first when they changed.
    const NavMesh& Mesh();
    // Counts builds, so agents know when their paths refer to an old mesh.
    uint64_t Revision() const { return revision_; }
    void MarkDirty() { dirty_ = true; }

    // Where built meshes are kept, one file per set of volumes and settings, so that the next
    // start with the same volumes reads the mesh instead of building it; a file that is refused
    // (damaged, cut short) is built again and replaced. The world's setting
    // (WorldSettings::navCacheDir); empty, the default, keeps no cache.
    const std::string& CacheDirectory() const;
    // How the last mesh came about, for the benchmark and tests.
    enum class Origin { None, Built, Cached };
    Origin LastOrigin() const { return origin_; }

    // A list for path queries to fill, shared by the agents so that finding a way allocates nothing.
    std::vector<Vec3>& PathScratch() { return pathScratch_; }

    void AddVolume(NavVolume& v);
    void RemoveVolume(NavVolume& v);
    void AddAgent(NavAgent& a);
    void RemoveAgent(NavAgent& a);

private:
    // What a volume's box was built from: its own fields and every local pose from it up to
    // the root. While none of them changed the box is the same, and telling so reads a few
    // numbers instead of placing eight corners through the hierarchy.
    struct Watch {
        struct Link {
            const Transform* t;
            Vec3 position, scale;
            Quat rotation;
        };
        static constexpr int kDepth = 8;
        Link chain[kDepth];
        int depth = 0;         // links in use; -1: too deep to watch, the box is compared
        const Component* collider = nullptr;
        ColliderSpec spec;
        Vec3 center, size;
        bool useColliderBounds = false;
    };
    void Remember(size_t i);
    bool Unchanged(size_t i) const;
    void CheckVolumesMoved();
    void Rebuild();

    NavMesh mesh_;
    std::vector<NavVolume*> volumes_;
    std::vector<NavBox> built_;  // the boxes the mesh was built from
    std::vector<Watch> watches_;  // per built volume
    std::vector<NavAgent*> agents_;
    std::vector<NavAgent*> stepping_;  // this frame's agents, kept to spare an allocation
    std::vector<Vec3> pathScratch_;
    bool agentRemoved_ = false;        // an agent left while the agents were stepping
    float builtRadius_ = -1;
    bool dirty_ = true;
    uint64_t revision_ = 0;
    Origin origin_ = Origin::None;
    std::string lastError_;
};

} // namespace hs
