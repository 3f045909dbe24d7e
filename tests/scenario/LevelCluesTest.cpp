#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/SceneLoader.h"
#include "game/core/GameManager.h"
#include "game/gameplay/HidePosition.h"
#include "game/gameplay/PropInstance.h"

using namespace hs;

namespace {

bool Under(const Transform& t, const Transform& root) {
    for (const Transform* p = &t; p; p = p->Parent())
        if (p == &root) return true;
    return false;
}

// The answer can be read from the scene: around each hiding spot stand props of the right
// card's kind, and none of a wrong card's kind but the spot's own disguises.
TEST(LevelClues, EveryHidingSpot_IsSurroundedByTheRightCardsKindOnly) {
    World world(WorldSettings{.dataDir = HS_TEST_DATA_DIR});
    SceneLoader::Install(world);
    ASSERT_TRUE(world.LoadSceneNow("Level1"));
    GameManager& gm = *GameManager::_instance;
    std::vector<PropInstance*> props = world.FindComponents<PropInstance>();
    for (HidePosition* spot : world.FindComponents<HidePosition>()) {
        SCOPED_TRACE("stage " + std::to_string(spot->hideIndex));
        int right = gm.correctShifter.at(static_cast<size_t>(spot->hideIndex - 1));
        std::map<std::string, bool> kinds;  // template -> is the right card's
        for (size_t i = 0; i < spot->transforms.size(); ++i)
            kinds[spot->transforms[i]->GetComponent<PropInstance>()->prop.Path()] = static_cast<int>(i) == right - 1;
        Vec3 at = spot->GetTransform().Position();
        int clues = 0;
        for (PropInstance* p : props) {
            if (Under(p->GetTransform(), spot->GetTransform())) continue;
            Vec3 d = p->GetTransform().Position() - at;
            if (d.Length() > 8) continue;
            auto kind = kinds.find(p->prop.Path());
            if (kind == kinds.end()) continue;
            EXPECT_TRUE(kind->second) << p->Owner().Name() << " is a wrong card's " << kind->first;
            clues += kind->second;
        }
        EXPECT_GE(clues, 3) << "too few clues of the right kind";
    }
}

} // namespace
