/*
 * Runs the loader for templates and assets, gathering its problems in a local list that is logged
 * here, so a caller sees failure as null.
 */
#include "engine/data/Resources.h"

#include "engine/core/Log.h"
#include "engine/data/Asset.h"

namespace hs {

SceneObject* Resources::Instantiate(const std::string& nameOrPath, Transform* parent) {
    std::vector<std::string> problems;
    auto bp = loader_.PrepareTemplate(nameOrPath, problems);
    if (!bp) {
        for (const std::string& p : problems) Log::Error(p);
        return nullptr;
    }
    std::vector<SceneObject*> roots = loader_.Build(GetWorld(), *bp, parent);
    return roots.empty() ? nullptr : roots.front();
}

std::shared_ptr<Asset> Resources::LoadAsset(const std::string& pathOrName, const std::type_info* expected,
                                            bool (*isT)(const Asset*)) {
    std::vector<std::string> problems;
    auto a = loader_.LoadAsset(pathOrName, expected, isT, problems);
    // A leading \x01 marks text that still lacks its source: "\x01bad" for "a.json" is logged as
    // "a.json: /: bad".
    for (const std::string& p : problems)
        Log::Error(p[0] == '\x01' ? pathOrName + ": /: " + p.substr(1) : p);
    return a;
}

} // namespace hs
