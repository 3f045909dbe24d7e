#include "game/core/CampaignPlay.h"

#include "engine/core/Log.h"

namespace hs {

void CampaignPlay::Begin(std::vector<std::string> levels, int levelNumber, const ProgressFile* progressFile,
                         Progress progress) {
    levels_ = std::move(levels);
    int count = static_cast<int>(levels_.size());
    index_ = levelNumber >= 1 && levelNumber <= count ? levelNumber - 1 : 0;
    justCompleted_ = false;
    saving_ = progressFile != nullptr;
    if (progressFile) file_ = *progressFile;
    progress_ = std::move(progress);
}

const std::string& CampaignPlay::CurrentLevel() const {
    static const std::string none;
    return index_ < static_cast<int>(levels_.size()) ? levels_[static_cast<size_t>(index_)] : none;
}

void CampaignPlay::LevelWon() {
    const std::string& level = CurrentLevel();
    if (!level.empty() && !progress_.HasWon(level)) progress_.won.push_back(level);
    // After the last level the campaign goes round again, from the first.
    int next = index_ + 2 > static_cast<int>(levels_.size()) ? 1 : index_ + 2;
    progress_.reached = next;
    progress_.next = levels_.empty() ? std::string() : levels_[static_cast<size_t>(next - 1)];
    Save();
}

const std::string& CampaignPlay::Advance() {
    justCompleted_ = index_ + 1 >= static_cast<int>(levels_.size());
    index_ = justCompleted_ ? 0 : index_ + 1;
    if (progress_.reached != index_ + 1 || progress_.next != CurrentLevel()) {
        progress_.reached = index_ + 1;
        progress_.next = CurrentLevel();
        Save();
    }
    return CurrentLevel();
}

void CampaignPlay::Save() {
    if (!saving_) return;
    std::string error;
    if (!file_.Save(progress_, error)) Log::Warning("progress not saved: " + error);
}

} // namespace hs
