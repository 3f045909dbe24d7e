#pragma once
// `--verify LEVEL...`: proves each level winnable and losable by playing it headless with the
// bot: the right card at every stage must escape, a wrong card at stage k (right before it)
// must be caught at stage k, and no card must be caught at stage 1. One line per level.
#include <ostream>
#include <string>
#include <vector>

#include "app/Bot.h"

namespace hs::app {

struct LevelRun {
    std::string outcome;  // "escaped", "caught" or empty when the time ran out
    float seconds = 0;    // game time at the outcome
    int stage = 0;        // the stage the outcome came at
};

// Plays `level` (a scene name or data-relative path) once in a world of its own, for at most
// `seconds` of game time; 0 takes the level's own limit (twice its route, its seeker's patrol
// and its hide phases, and a minute more).
LevelRun PlayLevel(const std::string& dataDir, const std::string& level, std::vector<BotChoice> plan, float seconds = 0);

// 0 when every level ends every run as it must; 2 for a broken or unknown level, or a run
// that ends otherwise. The per-level lines go to `out`, the problems of broken files to `err`.
int RunVerify(const std::vector<std::string>& levels, const std::string& dataDir, std::ostream& out, std::ostream& err);

} // namespace hs::app
