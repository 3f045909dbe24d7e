#pragma once
// The world's scene source for scene files of the data folder (its Resources' folder): a scene
// is checked in full before anything changes, and a file with problems is refused with each
// problem logged, keeping the running scene.
#include <string>

#include "engine/core/World.h"

namespace hs {

class SceneLoader final : public SceneSource {
public:
    explicit SceneLoader(World& world) : world_(world) {}

    // Makes `world` load scenes from its data folder (WorldSettings::dataDir).
    static void Install(World& world);

    std::shared_ptr<const SceneBlueprint> Prepare(const std::string& name) override;
    void Build(World& world, const SceneBlueprint& blueprint) override;

private:
    World& world_;
};

} // namespace hs
