#include "game/core/StageRetry.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "engine/render/Camera.h"
#include "game/camera/CamManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelAttempt.h"
#include "game/core/LevelRewards.h"
#include "game/gameplay/EnemyController.h"
#include "game/gameplay/PlayerController.h"
#include "game/ui/UIPage.h"

namespace hs {

void StageRetry::OnCreate() {
    const LevelAttempt::State& attempt = GetWorld().System<LevelAttempt>().ForThisLoad(GetWorld().ActiveSceneName());
    used_ = attempt.secondChanceUsed;
    resume_ = attempt.resumed ? attempt.stage : 0;
    if (button) button->SetActive(!used_);
    // The stage is the level's from its first frame on, for everything that reads it as it starts.
    if (GameManager* gm = GameManager::_instance.Get(); gm && resume_ > 1) gm->currentSceneIndex = resume_;
}

void StageRetry::OnUpdate() {
    // After every actor's first-frame set-up, which puts each where the level begins.
    if (resume_ <= 0) return;
    int stage = resume_;
    resume_ = 0;
    GoOn(stage);
}

void StageRetry::GoOn(int stage) {
    GameManager* gm = GameManager::_instance.Get();
    if (!gm) return;
    // The first stage begins where the level does; a later one where the stage before ends.
    if (stage > 1) {
        if (runner) runner->StartAtStage(stage);
        size_t i = static_cast<size_t>(stage - 1);
        if (seeker && i < seekerTargets.size() && seekerTargets[i] >= 0) seeker->StartAtTarget(seekerTargets[i]);
        if (CamManager* cam = CamManager::_instance.Get()) {
            cam->SnapToPlayer();
            // The main camera starts there too, so that its first shot comes in without a blend
            // from where the level begins.
            if (Camera* main = Camera::Main(GetWorld())) {
                main->GetTransform().SetPosition(cam->GetTransform().Position());
                main->GetTransform().SetRotation(cam->GetTransform().Rotation());
            }
        }
    }
    if (startPage) startPage->Out();
    gm->BtnStart();
}

void StageRetry::BtnRetryStage() {
    World& world = GetWorld();
    GameManager* gm = GameManager::_instance.Get();
    // Presses landing in one frame are one press.
    if (used_ || !gm || world.HasPendingSceneLoad()) return;
    LevelAttempt::State next;
    next.stage = gm->currentSceneIndex;
    next.secondChanceUsed = true;
    if (LevelRewards* r = rewards.Get()) {
        next.coins = r->LevelCoins();
        next.misses = r->Misses();
    }
    world.System<LevelAttempt>().Request(world.ActiveSceneName(), next);
    world.LoadScene(world.ActiveSceneName());
}

HS_COMPONENT(StageRetry) {
    type.OnePerScene();
    type.Field("runner", &StageRetry::runner);
    type.Field("seeker", &StageRetry::seeker);
    type.Field("seekerTargets", &StageRetry::seekerTargets);
    type.Field("button", &StageRetry::button);
    type.Field("startPage", &StageRetry::startPage);
    type.Field("rewards", &StageRetry::rewards);
    type.Method("BtnRetryStage", &StageRetry::BtnRetryStage);
}

} // namespace hs
