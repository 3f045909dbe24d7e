#include "game/gameplay/GameUIManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "game/core/EventCenter.h"
#include "game/core/GameManager.h"
#include "game/gameplay/Card.h"

namespace hs {

Ref<GameUIManager> GameUIManager::_instance;

void GameUIManager::OnCreate() {
    hideTimer = hideTime;
    _instance = this;
}

void GameUIManager::OnEnable() {
    // The timer is not reset here: creation or the end of the previous phase did that.
    startHide = true;
    endingSent = false;
    phaseTime = hideTime;
    GameManager* gm = GameManager::_instance.Get();
    if (!gm) return;
    if (size_t i = static_cast<size_t>(gm->currentSceneIndex - 1); gm->currentSceneIndex >= 1 && i < stageHideTimes.size())
        hideTimer = phaseTime = stageHideTimes[i];
    switch (gm->currentSceneIndex) {
        case 1: FillCards(sprite_1, name_1); break;
        case 2: FillCards(sprite_2, name_2); break;
        case 3: FillCards(sprite_3, name_3); break;
        default:
            // Past the third stage the level's own list holds the contents; without an entry
            // the cards keep what they showed.
            if (size_t i = static_cast<size_t>(gm->currentSceneIndex - 4); gm->currentSceneIndex >= 4 && i < laterStages.size())
                FillCards(laterStages[i].sprites, laterStages[i].names);
            break;
    }
    // The seconds the phase does not have are counted as ticked already.
    const int whole = static_cast<int>(std::floor(std::max(phaseTime, 0.0f)));
    ticksSent = std::max(0, countdownTicks - whole);
    // Every phase sets each card's colour, so a stage without colours shows plain pictures.
    size_t stage = static_cast<size_t>(gm->currentSceneIndex - 1);
    const std::vector<Color>* tints = gm->currentSceneIndex >= 1 && stage < stageTints.size() ? &stageTints[stage].colours : nullptr;
    for (size_t i = 0; i < cards.size(); ++i)
        if (cards[i]) cards[i]->SetTint(tints && i < tints->size() ? (*tints)[i] : Color::Clear());
}

void GameUIManager::FillCards(const std::vector<AssetRef<Sprite>>& sprites, const std::vector<std::string>& names) {
    for (size_t i = 0; i < cards.size(); ++i) {
        if (!cards[i]) continue;
        cards[i]->InitItem(i < sprites.size() ? sprites[i] : AssetRef<Sprite>(),
                           i < names.size() ? names[i] : std::string());
    }
}

void GameUIManager::OnUpdate() {
    if (!startHide) return;
    hideTimer -= GetTime().deltaTime;
    // Strictly below zero: a timer of exactly 0 keeps the phase open one more frame.
    if (hideTimer < 0) {
        Owner().SetActive(false);
        return;
    }
    bool tick = false;
    while (ticksSent < countdownTicks && hideTimer <= static_cast<float>(countdownTicks - ticksSent)) {
        ++ticksSent;
        tick = true;
    }
    if (tick) onCountdownTick.Invoke();
    if (!endingSent && hideTimer <= exitLead) {
        endingSent = true;
        onPhaseEnding.Invoke();
    }
    if (timeSlider) timeSlider->SetValue(hideTimer / phaseTime);
}

void GameUIManager::OnDisable() {
    // The level controller hides this UI when it is created; no phase has run then.
    // Destruction is not the end of a phase: a reload tearing the level down, in whatever
    // order its objects go, must not send the seeker after the runner.
    GameManager* gm = GameManager::_instance.Get();
    if (!gm || !gm->isGameStart || Owner().IsDestroyRequested()) return;
    startHide = false;
    hideTimer = hideTime;
    if (timeSlider) timeSlider->SetValue(1);
    if (!isSelect) EventCenter::Broadcast(EventDefine::NotHide);
    else if (gm->correctHide) EventCenter::Broadcast(EventDefine::EnemyRunToNextPoint);
    else EventCenter::Broadcast(EventDefine::WrongHide);
    gm->correctHide = false;
    isSelect = false;
}

using HidePhaseStageCards = GameUIManager::StageCards;
HS_RECORD(HidePhaseStageCards) {
    type.Field("sprites", &HidePhaseStageCards::sprites);
    type.Field("names", &HidePhaseStageCards::names);
}

using HidePhaseStageTints = GameUIManager::StageTints;
HS_RECORD(HidePhaseStageTints) {
    type.Field("colours", &HidePhaseStageTints::colours);
}

HS_COMPONENT(GameUIManager) {
    type.OnePerScene();
    type.Field("hideTime", &GameUIManager::hideTime);
    type.Field("isSelect", &GameUIManager::isSelect);
    type.Field("timeSlider", &GameUIManager::timeSlider);
    type.Field("cards", &GameUIManager::cards);
    type.Field("sprite_1", &GameUIManager::sprite_1);
    type.Field("name_1", &GameUIManager::name_1);
    type.Field("sprite_2", &GameUIManager::sprite_2);
    type.Field("name_2", &GameUIManager::name_2);
    type.Field("sprite_3", &GameUIManager::sprite_3);
    type.Field("name_3", &GameUIManager::name_3);
    type.Field("laterStages", &GameUIManager::laterStages);
    type.Field("stageHideTimes", &GameUIManager::stageHideTimes);
    type.Field("stageTints", &GameUIManager::stageTints);
    type.Field("exitLead", &GameUIManager::exitLead);
    type.Field("onPhaseEnding", &GameUIManager::onPhaseEnding);
    type.Field("countdownTicks", &GameUIManager::countdownTicks);
    type.Field("onCountdownTick", &GameUIManager::onCountdownTick);
    type.Function("HideTimer", &GameUIManager::HideTimer);
}

} // namespace hs
