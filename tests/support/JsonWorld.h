#pragma once
// A TestWorld whose objects come from a JSON scene: a string written in the test, or a scene
// of a data folder loaded by name. Scenes load through the real loader, so a refused file
// leaves the world as it was and its problems are kept for the test to read.
#include <string>
#include <vector>

#include "engine/data/Resources.h"
#include "support/TestWorld.h"

namespace hs::test {

class JsonWorld : public TestWorld {
public:
    explicit JsonWorld(const std::string& dataDir = HS_TEST_DATA_DIR);

    // Builds the scene document `json` into the world in one construction pass. False, with
    // Problems() set, when the document is refused.
    bool LoadText(const std::string& json, const std::string& file = "test.json");
    // Replaces the current scene with a scene of the data folder, at once.
    bool LoadScene(const std::string& name);

    const std::vector<std::string>& Problems() const { return problems_; }
    Resources& GetResources() { return Resources::Of(world()); }

private:
    std::vector<std::string> problems_;
};

} // namespace hs::test
