#pragma once
// What a player has reached in the campaign, and the file that keeps it. The file is replaced
// whole or not at all: a new version is written beside it, flushed to the disk and renamed over
// it, so a crash or a kill in the middle of a save leaves the previous version in place. A file
// that cannot be read as progress is set aside (never deleted) and the player starts afresh.
#include <filesystem>
#include <string>
#include <vector>

namespace hs {

struct Progress {
    int reached = 1;                // the level number to play next, counted from 1
    std::vector<std::string> won;   // scene names of the levels won, in the order first won

    bool HasWon(const std::string& level) const;
    bool operator==(const Progress&) const = default;
};

class ProgressFile {
public:
    explicit ProgressFile(std::filesystem::path path) : path_(std::move(path)) {}
    const std::filesystem::path& Path() const { return path_; }

    // A missing file is a fresh start without a word. A damaged one gets one warning in the
    // log, is renamed to "<name>.bad" (replacing an older one) and reads as a fresh start.
    // Temporaries left by saves whose process died are removed.
    Progress Load() const;
    // False with `error` set to one line when the new version could not be written; the file
    // on disk is then the previous version.
    bool Save(const Progress& progress, std::string& error) const;

    // The progress as the file's text, and back; Parse gives false with `error` for anything
    // that is not progress.
    static std::string Serialise(const Progress& progress);
    static bool Parse(const std::string& text, Progress& out, std::string& error);

private:
    std::filesystem::path path_;
};

} // namespace hs
