// Two worlds in one process, made with different settings, each keep to their own: the data
// folder their templates and language tables come from, the language they speak, their random
// sequence, their analytics file and their navigation cache. Nothing one world is made with
// reaches the other, whichever is made or stepped first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/nav/NavWalkable.h"
#include "engine/services/Analytics.h"
#include "engine/services/Localisation.h"
#include "engine/ui/TextLabel.h"
#include "support/Scratch.h"

namespace hs {
namespace {

namespace fs = std::filesystem;

// A data folder of its own: a "Greeting" template whose object is named after the folder and
// whose label says "Start", and the folder's own words for it.
fs::path DataFolder(const fs::path& root, const std::string& name, const std::string& language, const std::string& start) {
    fs::path dir = root / name;
    fs::create_directories(dir / "resources");
    fs::create_directories(dir / "localisation");
    std::ofstream(dir / "resources" / "Greeting.json")
        << R"({"name": "Greeting from )" << name << R"(", "components": [{"type": "TextLabel", "text": "Start", "localise": true}]})";
    std::ofstream(dir / "localisation" / "en.json") << R"({"terms": {"Start": "Start"}})";
    std::ofstream(dir / "localisation" / (language + ".json")) << R"({"terms": {"Start": ")" << start << R"("}})";
    return dir;
}

void AddFloor(World& world) {
    SceneObject& floor = world.CreateObject("Floor");
    floor.GetTransform().SetLocalScale({10, 1, 10});
    floor.AddComponent<NavWalkable>();
}

TEST(WorldSettings, TwoWorldsSideBySide_EachReadsItsOwnFolderAndLanguage_AndKeepsItsOwnOutputs) {
    const fs::path root = test::ScratchDir("settings");
    WorldSettings a{.dataDir = DataFolder(root, "a", "fr", "Démarrer").string(), .language = "fr",
                    .analyticsPath = (root / "a.jsonl").string(), .navCacheDir = (root / "nav-a").string(), .seed = 5};
    WorldSettings b{.dataDir = DataFolder(root, "b", "de", "Starten").string(), .language = "de",
                    .analyticsPath = (root / "b.jsonl").string(), .seed = 6};
    World first(a), second(b);
    EXPECT_EQ(first.Settings().dataDir, a.dataDir);

    // Made and localised in turns, so that nothing the first world read can serve the second.
    SceneObject* fromA = Resources::InstantiateTemplate(first, "Greeting");
    SceneObject* fromB = Resources::InstantiateTemplate(second, "Greeting");
    ASSERT_TRUE(fromA && fromB);
    EXPECT_EQ(fromA->Name(), "Greeting from a");
    EXPECT_EQ(fromB->Name(), "Greeting from b");
    EXPECT_EQ(fromA->GetComponent<TextLabel>()->Text(), "Démarrer");
    EXPECT_EQ(fromB->GetComponent<TextLabel>()->Text(), "Starten");
    EXPECT_EQ(Localisation::Of(first).CurrentLanguage(), "fr");
    EXPECT_EQ(Localisation::Of(second).CurrentLanguage(), "de");

    // Each draws its own seed's sequence, however their draws interleave.
    Random five(5), six(6);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(first.GetRandom().NextU32(), five.NextU32());
        EXPECT_EQ(second.GetRandom().NextU32(), six.NextU32());
    }

    Analytics::Of(first).AddProgressionEvent(ProgressionStatus::Start, "first");
    Analytics::Of(second).AddProgressionEvent(ProgressionStatus::Fail, "second");
    ASSERT_EQ(Analytics::Of(first).Events().size(), 1u);
    EXPECT_EQ(Analytics::Of(first).Events()[0].progression, "first");
    EXPECT_TRUE(fs::exists(root / "a.jsonl"));
    EXPECT_TRUE(fs::exists(root / "b.jsonl"));

    // Only the world given a navigation cache keeps one.
    AddFloor(first);
    AddFloor(second);
    first.System<NavMeshSystem>().Mesh();
    second.System<NavMeshSystem>().Mesh();
    EXPECT_FALSE(fs::is_empty(root / "nav-a"));
    EXPECT_TRUE(second.System<NavMeshSystem>().CacheDirectory().empty());
    for (World* w : {&first, &second}) w->Step(1.0f / 60);
}

} // namespace
} // namespace hs
