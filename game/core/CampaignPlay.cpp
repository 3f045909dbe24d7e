/*
 * Keeps the position in the level list and the player's progress in step, saving after changes.
 * `index_` counts from 0 while `progress_.reached` counts from 1. LevelWon records the following
 * level as reached but leaves `index_` alone; Advance is what moves it.
 */
#include "game/core/CampaignPlay.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace hs {

void CampaignPlay::Begin(std::vector<std::string> levels, int levelNumber, const ProgressFile* progressFile,
                         Progress progress) {
    levels_ = std::move(levels);
    int count = static_cast<int>(levels_.size());
    // With three levels, number 3 gives index 2, while 0 or 4 gives index 0.
    index_ = levelNumber >= 1 && levelNumber <= count ? levelNumber - 1 : 0;
    justCompleted_ = false;
    saving_ = progressFile != nullptr;
    if (progressFile) file_ = *progressFile;
    progress_ = std::move(progress);
}

const std::string& CampaignPlay::CurrentLevel() const {
    // Static, so the returned reference stays valid when there is no level to name.
    static const std::string none;
    return index_ < static_cast<int>(levels_.size()) ? levels_[static_cast<size_t>(index_)] : none;
}

void CampaignPlay::LevelWon(int coins, int stars) {
    const std::string& level = CurrentLevel();
    if (!level.empty() && !progress_.HasWon(level)) progress_.won.push_back(level);
    // The sum is made in long long, so it can't overflow int before the cap applies.
    if (coins > 0) progress_.coins = static_cast<int>(std::min<long long>(ProgressFile::kMaxCoins, 0LL + progress_.coins + coins));
    stars = std::clamp(stars, 0, 3);
    if (!level.empty() && stars > progress_.StarsOf(level)) progress_.stars[level] = stars;
    // After the last level the campaign goes round again, from the first.
    int next = index_ + 2 > static_cast<int>(levels_.size()) ? 1 : index_ + 2;
    // With three levels, winning at index 1 stores 3, and winning at index 2 stores 1.
    progress_.reached = next;
    progress_.next = levels_.empty() ? std::string() : levels_[static_cast<size_t>(next - 1)];
    Save();
}

const std::string& CampaignPlay::Advance() {
    justCompleted_ = index_ + 1 >= static_cast<int>(levels_.size());
    index_ = justCompleted_ ? 0 : index_ + 1;
    // After LevelWon these already match, so no second save is made; they differ when a level is
    // passed without a win.
    if (progress_.reached != index_ + 1 || progress_.next != CurrentLevel()) {
        progress_.reached = index_ + 1;
        progress_.next = CurrentLevel();
        Save();
    }
    return CurrentLevel();
}

bool CampaignPlay::BuyLook(const std::string& look, int price) {
    if (progress_.Owns(look)) return true;
    // A negative price is refused because subtracting it would add coins.
    if (price < 0 || progress_.coins < price) return false;
    progress_.coins -= price;
    progress_.looks.push_back(look);
    Save();
    return true;
}

void CampaignPlay::WearLook(const std::string& look) {
    if (progress_.look == look) return;
    progress_.look = look;
    Save();
}

void CampaignPlay::Save() {
    // Without a progress file the changes last only in memory.
    if (!saving_) return;
    std::string error;
    if (!file_.Save(progress_, error)) Log::Warning("progress not saved: " + error);
}

} // namespace hs
