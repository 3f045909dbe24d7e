#pragma once
// Setting a world up to play the campaign: the campaign asset read from the data folder, each
// of its levels found, and the player's progress read (and from then on kept) when asked.
#include <filesystem>
#include <string>

#include "game/core/Campaign.h"

namespace hs {
class World;
}

namespace hs::app {

inline constexpr const char* kCampaignAsset = Campaign::kAsset;

// Begins the campaign in `world`; returns the scene name of the level to load first. With a
// progress file the campaign starts at the level reached and saves each win there; without one
// it starts at the first level and saves nothing. Empty, with `error` set to one line, when the
// campaign cannot be read or names a level that is not there.
std::string BeginCampaign(World& world, const std::filesystem::path& dataDir, const std::filesystem::path& progressFile,
                          std::string& error);

// Why `name` cannot be a level of a campaign, or empty when it can be: an empty name would
// play the default level, and a NUL (or any control character) would cut the name where the
// file is opened and reach another file than the one checked.
std::string CampaignLevelNameProblem(const std::string& name);

// Forgets the progress kept in `progressFile`: the campaign starts over at level 1.
bool ResetProgress(const std::filesystem::path& progressFile, std::string& error);

} // namespace hs::app
