#pragma once
// One run of the program as the command line asks for it. A session is made from the options in
// one place: the data and state folders are found, a replay's tape is read, the run's mode is
// chosen, and what every world of the run is made with is settled (WorldSettings: the data
// folder, the language, the font folder, the analytics file, the navigation cache folder, the
// sound output and the seed). It owns the run's log file and whatever the world's frames reach.
// main makes one and runs it; in a browser the page's frame callback holds the session, so it
// lives on after Run has returned.
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/InputTape.h"
#include "app/Options.h"
#include "engine/core/WorldSettings.h"

namespace hs {
class World;
}

namespace hs::app {

class LogFile;

// What a session does with its worlds:
//   Check: validate files, no world run;  Verify: every level played with the bot;
//   Campaign: the bot plays the campaign headless;  Headless: the bot (or nothing) plays a level;
//   Offscreen: a headless run that also writes a screenshot or a tape, or replays one;
//   Window: a desktop window;  Web: the browser's page, whose loop outlives Run.
enum class RunMode { Check, Verify, Campaign, Headless, Offscreen, Window, Web };
const char* RunModeName(RunMode mode);

// The window being minimised or hidden and shown again reaches the social SDK's visibility
// callback; every run that may open a window makes this link.
void ConnectWindowToSocial(World& world);

class Session : public std::enable_shared_from_this<Session> {
public:
    // Null for options that cannot make a run (no data folder, a --state-dir that cannot be
    // made, an unreadable --replay): one line is on `err` and `status` holds the exit status.
    static std::shared_ptr<Session> Make(const Options& options, std::ostream& out, std::ostream& err, int& status);
    ~Session();

    RunMode Mode() const { return mode_; }
    // Every world of the run is made with these.
    const WorldSettings& Settings() const { return settings_; }
    // The options as the run understood them (a replay's level and seed, the headless fallback).
    const Options& RunOptions() const { return options_; }

    // The process exit status: 0 when the run ended normally, 1 when a window or offscreen
    // context could not be made or the asked screenshot was not written, 2 for bad input
    // (options, data folder, level, recorded input), 3 when the level did not end as --expect said.
    int Run();

private:
    struct RunState;
    Session(const Options& options, std::ostream& out, std::ostream& err);
    // The steps of Make: the folders and the tape, then the mode, then the worlds' settings.
    int CheckOptions();
    void ChooseMode();
    void BuildSettings();
    // A window, offscreen or browser run: the world made and its level loaded, its taps set
    // (a replay, the bot, a recording); then the loop run.
    int MakeWorld(std::string& level);
    int RunWorld();

    Options options_;
    std::ostream& out_;
    std::ostream& err_;
    RunMode mode_ = RunMode::Headless;
    WorldSettings settings_;
    std::filesystem::path dataDir_, stateDir_;
    std::optional<Tape> tape_;
    bool windowed_ = false;
    bool fallback_ = false;       // a window was asked for and there is no display
    bool hidePhaseShot_ = false;  // the fallback's own screenshot, named after the hide phase
    std::unique_ptr<LogFile> logFile_;
    std::unique_ptr<RunState> state_;
};

} // namespace hs::app
