#include "game/core/GameManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/services/Analytics.h"
#include "engine/services/Social.h"
#include "game/core/EventCenter.h"
#include "game/ui/UIPage.h"

namespace hs {

Ref<GameManager> GameManager::_instance;

void GameManager::OnCreate() {
    // The hide-phase UI waits for the runner's first stage stop; its controller announces no
    // outcome for this, because the level has not started.
    if (gameUI) gameUI->SetActive(false);
    if (fireworks) fireworks->SetActive(false);
    _instance = this;
    Social& social = Social::Of(GetWorld());
    if (social.IsInitialized()) {
        social.ActivateApp();
    } else {
        World* world = &GetWorld();
        social.Init([world] { InitCallback(*world); }, [world](bool shown) { OnGameShown(*world, shown); });
    }
}

void GameManager::OnStart() { Analytics::Initialize(); }

void GameManager::OnUpdate() {
    Input& input = GetWorld().GetInput();
    if (input.GetKeyDown(Key::Space)) BtnStart();
    if (input.GetKeyDown(Key::R)) ReloadLevel();
    if (isGameOver) return;
    ProcessOutcome();
}

void GameManager::ProcessOutcome() {
    // Both flags on one frame open both pages; isGameOver ends all of it from the next frame.
    if (isGameFailed) GameFailed();
    if (isGameSucceeded) GameSucceeded();
}

void GameManager::GameFailed() {
    Analytics::AddProgressionEvent(ProgressionStatus::Fail, "CPILevel");
    // A page's sequences run only while its object is active, so it is activated first.
    if (pageFailed) {
        pageFailed->Owner().SetActive(true);
        pageFailed->In();
    }
    isGameOver = true;
}

void GameManager::GameSucceeded() {
    Analytics::AddProgressionEvent(ProgressionStatus::Complete, "CPILevel");
    if (fireworks) fireworks->SetActive(true);
    if (pageSucceeded) {
        pageSucceeded->Owner().SetActive(true);
        pageSucceeded->In();
    }
    isGameOver = true;
}

void GameManager::InitCallback(World& world) {
    Social& social = Social::Of(world);
    if (social.IsInitialized()) social.ActivateApp();
    else Log::Warning("social service: initialisation failed");
}

void GameManager::OnGameShown(World& world, bool isGameShown) { world.SetTimeScale(isGameShown ? 1.0f : 0.0f); }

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
    type.OnePerScene();
    // Every public field is scene data, the run-time state included, so a level can be set up
    // at a later stage or with a flag already raised.
    type.Field("currentSceneIndex", &GameManager::currentSceneIndex);
    type.Field("correctShifter", &GameManager::correctShifter);
    type.Field("correctHide", &GameManager::correctHide);
    type.Field("isGameStart", &GameManager::isGameStart);
    type.Field("isGameFailed", &GameManager::isGameFailed);
    type.Field("isGameSucceeded", &GameManager::isGameSucceeded);
    type.Field("isGameOver", &GameManager::isGameOver);
    type.Field("gameUI", &GameManager::gameUI);
    type.Field("pageFailed", &GameManager::pageFailed);
    type.Field("pageSucceeded", &GameManager::pageSucceeded);
    type.Field("hideEffect", &GameManager::hideEffect);
    type.Field("showEffect", &GameManager::showEffect);
    type.Field("hidePositons", &GameManager::hidePositons);
    type.Field("fireworks", &GameManager::fireworks);
    type.Method("BtnStart", &GameManager::BtnStart);
    type.Method("BtnRestart", &GameManager::BtnRestart);
    type.Method("BtnNext", &GameManager::BtnNext);
}

} // namespace hs
