#include "game/core/GameManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/services/Analytics.h"
#include "engine/services/Social.h"
#include "engine/ui/TextLabel.h"
#include "game/core/Campaign.h"
#include "game/core/CampaignPlay.h"
#include "game/core/EventCenter.h"
#include "game/core/LevelRewards.h"
#include "game/ui/UIPage.h"
#include "game/ui/UIPopTip.h"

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

void GameManager::OnStart() {
    Analytics::Of(GetWorld()).Initialize();
    int n = LevelNumber();
    if (levelLabel) levelLabel->SetText(std::to_string(n));
    if (!levelTip) return;
    CampaignPlay* campaign = CampaignPlay::Of(GetWorld());
    if (campaign && campaign->JustCompleted()) levelTip->AddPureText("CAMPAIGN COMPLETE!");
    Json payload = Json::object();
    payload.emplace("level", n);
    levelTip->Add(PopTipType::Level, std::move(payload));
}

int GameManager::LevelNumber() const {
    CampaignPlay* campaign = CampaignPlay::Of(GetWorld());
    // A level played alone keeps the number the campaign gives it.
    return campaign ? campaign->LevelNumber() : Campaign::NumberOf(GetWorld(), GetWorld().ActiveSceneName());
}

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
    Analytics::Of(GetWorld()).AddProgressionEvent(ProgressionStatus::Fail, "CPILevel");
    // A page's sequences run only while its object is active, so it is activated first.
    if (pageFailed) {
        pageFailed->Owner().SetActive(true);
        pageFailed->In();
    }
    isGameOver = true;
}

void GameManager::GameSucceeded() {
    Analytics::Of(GetWorld()).AddProgressionEvent(ProgressionStatus::Complete, "CPILevel");
    if (CampaignPlay* campaign = CampaignPlay::Of(GetWorld()))
        campaign->LevelWon(rewards ? rewards->LevelCoins() : 0, rewards ? rewards->Stars() : 0);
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

void GameManager::BtnNext() {
    // A level played alone has no next one: it is played again.
    World& world = GetWorld();
    // Presses landing in one frame (two fingers, a tape) are one press: the level they leave
    // is already on its way out, and a second move on would skip a level and save that.
    if (world.HasPendingSceneLoad()) return;
    if (CampaignPlay* campaign = CampaignPlay::Of(world)) world.LoadScene(campaign->Advance());
    else ReloadLevel();
}

void GameManager::ReloadLevel() {
    // Restarting is the active scene played again, in a campaign as alone.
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
    type.Field("levelLabel", &GameManager::levelLabel);
    type.Field("levelTip", &GameManager::levelTip);
    type.Field("rewards", &GameManager::rewards);
    type.Method("BtnStart", &GameManager::BtnStart);
    type.Method("BtnRestart", &GameManager::BtnRestart);
    type.Method("BtnNext", &GameManager::BtnNext);
}

} // namespace hs
