#include "game/core/GameManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "engine/render/ParticleEmitter.h"
#include "game/core/EventCenter.h"

namespace hs {

Ref<GameManager> GameManager::_instance;

void GameManager::OnCreate() {
    // The hide-phase UI waits for the runner's first stage stop; its controller announces no
    // outcome for this, because the level has not started.
    if (gameUI) gameUI->SetActive(false);
    _instance = this;
}

void GameManager::OnUpdate() {
    Input& input = GetWorld().GetInput();
    if (input.GetKeyDown(Key::Space)) BtnStart();
    if (input.GetKeyDown(Key::R)) ReloadLevel();
    if (isGameOver) return;
    ProcessOutcome();
}

void GameManager::BtnStart() {
    isGameStart = true;
    EventCenter::Broadcast(EventDefine::ChaseStart);
}

void GameManager::BtnRestart() { ReloadLevel(); }

void GameManager::BtnNext() { ReloadLevel(); }

void GameManager::ReloadLevel() {
    // There is no level counter: every level is the active scene played again.
    World& world = GetWorld();
    world.LoadScene(world.ActiveSceneName());
}

HS_COMPONENT(GameManager) {
    type.Field("correctShifter", &GameManager::correctShifter);
    type.Field("gameUI", &GameManager::gameUI);
    type.Field("hideEffect", &GameManager::hideEffect);
    type.Field("showEffect", &GameManager::showEffect);
    type.Field("hidePositons", &GameManager::hidePositons);
    type.Method("BtnStart", &GameManager::BtnStart);
    type.Method("BtnRestart", &GameManager::BtnRestart);
    type.Method("BtnNext", &GameManager::BtnNext);
}

} // namespace hs
