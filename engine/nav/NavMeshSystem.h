#pragma once
// The world's navigation: collects the walkable and obstacle volumes, builds the mesh from
// them on the first query after they changed (a scene load, a volume enabled, disabled or
// moved), and steps the agents in the navigation stage of the frame, in the order they were
// enabled. Owns the mesh.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/WorldSystem.h"
#include "engine/nav/NavMesh.h"

namespace hs {

class NavAgent;
class NavVolume;

class NavMeshSystem : public WorldSystem {
public:
    explicit NavMeshSystem(World& world);
    ~NavMeshSystem() override;

    FrameStage Stage() const override { return FrameStage::Navigation; }
    void FrameUpdate(const Time& time) override;

    // The mesh as the volumes stand now, rebuilt first when they changed.
    const NavMesh& Mesh();
    // Counts builds, so agents know when their paths refer to an old mesh.
    uint64_t Revision() const { return revision_; }
    void MarkDirty() { dirty_ = true; }

    void AddVolume(NavVolume& v);
    void RemoveVolume(NavVolume& v);
    void AddAgent(NavAgent& a);
    void RemoveAgent(NavAgent& a);

private:
    void CheckVolumesMoved();
    void Rebuild();

    NavMesh mesh_;
    std::vector<NavVolume*> volumes_;
    std::vector<NavBox> built_;  // the boxes the mesh was built from
    std::vector<NavAgent*> agents_;
    float builtRadius_ = -1;
    bool dirty_ = true;
    uint64_t revision_ = 0;
    std::string lastError_;
};

} // namespace hs
