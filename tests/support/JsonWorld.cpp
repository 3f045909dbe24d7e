/*
 * Fills a test world from JSON by two routes: text is prepared and then built straight into the
 * world, while a named scene goes through the world's own loading.
 */
#include "support/JsonWorld.h"

#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"

namespace hs::test {

JsonWorld::JsonWorld(const std::string& dataDir) : TestWorld(WorldSettings{.dataDir = dataDir}) { SceneLoader::Install(world()); }

bool JsonWorld::LoadText(const std::string& json, const std::string& file) {
    problems_.clear();
    DataLoader& loader = GetResources().Loader();
    auto bp = loader.PrepareText(file, json, problems_);
    if (!bp) return false;
    loader.Build(world(), *bp);
    return true;
}

bool JsonWorld::LoadScene(const std::string& name) {
    problems_.clear();
    LogCapture log;
    bool ok = world().LoadSceneNow(name);
    // The load itself returns only a bool, so the captured log lines serve as the problems, even
    // when it succeeds.
    for (const std::string& l : log.Lines()) problems_.push_back(l);
    return ok;
}

} // namespace hs::test
