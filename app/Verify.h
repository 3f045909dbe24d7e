#pragma once
// `--verify LEVEL...`: proves each level winnable and losable by playing it headless with the
// bot: the right card at every stage must escape, a wrong card at stage k (right before it)
// must be caught at stage k, and no card must be caught at stage 1; and the bot that chooses
// only by what the hide-phase picture shows must escape at a phone's size and a wide window's.
// One line per level.
#include <ostream>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "engine/core/WorldSettings.h"

namespace hs::app {

struct LevelRun {
    std::string outcome;  // "escaped", "caught" or empty when the time ran out
    float seconds = 0;    // game time at the outcome
    int stage = 0;        // the stage the outcome came at
    std::string problem;  // what the world could not play on with, if anything
    std::vector<int> secondLooks;  // the stages the seeker came back to for a second look
};

// Plays `level` (a scene name or data-relative path) once in a world of its own, made with
// `settings` (its data folder holds the level) and seed 1, for at most
// `seconds` of game time (0: the level's own limit, twice its route, its seeker's patrol and its
// hide phases, and a minute more); a plan that looks sees through `eyes`, at its size.
LevelRun PlayLevel(const WorldSettings& settings, const std::string& level, std::vector<BotChoice> plan, LookBot* eyes = nullptr,
                   float seconds = 0);

// The window sizes the looking bot must escape every level at: a phone held upright, a wide
// window.
inline constexpr int kLookSizes[][2] = {{540, 960}, {1280, 720}};

// 0 when every level ends every run as it must; 2 for a broken or unknown level, or a run
// that ends otherwise. The per-level lines go to `out`, the problems of broken files to `err`.
// Every run's world is made with `settings` (the session's).
int RunVerify(const std::vector<std::string>& levels, const WorldSettings& settings, std::ostream& out, std::ostream& err);

} // namespace hs::app
