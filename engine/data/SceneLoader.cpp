/*
 * Joins the world's scene loading to its Resources' DataLoader: Prepare turns a name into a
 * blueprint, which Build then applies to the world.
 */
#include "engine/data/SceneLoader.h"

#include "engine/core/Log.h"
#include "engine/data/Resources.h"

namespace hs {

void SceneLoader::Install(World& world) {
    world.SetSceneSource(std::make_unique<SceneLoader>(world));
}

std::shared_ptr<const SceneBlueprint> SceneLoader::Prepare(const std::string& name) {
    std::vector<std::string> problems;
    auto bp = Resources::Of(world_).Loader().PrepareScene(name, problems);
    for (const std::string& p : problems) Log::Error(p);
    // A null blueprint, not a non-empty problem list, marks the failure.
    if (!bp) Log::Error("scene \"", name, "\" not loaded: ", problems.size(), " problem(s)");
    return bp;
}

void SceneLoader::Build(World& world, const SceneBlueprint& blueprint) {
    // Any other kind of blueprint fails the cast and builds nothing.
    if (auto* bp = dynamic_cast<const DataBlueprint*>(&blueprint)) Resources::Of(world).Loader().Build(world, *bp);
}

} // namespace hs
