#pragma once
// The level played without a window or a sound device: the level is loaded from the data
// folder, the bot plays it as the autoplay option says, and the play-by-play goes to `out`.
// Problems (an unknown or broken level) are one line on `err` and exit status 2; a level that played returns 0 whatever its outcome, unless --expect named another.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/Options.h"
#include "engine/core/WorldSettings.h"

namespace hs {
class World;
}

namespace hs::app {

// Where the caller joins in: a recorder or replayer installed once the level is loaded, a
// screenshot taken after a given frame.
struct HeadlessHooks {
    std::function<void(World&)> ready;                    // after the load, before frame 1
    std::function<void(World&, long frame)> afterFrame;  // after each frame, counted from 1
};

// The --autoplay value of a mode, as the play-by-play's first line names it.
const char* AutoplayName(Autoplay autoplay);

// The bot's plan for an --autoplay mode: the same choice at every stage; none for Off.
std::vector<BotChoice> BotPlanFor(Autoplay autoplay);

// The level a --level value names: a scene name or a data-relative path (a file given by its
// path on disk must lie under the data folder); the built-in level when `asked` is empty.
// Empty, with `error` set to one line, when it names no scene file under the data folder.
std::string LevelFromOption(const std::string& asked, const std::filesystem::path& dataDir, std::string& error);

// The level's outcome as the game holds it: "escaped", "caught", or empty while it goes on.
std::string LevelOutcome();

// 0 when --expect is not given or the outcome matches it; otherwise one line on `err` and
// kUnexpectedOutcomeStatus.
int ExpectedOutcomeStatus(const Options& options, const std::string& outcome, std::ostream& err);

// The world is made with `settings` (the session's: the data folder the level is found in, the
// seed and the rest); the options say what to play and how.
int RunHeadless(const Options& options, const WorldSettings& settings, std::ostream& out, std::ostream& err,
                const HeadlessHooks& hooks = {});

} // namespace hs::app
