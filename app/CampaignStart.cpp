/*
 * Checks a campaign as a whole before any of it is played, then hands its levels to the world's
 * CampaignPlay. BeginCampaign loads the asset and tests each level's name and file, stopping at
 * the first problem; progress is read only after that, to choose the starting level.
 */
#include "app/CampaignStart.h"

#include "app/HeadlessRun.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/DataLimits.h"
#include "engine/data/Resources.h"
#include "game/core/Campaign.h"
#include "game/core/CampaignPlay.h"

namespace hs::app {

std::string BeginCampaign(World& world, const std::filesystem::path& dataDir, const std::filesystem::path& progressFile,
                          std::string& error) {
    std::vector<std::string> problems;
    auto asset = Resources::Of(world).Loader().LoadAsset(kCampaignAsset, &typeid(Campaign),
                                                         [](const Asset* a) { return dynamic_cast<const Campaign*>(a) != nullptr; }, problems);
    // campaign points into the object asset holds, so asset has to stay in scope while the levels
    // are read.
    auto* campaign = dynamic_cast<Campaign*>(asset.get());
    if (!campaign) {
        error = problems.empty() ? std::string(kCampaignAsset) + ": cannot be read" : problems.front();
        return {};
    }
    if (campaign->levels.empty()) {
        error = std::string(kCampaignAsset) + ": /levels: the campaign names no level";
        return {};
    }
    for (size_t i = 0; i < campaign->levels.size(); ++i) {
        std::string why = CampaignLevelNameProblem(campaign->levels[i]);
        if (!why.empty()) {
            error = std::string(kCampaignAsset) + ": /levels/" + std::to_string(i) + ": " + why;
            return {};
        }
        if (LevelFromOption(campaign->levels[i], dataDir, why).empty()) {
            // The lookup's message begins with "--level NAME: ". That part is cut off at the first
            // ": " and the campaign's own path and pointer take its place.
            error = std::string(kCampaignAsset) + ": /levels/" + std::to_string(i) + ": " + why.substr(why.find(": ") + 2);
            return {};
        }
    }
    CampaignPlay& play = world.System<CampaignPlay>();
    if (progressFile.empty()) {
        play.Begin(campaign->levels, 1, nullptr, Progress{});
    } else {
        ProgressFile file(progressFile);
        Progress progress = file.Load();
        std::string note;
        size_t start = StartingLevel(progress, campaign->levels, &note);
        if (!note.empty()) Log::Warning(progressFile.string() + ": " + note);
        // StartingLevel gives an index from 0 while Begin counts from 1: index 2 begins at level
        // 3.
        play.Begin(campaign->levels, static_cast<int>(start) + 1, &file, progress);
    }
    Log::Verbose("campaign: level " + std::to_string(play.LevelNumber()) + " of " + std::to_string(play.Levels().size()) + " (" +
              play.CurrentLevel() + ")");
    return play.CurrentLevel();
}

std::string CampaignLevelNameProblem(const std::string& name) {
    if (name.empty()) return "an empty level name; each level is named by its scene";
    // Read as unsigned, since bytes of 0x80 and above in a UTF-8 name could otherwise be negative
    // and pass for control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f)
            return std::string("the level name \"") + EchoText(name) + "\" holds " + (c == 0 ? "a NUL byte" : "a control character");
    return {};
}

bool ResetProgress(const std::filesystem::path& progressFile, std::string& error) {
    if (progressFile.empty()) {
        error = "--reset-progress: neither XDG_DATA_HOME nor HOME says where the progress is kept";
        return false;
    }
    // Saves an empty Progress over the old one; the file is not deleted.
    return ProgressFile(progressFile).Save(Progress{}, error);
}

} // namespace hs::app
