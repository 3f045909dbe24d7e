#pragma once
// The second chance: once per level, after a catch, the level is loaded again and goes on from
// the stage the runner was caught at, with the runner, the seeker and the camera where that
// stage begins, the run under way, and the coins of the stages before kept. The button that
// asks for it shows on the failure page while the chance is left. A level without it has none.
// The scene owns it; what carries across the reload is the world's LevelAttempt.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace hs {

class EnemyController;
class LevelRewards;
class PlayerController;
class SceneObject;
class UIPage;

class StageRetry : public Component {
public:
    Ref<PlayerController> runner;
    Ref<EnemyController> seeker;
    // Per stage (entry stage − 1), the seeker's patrol point when the stage begins; a negative
    // entry, or none, leaves the seeker where the scene puts it.
    std::vector<int> seekerTargets;
    Ref<SceneObject> button;   // hidden once the chance is spent
    Ref<UIPage> startPage;     // closed when a stage is tried again: the run is under way
    Ref<LevelRewards> rewards; // what the stages before carry

    // Bound to the failure page's button.
    void BtnRetryStage();
    bool SecondChanceLeft() const { return !used_; }

    void OnCreate() override;
    void OnUpdate() override;

private:
    void GoOn(int stage);

    bool used_ = false;
    int resume_ = 0;  // the stage to go on from on the first frame; 0 none
};

} // namespace hs
