#pragma once
// The executable's command line. Parsing never exits: it reports the first problem as one line,
// and main turns that into exit status 2.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hs::app {

enum class Autoplay { Off, Right, Wrong, None, Random, Look };

// The exit status of a run whose level did not end as --expect said.
constexpr int kUnexpectedOutcomeStatus = 3;

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool verbose = false;
    bool fullscreen = false;
    bool windowed = false;
    std::string level;                 // path or scene name; empty: the built-in level
    std::string dataDir;               // empty: found next to the executable or installed
    std::optional<long> frames;        // stop after N frames
    Autoplay autoplay = Autoplay::Off;
    std::optional<uint64_t> seed;
    std::string screenshot;            // PNG path
    std::optional<long> screenshotFrame;
    std::string record, replay;
    std::vector<std::string> check;    // files to validate
    bool checkMode = false;
    std::vector<std::string> verify;   // levels to prove winnable and losable with the bot
    bool verifyMode = false;
    bool campaign = false;             // play the campaign's levels in order
    bool resetProgress = false;        // forget the campaign progress first
    std::optional<std::pair<int, int>> size;
    std::string lang;
    std::string stateDir;              // overrides the XDG state directory
    std::string audioOut;              // WAV path the run's mix is written to
    std::string expect;                // "escaped" or "caught"; empty: any outcome exits 0
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

} // namespace hs::app
