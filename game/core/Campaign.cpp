/*
 * Turns a scene name or path into a level number by loading the campaign asset, reducing the input
 * to a bare name and searching the level list in order.
 */
#include "game/core/Campaign.h"

#include <filesystem>

#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "engine/data/Resources.h"

namespace hs {

int Campaign::NumberOf(World& world, const std::string& scene) {
    std::vector<std::string> problems;
    auto asset = Resources::Of(world).Loader().LoadAsset(kAsset, &typeid(Campaign),
                                                         [](const Asset* a) { return dynamic_cast<const Campaign*>(a) != nullptr; }, problems);
    const auto* campaign = dynamic_cast<const Campaign*>(asset.get());
    if (!campaign) return 1;
    // A scene named by its file stands for the scene of that name.
    std::string name = scene;
    // Both "scenes/Level2.json" and "Level2.json" become "Level2"; a bare name with another dot in
    // it is kept whole.
    if (name.find('/') != std::string::npos || (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0))
        name = std::filesystem::path(name).stem().string();
    // The first match counts if a name is listed twice.
    for (size_t i = 0; i < campaign->levels.size(); ++i)
        if (campaign->levels[i] == name) return static_cast<int>(i) + 1;
    return 1;
}

HS_ASSET(Campaign) {
    type.Field("levels", &Campaign::levels);
}

} // namespace hs
