#include "game/core/LevelRewards.h"

#include <algorithm>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "game/core/CampaignPlay.h"
#include "game/core/EventCenter.h"
#include "game/core/GameManager.h"
#include "game/core/LevelAttempt.h"
#include "game/tween/TweenScale.h"

namespace hs {

void LevelRewards::Listen(bool add) {
    auto call = CallBack<int>::Connect<&LevelRewards::Tapped>(this);
    add ? EventCenter::AddListener(EventDefine::ShowMask, call) : EventCenter::RemoveListener(EventDefine::ShowMask, call);
}

void LevelRewards::OnCreate() {
    // A stage tried again after a catch carries what the stages before it earned.
    const LevelAttempt::State& attempt = GetWorld().System<LevelAttempt>().ForThisLoad(GetWorld().ActiveSceneName());
    earned_ = attempt.coins;
    misses_ = attempt.misses;
    retried_ = attempt.resumed;
    Listen(true);
}

void LevelRewards::OnDestroy() { Listen(false); }

void LevelRewards::OnStart() {
    if (GameManager* gm = GameManager::_instance.Get()) stage_ = gm->currentSceneIndex;
    ShowCoins();
    if (resultCoins) SetCount(resultCoins.Get(), 0);
    for (const Ref<Image>& star : resultStars)
        if (star) star->SetColor(starOff);
}

void LevelRewards::Tapped(int itemIndex) {
    GameManager* gm = GameManager::_instance.Get();
    if (!gm) return;
    size_t i = static_cast<size_t>(gm->currentSceneIndex - 1);
    bool right = i < gm->correctShifter.size() && gm->correctShifter[i] == itemIndex;
    // A card changed, even back to the right one, is a hesitation.
    allRight_ = (tapped_ ? allRight_ : true) && right;
    tapped_ = true;
}

void LevelRewards::OnUpdate() {
    GameManager* gm = GameManager::_instance.Get();
    // The runner counts the stage on once the seeker has passed it: the stage is won.
    if (!gm || gm->currentSceneIndex <= stage_) return;
    misses_ += gm->currentSceneIndex - stage_ - (tapped_ && allRight_ && !retried_ ? 1 : 0);
    stage_ = gm->currentSceneIndex;
    tapped_ = allRight_ = retried_ = false;
}

int LevelRewards::Stars() const { return std::clamp(3 - misses_, 1, 3); }

void LevelRewards::Earn(int coins) { earned_ += std::max(0, coins); }

void LevelRewards::SetCount(TextLabel* label, int value) {
    // Short enough for the string's own buffer: a count written in play allocates nothing.
    if (label) label->SetText(std::to_string(value));
}

int LevelRewards::Wallet() const {
    // The player's coins as the progress has them now (a purchase may have spent some), and this
    // level's until a win has banked them.
    const CampaignPlay* campaign = CampaignPlay::Of(GetWorld());
    if (!campaign) return earned_;
    const GameManager* gm = GameManager::_instance.Get();
    bool banked = gm && gm->isGameOver && gm->isGameSucceeded;
    return campaign->GetProgress().coins + (banked ? 0 : earned_);
}

void LevelRewards::ShowCoins() {
    SetCount(coinLabel.Get(), Wallet());
    if (TweenScale* punch = coinPunch.Get()) {
        punch->ForceSetState(false);
        punch->In();
    }
}

void LevelRewards::ShowResult() { StartSequence(*this, CountUp()); }

Sequence LevelRewards::CountUp() {
    // On real time: the result page is read whatever the time scale.
    int target = earned_;
    float t = 0;
    while (t < countSeconds) {
        SetCount(resultCoins.Get(), static_cast<int>(static_cast<float>(target) * t / countSeconds));
        co_await NextFrame();
        t += GetTime().unscaledDeltaTime;
    }
    SetCount(resultCoins.Get(), target);
    int stars = Stars();
    for (size_t i = 0; i < resultStars.size() && static_cast<int>(i) < stars; ++i) {
        if (Image* star = resultStars[i].Get()) star->SetColor(starOn);
        if (i < starPops.size())
            if (TweenScale* pop = starPops[i].Get()) {
                pop->ForceSetState(false);
                pop->In();
            }
        co_await WaitRealSeconds(starSeconds);
    }
}

HS_COMPONENT(LevelRewards) {
    type.OnePerScene();
    type.Field("coinLabel", &LevelRewards::coinLabel);
    type.Field("coinPunch", &LevelRewards::coinPunch);
    type.Field("resultCoins", &LevelRewards::resultCoins);
    type.Field("resultStars", &LevelRewards::resultStars);
    type.Field("starPops", &LevelRewards::starPops);
    type.Field("starOn", &LevelRewards::starOn);
    type.Field("starOff", &LevelRewards::starOff);
    type.Field("countSeconds", &LevelRewards::countSeconds);
    type.Field("starSeconds", &LevelRewards::starSeconds);
    type.Method("ShowCoins", &LevelRewards::ShowCoins);
    type.Method("ShowResult", &LevelRewards::ShowResult);
}

} // namespace hs
