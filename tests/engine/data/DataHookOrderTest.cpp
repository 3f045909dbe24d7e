/*
 * Pins down when creation, enable, disable and destroy hooks run as scenes load, templates are
 * instantiated and one scene replaces another. Probe components append to one static event list,
 * and the tests compare that list with the exact expected sequence. They clear it between phases,
 * so each comparison covers just the action before it.
 */
#include <gtest/gtest.h>

#include "ProbeTypes.h"
#include "engine/data/Resources.h"
#include "support/JsonWorld.h"

using namespace hs;
using probe::Probe;
using Events = std::vector<std::string>;

namespace {

const std::string kDataDir = HS_TEST_FIXTURE_DIR "/data";

struct DataHooks : ::testing::Test {
    test::JsonWorld w{kDataDir};
    // The list is static and outlives each test's world, so events left by an earlier test would
    // otherwise appear in this one.
    void SetUp() override { Probe::events.clear(); }
};

TEST_F(DataHooks, SceneLoadCreatesActiveObjectsInFileOrderAndLeavesInactiveOnesForLater) {
    ASSERT_TRUE(w.LoadText(R"({ "objects": [
        { "name": "A", "components": [ { "type": "Probe", "label": "a" } ],
          "children": [ { "name": "Off", "active": false, "components": [ { "type": "Probe", "label": "off" } ],
                          "children": [ { "name": "Under", "components": [ { "type": "Probe", "label": "under" } ] } ] },
                        { "name": "B", "components": [ { "type": "Probe", "label": "b", "enabled": false },
                                                       { "type": "Probe", "label": "b2" } ] } ] },
        { "name": "C", "components": [ { "type": "Probe", "label": "c" } ] } ] })"));
    // Each component is created and enabled before the next one is touched, parents before
    // children. The disabled "b" gets its create hook but no enable, and nothing under the
    // inactive "Off" runs.
    EXPECT_EQ(Probe::events, (Events{"a.create", "a.enable", "b.create", "b2.create", "b2.enable", "c.create", "c.enable"}));
    Probe::events.clear();
    w.Get("A/Off").SetActive(true);
    // "Under" was active itself and held back only by its parent, so activating "Off" releases
    // both, parent first.
    EXPECT_EQ(Probe::events, (Events{"off.create", "off.enable", "under.create", "under.enable"}));
    Probe::events.clear();
    w.Get("A/B").GetComponent<Probe>()->SetEnabled(true);
    // Creation already ran at load, so enabling adds just the one event.
    EXPECT_EQ(Probe::events, (Events{"b.enable"}));
}

TEST_F(DataHooks, InstantiatingATemplateRunsItsCreationHooksInsideTheCall) {
    auto& parent = w.Create("Parent");
    SceneObject* root = Resources::InstantiateTemplate(w.world(), "Probe Template", &parent.GetTransform());
    // This marker proves the hooks ran inside the call: had they been deferred, "returned" would
    // come before them.
    Probe::events.push_back("returned");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetTransform().Parent(), &parent.GetTransform());
    EXPECT_NE(w->Find("Parent/Spawned/Inner"), nullptr);
    EXPECT_EQ(Probe::events, (Events{"spawned-root.create", "spawned-root.enable", "spawned-child.create",
                                     "spawned-child.enable", "returned"}));
}

TEST_F(DataHooks, ATemplateInstantiatedFromACreationHookOfALoadIsBuiltInsideThatHook) {
    ASSERT_TRUE(w.LoadText(R"({ "objects": [
        { "name": "S", "components": [ { "type": "Spawner", "spawn": "Probe Template" } ] },
        { "name": "After", "components": [ { "type": "Probe", "label": "after" } ] } ] })"));
    // The spawned objects' events fall between the spawner's two, and "after", later in the file,
    // waits until the spawner's hook has finished.
    EXPECT_EQ(Probe::events, (Events{"spawner.create", "spawned-root.create", "spawned-root.enable", "spawned-child.create",
                                     "spawned-child.enable", "spawner.spawned", "after.create", "after.enable"}));
    EXPECT_NE(w->Find("S/Spawned/Inner"), nullptr);
}

TEST_F(DataHooks, AMissingTemplateIsLoggedAndGivesNull) {
    EXPECT_EQ(Resources::InstantiateTemplate(w.world(), "No Such Template"), nullptr);
    // The name climbs out of the resources folder, and is refused even though the scene it points
    // to exists.
    EXPECT_EQ(Resources::InstantiateTemplate(w.world(), "../scenes/probes_a"), nullptr);
    EXPECT_TRUE(w->Objects().empty());
}

TEST_F(DataHooks, AReloadDestroysTheWholeOldSceneBeforeCreatingTheNewAndKeepsKeptObjects) {
    ASSERT_TRUE(w.LoadScene("probes_a"));
    EXPECT_EQ(w->ActiveSceneName(), "probes_a");
    Probe* keeper = w.Get("Keeper").GetComponent<Probe>();
    Probe::events.clear();

    // The first step lets pending start hooks run, and the clear drops them, so they cannot mix
    // with the events of the reload.
    w.Step();
    Probe::events.clear();

    // Asked for during a frame, the load happens at its end.
    struct AskLoad : Component {
        void OnUpdate() override {
            GetWorld().LoadScene("probes_b");
            Probe::events.push_back(GetWorld().ActiveSceneName() + " still");
        }
    };
    // The component sits on A1, which goes away with the old scene, so the load is requested once.
    w.Get("A1").AddComponent<AskLoad>();
    w.Step();
    EXPECT_EQ(w->ActiveSceneName(), "probes_b");
    EXPECT_EQ(Probe::events, (Events{"probes_a still", "a1.disable", "a1.destroy", "a2.disable", "a2.destroy",
                                     "b1.create", "b1.enable"}));
    // The same pointer shows that the kept object was carried over, not destroyed and rebuilt.
    EXPECT_EQ(w.Get("Keeper").GetComponent<Probe>(), keeper);
    EXPECT_EQ(w->Find("A1"), nullptr);

    Probe::events.clear();
    ASSERT_TRUE(w.LoadScene("probes_a"));
    // Two events come from b1 leaving and six from creating the new scene; the kept Keeper adds
    // none.
    ASSERT_EQ(Probe::events.size(), 8u);
    EXPECT_EQ(Probe::events[0], "b1.disable");
    EXPECT_EQ(Probe::events[1], "b1.destroy");
    EXPECT_EQ(Probe::events[2], "keeper.create");  // the file's own keeper object, a second one
}

TEST_F(DataHooks, ARefusedSceneLeavesTheRunningOneUntouched) {
    ASSERT_TRUE(w.LoadScene("probes_b"));
    Probe::events.clear();
    EXPECT_FALSE(w.LoadScene("bad/unknown_type.json"));
    EXPECT_FALSE(w.LoadScene("no_such_scene"));
    EXPECT_TRUE(Probe::events.empty());
    EXPECT_EQ(w->ActiveSceneName(), "probes_b");
    ASSERT_FALSE(w.Problems().empty());
    // The first entry belongs to the second refused load, so the list holds the problems of the
    // latest load, not of both.
    EXPECT_NE(w.Problems()[0].find("scenes/no_such_scene.json: /: no such scene file"), std::string::npos) << w.Problems()[0];
}

} // namespace
