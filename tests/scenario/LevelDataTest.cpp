#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/Check.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLabel.h"
#include "game/camera/CamManager.h"
#include "game/core/GameManager.h"
#include "game/gameplay/Card.h"
#include "game/gameplay/EnemyController.h"
#include "game/gameplay/GameUIManager.h"
#include "game/gameplay/HidePosition.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/VehicleManager.h"

namespace {

// Every file the shipped level is made of passes the loader's checks, as `--check` runs them.
TEST(LevelData, SceneTemplatesMaterialsAndControllersPassTheChecks) {
    namespace fs = std::filesystem;
    const fs::path data = HS_TEST_DATA_DIR;
    std::vector<std::string> files = {(data / "scenes/Level1.json").string()};
    for (const char* dir : {"resources", "assets/materials", "assets/animators"})
        for (const auto& e : fs::directory_iterator(data / dir))
            // The service templates belong to the game's services, not to the level.
            if (e.path().extension() == ".json" && e.path().filename().string().rfind("SYS ", 0) != 0)
                files.push_back(e.path().string());
    ASSERT_GT(files.size(), 20u);
    std::ostringstream problems;
    EXPECT_EQ(hs::app::RunCheck(files, data.string(), problems), 0) << problems.str();
}

// Every shipped data file, the services' and every level's included: no key given twice, no
// empty name, every image decoding whole.
TEST(LevelData, EveryShippedSceneTemplateAndAssetFilePassesTheChecks) {
    namespace fs = std::filesystem;
    const fs::path data = HS_TEST_DATA_DIR;
    std::vector<std::string> files;
    for (const char* dir : {"scenes", "resources", "assets"})
        for (const auto& e : fs::recursive_directory_iterator(data / dir))
            if (e.path().extension() == ".json") files.push_back(e.path().string());
    ASSERT_GT(files.size(), 40u);
    std::ostringstream problems;
    EXPECT_EQ(hs::app::RunCheck(files, data.string(), problems), 0) << problems.str();
}

// The shipped level holds what a level of three stages needs, as its actors look for it: a
// broken reference or a missing trigger would otherwise only show as a level that never ends.
TEST(LevelData, ShippedLevelHoldsThreeStagesWithTheirSpotsCardsTriggersAndActors) {
    using namespace hs;
    World world(WorldSettings{.dataDir = HS_TEST_DATA_DIR});
    SceneLoader::Install(world);
    ASSERT_TRUE(world.LoadSceneNow("Level1"));
    auto triggers = [&](const std::string& tagOrName) {
        int n = 0;
        for (const auto& o : world.Objects())
            if (o->CompareTag(tagOrName) || o->Name() == tagOrName)
                for (Collider* c : o->GetComponents<Collider>()) n += c->isTrigger;
        return n;
    };

    GameManager* gm = GameManager::_instance.Get();
    ASSERT_TRUE(gm);
    ASSERT_EQ(gm->correctShifter.size(), 3u);
    for (int right : gm->correctShifter) EXPECT_TRUE(right >= 1 && right <= 3) << right;
    ASSERT_EQ(gm->hidePositons.size(), 3u);
    for (const auto& p : gm->hidePositons) EXPECT_TRUE(p);
    EXPECT_TRUE(gm->hideEffect && gm->showEffect);

    // The hide-phase UI: its countdown bar and a row of three cards, a picture and a name for
    // every card at every stage.
    ASSERT_TRUE(gm->gameUI);
    GameUIManager* ui = gm->gameUI->GetComponent<GameUIManager>();
    ASSERT_TRUE(ui);
    EXPECT_GT(ui->hideTime, 0);
    EXPECT_TRUE(ui->timeSlider);
    ASSERT_EQ(ui->cards.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const Card* card = ui->cards[static_cast<size_t>(i)].Get();
        ASSERT_TRUE(card);
        EXPECT_EQ(card->itemIndex, i + 1);
        EXPECT_TRUE(card->img && card->name && card->mask) << card->Owner().Name();
    }
    const std::vector<AssetRef<Sprite>>* sprites[] = {&ui->sprite_1, &ui->sprite_2, &ui->sprite_3};
    const std::vector<std::string>* names[] = {&ui->name_1, &ui->name_2, &ui->name_3};
    for (int s = 0; s < 3; ++s) {
        ASSERT_EQ(sprites[s]->size(), 3u) << "stage " << s + 1;
        ASSERT_EQ(names[s]->size(), 3u) << "stage " << s + 1;
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE((*sprites[s])[static_cast<size_t>(i)]) << "stage " << s + 1 << " card " << i + 1;
            EXPECT_FALSE((*names[s])[static_cast<size_t>(i)].empty()) << "stage " << s + 1 << " card " << i + 1;
        }
    }

    // One hiding spot per stage, three disguise objects each, found by the seeker's radar.
    std::vector<int> stages;
    for (HidePosition* spot : world.FindComponents<HidePosition>(true)) {
        stages.push_back(spot->hideIndex);
        EXPECT_EQ(spot->transforms.size(), 3u);
        for (const auto& t : spot->transforms) EXPECT_TRUE(t);
        EXPECT_TRUE(spot->showEffect);
        EXPECT_TRUE(spot->Owner().CompareTag("HidePosition"));
        EXPECT_TRUE(spot->GetComponent<Collider>());
    }
    std::sort(stages.begin(), stages.end());
    EXPECT_EQ(stages, (std::vector<int>{1, 2, 3}));

    // The runner's route and triggers.
    PlayerController* runner = world.FindComponent<PlayerController>();
    ASSERT_TRUE(runner);
    EXPECT_GE(runner->scenePoints.size(), 4u);
    for (const char* t : {"First", "Second", "Third", "EnemyChase", "Escape"}) EXPECT_GE(triggers(t), 1) << t;

    // The seeker's patrol, its catch points and its triggers.
    EnemyController* seeker = world.FindComponent<EnemyController>();
    ASSERT_TRUE(seeker);
    EXPECT_FALSE(seeker->targets.empty());
    EXPECT_EQ(seeker->catchPos.size(), 3u);
    EXPECT_TRUE(seeker->GetComponent<SphereCollider>()) << "the radar";
    EXPECT_GE(triggers("NextScene"), 3);
    EXPECT_GE(triggers("Back"), 1);

    VehicleManager* vehicle = world.FindComponent<VehicleManager>();
    ASSERT_TRUE(vehicle);
    EXPECT_GT(vehicle->speed, 0);
    CamManager* cam = CamManager::_instance.Get();
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->player.Get(), &runner->GetTransform());
}

} // namespace
