/*
 * These tests check which virtual camera objects the camera registry turns on and off, and in
 * which order. On its first frame the registry leaves active only the cameras whose entry has the
 * current name; later writes through the setter turn the live one off and the named one on at
 * once, without waiting for a frame. The fixture's hooks write each change to a log, so the tests
 * compare the order of changes as well as the end state. The last test does the same from scene
 * data, with the switch made by a bound event.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/vcam/VirtualCamera.h"
#include "game/camera/CameraManager.h"
#include "engine/render/Camera.h"
#include "game/tween/TweenAlpha.h"
#include "support/JsonWorld.h"

using namespace hs;

namespace {

// Three virtual cameras A, B and C on objects of their own, all active at first, and a log of
// every activation change of their objects in order, read from their enable/disable hooks.
struct Probe : Component {
    // Null until the fixture assigns it, so hooks that run before then record nothing.
    std::vector<std::string>* log = nullptr;
    void OnEnable() override {
        if (log) log->push_back("+" + Owner().Name());
    }
    void OnDisable() override {
        if (log) log->push_back("-" + Owner().Name());
    }
};

class CameraManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* n : {"A", "B", "C"}) {
            SceneObject& o = w.Create(n);
            cams.push_back(&o.AddComponent<VirtualCamera>());
            o.AddComponent<Probe>().log = &log;
            objects.push_back(&o);
        }
        reg = &w.Create("Cameras").AddComponent<CameraManager>();
        // The names are the registry's own and are matched without regard to the objects' names;
        // they agree here only to make the log easy to read.
        reg->vcams = {{"A", cams[0]}, {"B", cams[1]}, {"C", cams[2]}};
    }
    std::vector<bool> Active() const {
        std::vector<bool> r;
        for (SceneObject* o : objects) r.push_back(o->ActiveSelf());
        return r;
    }
    // Writes the field directly, not through the setter, so that the choice is left to the
    // registry's first frame. The log is cleared last, and a test then sees only the changes it
    // causes itself.
    void Start(const std::string& name) {
        reg->curVCamName = name;
        w.Step();
        log.clear();
    }

    // Declared before the world, which logs the disable hooks of its objects as it goes.
    std::vector<std::string> log;
    test::TestWorld w;
    std::vector<VirtualCamera*> cams;
    std::vector<SceneObject*> objects;
    CameraManager* reg = nullptr;
};

TEST_F(CameraManagerTest, FirstFrame_LeavesOnlyTheNamedCameraActive) {
    Start("B");
    EXPECT_EQ(Active(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(reg->CurVCam(), cams[1]);
    EXPECT_EQ(CameraManager::instance.Get(), reg);
}

TEST_F(CameraManagerTest, FirstFrame_WithAnUnknownNameLeavesAllInactiveAndTheFirstWriteOnlyActivates) {
    Start("Nobody");
    EXPECT_EQ(Active(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(reg->CurVCam(), nullptr);
    reg->SetCurVCamName("C");
    // No camera was live, so there is nothing to turn off and the log has a single entry.
    EXPECT_EQ(log, (std::vector<std::string>{"+C"}));
    EXPECT_EQ(reg->CurVCam(), cams[2]);
}

TEST_F(CameraManagerTest, FirstFrame_WithDuplicateNamesActivatesEachAndKeepsTheLast) {
    reg->vcams = {{"A", cams[0]}, {"B", cams[1]}, {"A", cams[2]}};
    Start("A");
    EXPECT_EQ(Active(), (std::vector<bool>{true, false, true}));
    // Both entries named A are switched on, and the later one counts as live.
    EXPECT_EQ(reg->CurVCam(), cams[2]);
}

TEST_F(CameraManagerTest, FirstFrame_WithNoCamerasTouchesNothing) {
    reg->vcams.clear();
    Start("B");
    // An empty list leaves the objects as they were; cameras the registry doesn't know are not its
    // to turn off.
    EXPECT_EQ(Active(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(reg->CurVCam(), nullptr);
}

struct SwitchCase {
    const char* write;
    std::vector<std::string> log;  // activation changes, in order
    std::vector<bool> active;
    int live;                      // index into the cameras
};

TEST_F(CameraManagerTest, WritingTheName_SwitchesDeactivatingBeforeActivating) {
    const SwitchCase cases[] = {
        {"C", {"-B", "+C"}, {false, false, true}, 2},
        {"B", {"-B", "+B"}, {false, true, false}, 1},   // the live one goes off and on again
        {"Nobody", {}, {false, true, false}, 1},         // only the stored name changes
        {"b", {}, {false, true, false}, 1},              // names are case-sensitive
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.write);
        // Back to B alone live, as the first frame leaves it.
        Start("B");
        // Only the first round's Start includes the registry's first frame. In later rounds
        // another camera may still be live, so the setter has to bring B back, and the other two
        // are turned off by hand. That adds entries to the log, hence the second clear.
        reg->SetCurVCamName("B");
        objects[0]->SetActive(false);
        objects[2]->SetActive(false);
        log.clear();
        reg->SetCurVCamName(c.write);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(Active(), c.active);
        EXPECT_EQ(reg->CurVCam(), cams[c.live]);
        EXPECT_EQ(reg->CurVCamName(), c.write);
    }
}

TEST_F(CameraManagerTest, WritingTheName_WithDuplicatesUsesTheFirstEntry) {
    reg->vcams = {{"A", cams[0]}, {"B", cams[1]}, {"B", cams[2]}};
    Start("A");
    reg->SetCurVCamName("B");
    // The setter stops at the first match, unlike the first frame, which goes through the whole
    // list and ends with the last.
    EXPECT_EQ(log, (std::vector<std::string>{"-A", "+B"}));
    EXPECT_EQ(reg->CurVCam(), cams[1]);
}

TEST_F(CameraManagerTest, WritingTheName_AfterTheLiveCameraWasDestroyedOnlyActivates) {
    Start("B");
    w->Destroy(*objects[1]);
    w.Step();
    // Destroying the object can log its disable hook, which is not part of the switch being
    // tested.
    log.clear();
    reg->SetCurVCamName("A");
    // The registry's reference to the destroyed camera reads as empty, so the switch skips turning
    // it off and only activates A.
    EXPECT_EQ(log, (std::vector<std::string>{"+A"}));
    EXPECT_EQ(reg->CurVCam(), cams[0]);
}

TEST(CameraManagerScene, FromSceneData_StartsOnTheNamedCameraAndSwitchesFromAnEditorBoundCall) {
    test::JsonWorld w(HS_TEST_FIXTURE_DIR "/data");
    // References in the scene text name an object's id and then the component on it, so
    // "#a/VirtualCamera" is the camera of Shot A. The bound call passes its argument as a string
    // to the setter.
    ASSERT_TRUE(w.LoadText(R"({ "objects": [
        { "id": "main", "name": "Main Camera", "components": [ { "type": "Camera" } ] },
        { "id": "a", "name": "Shot A", "components": [ { "type": "VirtualCamera" } ] },
        { "id": "b", "name": "Shot B", "components": [ { "type": "VirtualCamera" } ] },
        { "id": "reg", "name": "Cameras", "components": [
            { "type": "CameraManager", "main": "#main/Camera", "curVCamName": "A",
              "vcams": [ { "name": "A", "cam": "#a/VirtualCamera" }, { "name": "B", "cam": "#b/VirtualCamera" } ] } ] },
        { "name": "Switch", "components": [
            { "type": "TweenAlpha", "onInComplete": [ { "target": "#reg/CameraManager", "call": "SetCurVCamName", "arg": "B" } ] } ] }
    ] })")) << (w.Problems().empty() ? "" : w.Problems()[0]);
    w.Step();
    CameraManager* reg = CameraManager::instance.Get();
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->main.Get(), w.Get("Main Camera").GetComponent<Camera>());
    EXPECT_TRUE(w.Get("Shot A").ActiveSelf());
    EXPECT_FALSE(w.Get("Shot B").ActiveSelf());

    // The event is invoked directly, so no tween has to run, and the checks below need no further
    // frame.
    w.Get("Switch").GetComponent<TweenAlpha>()->onInComplete.Invoke();
    EXPECT_EQ(reg->CurVCamName(), "B");
    EXPECT_FALSE(w.Get("Shot A").ActiveSelf());
    EXPECT_TRUE(w.Get("Shot B").ActiveSelf());
}

} // namespace
