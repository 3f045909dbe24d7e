#pragma once
// What a player has reached in the campaign, and the file that keeps it. The file is replaced
// whole or not at all: a new version is written beside it, flushed to the disk and renamed over
// it, so a crash or a kill in the middle of a save leaves the previous version in place. A file
// that cannot be read as progress is set aside (never deleted) and the player starts afresh.
// The file is small JSON text (the browser's build keeps the same text in its page storage):
//   {"reached": 3, "next": "Level3", "won": ["Level1", "Level2"],
//    "coins": 500, "stars": {"Level1": 3, "Level2": 2}, "looks": ["Red"], "look": "Red"}
// "next" names the level to play by its scene, so a campaign that an update shortened or
// reordered still starts where the player got to; files written before it carry only the
// number, which is followed while it is inside the campaign. The rewards (coins, each level's
// best stars, the looks bought and the one worn) are written only once there are any, so a file
// without them is a player who has none yet.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace hs {

struct Progress {
    int reached = 1;                // the level number to play next, counted from 1
    std::vector<std::string> won;   // scene names of the levels won, in the order first won
    std::string next;               // scene name of the level to play next; empty in older files
    int coins = 0;                  // coins to spend in the wardrobe
    std::map<std::string, int> stars{};  // per level's scene name, the most stars won on it (1 to 3)
    std::vector<std::string> looks{};  // the looks bought, in the order bought
    std::string look{};             // the look worn; empty: the runner's own

    bool Owns(const std::string& lookName) const;
    int StarsOf(const std::string& level) const;

    bool HasWon(const std::string& level) const;
    bool operator==(const Progress&) const = default;
};

// The level of `levels` (an index) to start the campaign at: the one `next` names while the
// campaign has it, else the level number reached while it is inside the campaign, else the
// first level not yet won (the first when all are). Wins of levels the campaign no longer has
// are kept all the same. `note` is set to one line when the progress pointed past the campaign.
size_t StartingLevel(const Progress& progress, const std::vector<std::string>& levels, std::string* note = nullptr);

class ProgressFile {
public:
    explicit ProgressFile(std::filesystem::path path) : path_(std::move(path)) {}
    const std::filesystem::path& Path() const { return path_; }

    // A missing file is a fresh start without a word. A damaged one (or anything at the path
    // that is not a plain file of at most kMaxBytes) gets one warning in the log, is renamed to
    // "<name>.bad" ("<name>.bad.2" and on when that is taken: no damaged file replaces another)
    // and reads as a fresh start. Temporaries left by saves whose process died are removed.
    Progress Load() const;
    // False with `error` set to one line when the new version could not be written; the file
    // on disk is then the previous version.
    bool Save(const Progress& progress, std::string& error) const;

    // The progress as the file's text, and back; Parse gives false with `error` for anything
    // that is not progress.
    static std::string Serialise(const Progress& progress);
    static bool Parse(const std::string& text, Progress& out, std::string& error);

    // Thousands of level names; a larger file is no progress of this game's.
    static constexpr size_t kMaxBytes = 1u << 20;
    // More coins than a player could earn in years of play; more is no progress of this game's.
    static constexpr int kMaxCoins = 1000000000;

private:
    std::filesystem::path path_;
};

} // namespace hs
