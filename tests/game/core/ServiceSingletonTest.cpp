/*
 * Checks that the haptic and data managers are made on first read, stay single, and live through
 * scene loads. CodeScenes replaces the scene with one plain object per load, and ObjectsNamed
 * counts the service objects left in the world. The haptic tests follow a Trigger from the manager
 * to the backend, which keeps the requests it received apart from the vibrations it made. Others
 * pin the pattern names and values, and the behaviour when the data folder does not exist.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"
#include "engine/data/Resources.h"
#include "engine/services/Haptics.h"
#include "game/core/DataManager.h"
#include "game/core/HapticManager.h"
#include "support/TestWorld.h"

namespace hs {
namespace {

// Scenes made in code: each load replaces everything not kept with one object named after
// the scene, so a test can tell that a load really happened.
class CodeScenes : public SceneSource {
public:
    // Carries the scene name from Prepare to Build, which uses it as the name of the object it
    // makes.
    struct Blueprint : SceneBlueprint {
        std::string name;
    };
    std::shared_ptr<const SceneBlueprint> Prepare(const std::string& name) override {
        auto b = std::make_shared<Blueprint>();
        b->name = name;
        return b;
    }
    void Build(World& world, const SceneBlueprint& bp) override {
        // The cast is unchecked and relies on bp having come from this source's own Prepare.
        world.CreateObject(static_cast<const Blueprint&>(bp).name);
    }
};

class ServiceSingletonTest : public ::testing::Test {
protected:
    // Sets only the source and loads nothing; the tests that need a scene load it themselves.
    void SetUp() override {
        w->SetSceneSource(std::make_unique<CodeScenes>());
    }
    // An object marked for destruction can still be in the world's list, so it is skipped. That
    // lets a test count correctly straight after Destroy, without stepping a frame.
    size_t ObjectsNamed(const std::string& name) {
        size_t n = 0;
        for (const auto& o : w->Objects())
            if (!o->IsDestroyRequested() && o->Name() == name) ++n;
        return n;
    }
    test::TestWorld w{WorldSettings{.dataDir = HS_TEST_DATA_DIR}};
};

TEST_F(ServiceSingletonTest, HapticManager_FirstReadMakesOneObject_LaterReadsAndSceneLoadsKeepIt) {
    ASSERT_EQ(ObjectsNamed("SYS Haptic Manager"), 0u);
    LogCapture capture;
    HapticManager& first = HapticManager::Instance(w.world());
    EXPECT_EQ(ObjectsNamed("SYS Haptic Manager"), 1u);
    // Made from the shipped resource, not from the fallback for a missing one (which logs).
    EXPECT_TRUE(capture.Lines().empty()) << capture.Lines()[0];
    EXPECT_EQ(&HapticManager::Instance(w.world()), &first);

    // Covers both ways of loading, at once and deferred, since the service object has to outlive
    // each of them.
    ASSERT_TRUE(w->LoadSceneNow("Level"));
    w->LoadScene("Level");
    w.Step();  // the second load happens at the end of a frame
    EXPECT_EQ(w->SceneLoadCount(), 2u);
    EXPECT_EQ(ObjectsNamed("SYS Haptic Manager"), 1u);
    EXPECT_EQ(&HapticManager::Instance(w.world()), &first);
    EXPECT_EQ(ObjectsNamed("SYS Haptic Manager"), 1u);
}

TEST_F(ServiceSingletonTest, HapticManager_ACopyPlacedInTheScene_IsNotTheInstance) {
    // The copy is made before the first Instance call, so a lookup that accepted any HapticManager
    // in the world would return it.
    auto& copy = w.Create("Copy").AddComponent<HapticManager>();
    EXPECT_NE(&HapticManager::Instance(w.world()), &copy);
}

TEST_F(ServiceSingletonTest, HapticManager_ADestroyedInstance_IsMadeAgain) {
    HapticManager& first = HapticManager::Instance(w.world());
    // No frame runs before the next read, so Instance has to notice the pending destruction. The
    // reference first must not be used from here on.
    w->Destroy(first.Owner());
    HapticManager& second = HapticManager::Instance(w.world());
    EXPECT_TRUE(second.Enabled());
    EXPECT_EQ(ObjectsNamed("SYS Haptic Manager"), 1u);
}

TEST_F(ServiceSingletonTest, Trigger_PassesEveryPatternOn_AndNoneMakesNoVibration) {
    HapticManager& haptics = HapticManager::Instance(w.world());
    haptics.Trigger(HapticTypes::LightImpact);
    haptics.Trigger(HapticTypes::None);
    // Stops the test if the second request is missing, because index 1 is read next.
    ASSERT_EQ(Haptics::Of(w.world()).Requests().size(), 2u);
    const auto& none = Haptics::Of(w.world()).Requests()[1];
    EXPECT_EQ(none.type, HapticTypes::None);
    // No fallback vibration, no controller rumble, no component lent, controller -1.
    EXPECT_FALSE(none.defaultToRegularVibrate);
    EXPECT_FALSE(none.allowRumble);
    EXPECT_EQ(none.coroutineSupport, nullptr);
    EXPECT_EQ(none.controllerID, -1);
    // Two requests but one vibration: None reaches the backend and is recorded there, yet it
    // vibrates nothing.
    EXPECT_EQ(Haptics::Of(w.world()).Vibrations(), std::vector<HapticTypes>{HapticTypes::LightImpact});
}

TEST_F(ServiceSingletonTest, Trigger_OnADisabledManager_NeverReachesTheBackend) {
    HapticManager& haptics = HapticManager::Instance(w.world());
    haptics.SetEnabled(false);
    haptics.Trigger(HapticTypes::HeavyImpact);
    haptics.Trigger(HapticTypes::None);
    EXPECT_TRUE(Haptics::Of(w.world()).Requests().empty());
    haptics.SetEnabled(true);
    haptics.Trigger(HapticTypes::Success);
    // One request and not three: triggers made while disabled are dropped, not held back until the
    // manager is enabled again.
    EXPECT_EQ(Haptics::Of(w.world()).Requests().size(), 1u);
}

TEST_F(ServiceSingletonTest, VerboseLog_NamesEachVibratedPattern) {
    LogCapture capture;
    Log::SetVerbose(true);
    HapticManager::Instance(w.world()).Trigger(HapticTypes::RigidImpact);
    HapticManager::Instance(w.world()).Trigger(HapticTypes::None);
    // Verbose logging is a global switch, so it is turned off again for the tests that follow.
    Log::SetVerbose(false);
    EXPECT_TRUE(capture.Contains("haptics: RigidImpact"));
    EXPECT_FALSE(capture.Contains("haptics: None"));
}

// UI components store a pattern in scene data by name and hand it on as a 32-bit value.
TEST(HapticPattern, ValuesAndSceneDataNamesAreFixed) {
    static_assert(sizeof(HapticTypes) == 4);
    struct Case {
        HapticTypes type;
        int32_t value;
        const char* name;
    };
    // Renaming or renumbering a pattern would change what stored scene data means, so each row
    // fixes a name together with its number.
    const Case cases[] = {
        {HapticTypes::Selection, 0, "Selection"},       {HapticTypes::Success, 1, "Success"},
        {HapticTypes::Warning, 2, "Warning"},           {HapticTypes::Failure, 3, "Failure"},
        {HapticTypes::LightImpact, 4, "LightImpact"},   {HapticTypes::MediumImpact, 5, "MediumImpact"},
        {HapticTypes::HeavyImpact, 6, "HeavyImpact"},   {HapticTypes::RigidImpact, 7, "RigidImpact"},
        {HapticTypes::SoftImpact, 8, "SoftImpact"},     {HapticTypes::None, 9, "None"},
    };
    const TypeInfo* info = TypeRegistry::Instance().Find(std::type_index(typeid(HapticTypes)));
    ASSERT_NE(info, nullptr);
    // Catches a pattern registered without a row here, which the loop below would miss.
    EXPECT_EQ(info->EnumValues().size(), std::size(cases));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(static_cast<int32_t>(k.type), k.value);
        EXPECT_STREQ(HapticTypesName(k.type), k.name);
        const EnumValue* read = info->FindEnumValue(k.name);
        // The pointer is read on the next line, so a name that is not registered has to end the
        // test here.
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->value, k.value);
    }
    // 10 is one past None, the last value, and stands for a number that matches no pattern.
    EXPECT_STREQ(HapticTypesName(static_cast<HapticTypes>(10)), "unknown");
}

TEST_F(ServiceSingletonTest, DataManager_GlobalDataRead_MakesTheServiceWithItsAssets) {
    ASSERT_EQ(ObjectsNamed("SYS Data Manager"), 0u);
    GlobalData* global = DataManager::GlobalData(w.world());
    EXPECT_EQ(ObjectsNamed("SYS Data Manager"), 1u);
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->Path(), "assets/data/GlobalData.json");
    ASSERT_NE(DataManager::PrefabCategory(w.world()), nullptr);
    EXPECT_EQ(ObjectsNamed("SYS Data Manager"), 1u);
    ASSERT_TRUE(w->LoadSceneNow("Level"));
    // Compares pointers, so the asset must be the same object after the load and not an equal one
    // read again.
    EXPECT_EQ(DataManager::GlobalData(w.world()), global);
}

TEST_F(ServiceSingletonTest, MissingResource_IsLoggedOnce_AndTheServiceStillWorks) {
    LogCapture capture;
    // A second world with a data folder that does not exist. The capture is already running, so
    // the log lines of its making are included.
    test::TestWorld bare{WorldSettings{.dataDir = HS_TEST_BINARY_DIR "/no-such-data"}};
    HapticManager& haptics = HapticManager::Instance(bare.world());
    EXPECT_TRUE(capture.Contains("SYS Haptic Manager"));
    // The count is kept to show that a second read logs nothing more and returns the same manager.
    size_t lines = capture.Lines().size();
    EXPECT_EQ(&HapticManager::Instance(bare.world()), &haptics);
    EXPECT_EQ(capture.Lines().size(), lines);
    haptics.Trigger(HapticTypes::Warning);
    EXPECT_EQ(Haptics::Of(bare.world()).Vibrations(), std::vector<HapticTypes>{HapticTypes::Warning});
}

} // namespace
} // namespace hs
