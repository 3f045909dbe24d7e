#pragma once
// The campaign being played in a world: which of its levels is on, where the player's progress
// is kept, and what NEXT loads. The world owns it as one of its systems, so it outlives every
// level scene; a world without it plays one level alone, where NEXT reloads that level. The
// level controller asks it for the level number and tells it of each win.
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/core/WorldSystem.h"
#include "game/core/Progress.h"

namespace hs {

class CampaignPlay final : public WorldSystem {
public:
    explicit CampaignPlay(World& world) : WorldSystem(world) {}
    FrameStage Stage() const override { return FrameStage::Sequences; }

    // Null while the world plays a level alone.
    static CampaignPlay* Of(World& world) { return world.FindSystem<CampaignPlay>(); }

    // Starts the campaign at `levelNumber` (counted from 1; out of range starts at 1). With
    // `progressFile` set, wins and the level reached are saved there as they happen.
    void Begin(std::vector<std::string> levels, int levelNumber, const ProgressFile* progressFile, Progress progress);

    const std::vector<std::string>& Levels() const { return levels_; }
    int LevelNumber() const { return index_ + 1; }
    const std::string& CurrentLevel() const;
    const Progress& GetProgress() const { return progress_; }
    // The last level was won and NEXT began the campaign again; true for that first level only.
    bool JustCompleted() const { return justCompleted_; }

    // The current level is won: it counts as won and the next one becomes the level reached;
    // `coins` are added to the player's and `stars` (0 to 3) kept where they beat the level's best.
    void LevelWon(int coins = 0, int stars = 0);
    // Buys the look for `price` coins: false, and nothing spent, when the player has too few.
    // A look already owned costs nothing again.
    bool BuyLook(const std::string& look, int price);
    // The look the runner wears from now on; empty for its own.
    void WearLook(const std::string& look);
    // Moves to the next level (after the last, the first again) and returns its scene name.
    const std::string& Advance();

private:
    void Save();

    std::vector<std::string> levels_;
    int index_ = 0;
    bool justCompleted_ = false;
    bool saving_ = false;
    ProgressFile file_{""};
    Progress progress_;
};

} // namespace hs
