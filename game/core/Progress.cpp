/*
 * Turns a player's progress into JSON text and back, and keeps that text on disk. Loading clears
 * leftover temporaries, then reads and parses the file; damaged content is renamed aside and a
 * default progress is returned. Saving writes a temporary beside the file, flushes it, renames it
 * into place and flushes the folder, in that order. StartingLevel then matches a loaded progress
 * against the campaign's current list of levels, which may have changed since the save.
 */
#include "game/core/Progress.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

// g++ 12 at -O2 follows the diagnostics build's parent fix-up into the object branch of a json
// read as a string and reports a map header outside the string (-Warray-bounds); that branch
// never runs for a string. Silenced for the library's code here, as in the tape reader.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#include <nlohmann/json.hpp>
#pragma GCC diagnostic pop

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Process.h"
#include "engine/data/DataLimits.h"

namespace hs {
namespace fs = std::filesystem;

bool Progress::HasWon(const std::string& level) const { return std::find(won.begin(), won.end(), level) != won.end(); }

bool Progress::Owns(const std::string& lookName) const { return std::find(looks.begin(), looks.end(), lookName) != looks.end(); }

int Progress::StarsOf(const std::string& level) const {
    // Looked up with find, since operator[] would insert an entry. 0 means no stars are recorded,
    // and Parse accepts only 1 to 3.
    auto at = stars.find(level);
    return at == stars.end() ? 0 : at->second;
}

std::string ProgressFile::Serialise(const Progress& p) {
    // Written by hand: the document is two fields, and the level names need only JSON's
    // string escapes.
    auto quoted = [](const std::string& text) {
        std::string q = "\"";
        // Unsigned, so that the bytes of UTF-8 letters (0x80 and up) compare above 0x20 and are
        // copied as they are; as negative chars they would be taken for control characters.
        for (unsigned char c : text) {
            if (c == '"' || c == '\\') q += '\\', q += static_cast<char>(c);
            else if (c < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                q += esc;
            } else q += static_cast<char>(c);
        }
        return q + "\"";
    };
    // "reached" and "next" end with a comma because "won" is written every time, even as an empty
    // list. The optional fields after it each bring their own leading comma, so any mix of them
    // stays valid JSON.
    std::string text = "{\n  \"reached\": " + std::to_string(p.reached) + ",\n";
    if (!p.next.empty()) text += "  \"next\": " + quoted(p.next) + ",\n";
    text += "  \"won\": [";
    for (size_t i = 0; i < p.won.size(); ++i) text += (i ? ", " : "") + quoted(p.won[i]);
    text += "]";
    if (p.coins != 0) text += ",\n  \"coins\": " + std::to_string(p.coins);
    if (!p.stars.empty()) {
        text += ",\n  \"stars\": {";
        bool first = true;
        for (const auto& [level, n] : p.stars) text += (first ? "" : ", ") + quoted(level) + ": " + std::to_string(n), first = false;
        text += "}";
    }
    if (!p.looks.empty()) {
        text += ",\n  \"looks\": [";
        for (size_t i = 0; i < p.looks.size(); ++i) text += (i ? ", " : "") + quoted(p.looks[i]);
        text += "]";
    }
    if (!p.look.empty()) text += ",\n  \"look\": " + quoted(p.look);
    return text + "\n}\n";
}

bool ProgressFile::Parse(const std::string& text, Progress& out, std::string& error) {
    // The false turns exceptions off: malformed text comes back as a discarded value, tested next.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not JSON";
        return false;
    }
    if (!j.is_object()) {
        error = "/: expected an object";
        return false;
    }
    // Filled apart from `out`, which is assigned only once every field has passed; a failed parse
    // leaves the caller's progress untouched.
    Progress p;
    auto reached = j.find("reached");
    // The range is checked as long long before the narrowing to int below. 3.0 is refused too,
    // being a floating-point number in JSON terms here.
    if (reached == j.end() || !reached->is_number_integer() || reached->get<long long>() < 1 ||
        reached->get<long long>() > 1000000) {
        error = "/reached: expected a level number from 1";
        return false;
    }
    p.reached = reached->get<int>();
    auto levelName = [](const nlohmann::json& v) {
        // The type is tested first because get_ref throws on a value that is not a string.
        if (!v.is_string()) return false;
        const std::string& name = v.get_ref<const std::string&>();
        // A scene's name: no control character (a NUL would cut it where the file is opened).
        return !name.empty() && name.size() <= 4096 &&
               std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    };
    if (auto next = j.find("next"); next != j.end()) {
        if (!levelName(*next)) {
            error = "/next: expected a level name";
            return false;
        }
        p.next = next->get<std::string>();
    }
    // A list of names (levels, looks), each read as a scene's name is.
    auto names = [&](const char* key, const char* what, std::vector<std::string>& into) {
        auto list = j.find(key);
        // A missing list is valid and leaves the vector empty; only a list of the wrong shape is
        // an error.
        if (list == j.end()) return true;
        if (!list->is_array()) {
            error = std::string("/") + key + ": expected a list of " + what + " names";
            return false;
        }
        for (size_t i = 0; i < list->size(); ++i) {
            if (!levelName((*list)[i])) {
                // The error gives the entry's place counted from 0: a bad second win reads
                // "/won/1: expected a level name".
                error = std::string("/") + key + "/" + std::to_string(i) + ": expected a " + what + " name";
                return false;
            }
            into.push_back((*list)[i].get<std::string>());
        }
        return true;
    };
    if (!names("won", "level", p.won)) return false;
    // The rewards came later: a file without them holds none.
    if (auto coins = j.find("coins"); coins != j.end()) {
        if (!coins->is_number_integer() || coins->get<long long>() < 0 || coins->get<long long>() > kMaxCoins) {
            error = "/coins: expected a number of coins from 0 to " + std::to_string(kMaxCoins);
            return false;
        }
        p.coins = coins->get<int>();
    }
    if (auto stars = j.find("stars"); stars != j.end()) {
        if (!stars->is_object()) {
            error = "/stars: expected an object of level names and their stars";
            return false;
        }
        for (const auto& [level, n] : stars->items()) {
            // The key is wrapped as a JSON value so that it passes the same name check as the list
            // entries.
            if (!levelName(nlohmann::json(level)) || !n.is_number_integer() || n.get<long long>() < 1 || n.get<long long>() > 3) {
                error = "/stars/" + EchoText(level) + ": expected a level name and 1 to 3 stars";
                return false;
            }
            p.stars[level] = n.get<int>();
        }
    }
    if (!names("looks", "look", p.looks)) return false;
    if (auto look = j.find("look"); look != j.end()) {
        if (!levelName(*look)) {
            error = "/look: expected a look name";
            return false;
        }
        p.look = look->get<std::string>();
    }
    out = std::move(p);
    return true;
}

size_t StartingLevel(const Progress& p, const std::vector<std::string>& levels, std::string* note) {
    if (levels.empty()) return 0;
    if (!p.next.empty())
        if (auto at = std::find(levels.begin(), levels.end(), p.next); at != levels.end()) return static_cast<size_t>(at - levels.begin());
    // The number is followed only when no name was saved: once `next` names a level the campaign
    // lacks, the same number may stand for a different level. It counts from 1, so reached 3 in a
    // campaign of five gives index 2.
    if (p.next.empty() && p.reached >= 1 && static_cast<size_t>(p.reached) <= levels.size()) return static_cast<size_t>(p.reached - 1);
    // With levels A, B, C, only A won and `next` naming a level that is gone, this finds B: index
    // 1, shown as level 2 in the note. When all are won the result is index 0.
    auto open = std::find_if(levels.begin(), levels.end(), [&](const std::string& l) { return !p.HasWon(l); });
    size_t at = open == levels.end() ? 0 : static_cast<size_t>(open - levels.begin());
    if (note)
        *note = "the progress points at " +
                (p.next.empty() ? "level " + std::to_string(p.reached) : "level '" + EchoText(p.next) + "'") + ", which the campaign of " +
                std::to_string(levels.size()) + " levels no longer has; it starts at level " + std::to_string(at + 1) +
                " (" + levels[at] + "), the first not won, and every win is kept";
    return at;
}

namespace {

// A save killed before its rename leaves "<name>.tmp.<pid>" behind.
void RemoveStaleTemporaries(const fs::path& path) {
    const std::string prefix = path.filename().string() + ".tmp.";
    RemoveOrphanedTemporaries(path.parent_path(), [&](const std::string& name) -> long {
        // Accepts the prefix followed by one to nine digits and nothing else, so stol cannot
        // overflow even a 32-bit long. Any other name gives 0, which marks it as no temporary of
        // this file.
        if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size() || name.size() > prefix.size() + 9 ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
            return 0;
        return std::stol(name.substr(prefix.size()));
    });
}

// "<name>.bad", else the first of "<name>.bad.2", "<name>.bad.3"... that is free.
fs::path FreeBadName(const fs::path& path) {
    std::error_code ec;
    for (int n = 1;; ++n) {
        fs::path bad = path;
        bad += n == 1 ? std::string(".bad") : ".bad." + std::to_string(n);
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // a taken name.
        if (!fs::exists(fs::symlink_status(bad, ec))) return bad;
    }
}

} // namespace

Progress ProgressFile::Load() const {
    RemoveStaleTemporaries(path_);
    std::string text, error;
    FileRead read = ReadBoundedFile(path_.string(), kMaxBytes, "a progress file", text, error);
    if (read == FileRead::Missing) return {};
    Progress p;
    // `error` comes from the reader or from Parse, whichever refused the file, and ends up in the
    // warning below.
    if (read == FileRead::Read && Parse(text, p, error)) return p;
    std::error_code ec;
    fs::path bad = FreeBadName(path_);
    // With `ec` a failed move is not thrown but added to the warning, and the game still starts.
    fs::rename(path_, bad, ec);
    Log::Warning(path_.string() + ": " + error + "; the damaged progress is kept as " + bad.filename().string() +
                 (ec ? " (it could not be moved: " + ec.message() + ")" : "") + " and the campaign starts from level 1");
    return {};
}

namespace {

// Writes the whole text, since one write may take only part of it: if 60 of 100 bytes go out, the
// next round starts 60 further with 40 left. A call interrupted by a signal is repeated.
bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool ProgressFile::Save(const Progress& progress, std::string& error) const {
    std::error_code ec;
    fs::create_directories(path_.parent_path(), ec);
    if (ec) {
        error = path_.parent_path().string() + ": cannot be created: " + ec.message();
        return false;
    }
    // One temporary per process, so two games saving at once never write into one file.
    fs::path tmp = path_;
    // The same "<name>.tmp.<pid>" form that RemoveStaleTemporaries recognises; the two must change
    // together.
    tmp += ".tmp." + std::to_string(CurrentProcessId());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = tmp.string() + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on a file whose contents were not yet stored.
    bool ok = WriteAll(fd, Serialise(progress)) && ::fsync(fd) == 0;
    // Taken before close, which may set errno itself.
    int writeErrno = errno;
    // close stands first in the expression so that the descriptor is released even when the write
    // failed.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        error = tmp.string() + ": cannot be written: " + std::strerror(writeErrno);
        fs::remove(tmp, ec);
        return false;
    }
    // The temporary lies in the same folder, hence on the same file system, where rename replaces
    // the old file in one step.
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        error = path_.string() + ": cannot be replaced: " + std::strerror(errno);
        fs::remove(tmp, ec);
        return false;
    }
    // The rename itself lives in the folder; flushing it makes the new version survive a crash.
    int dir = ::open(path_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new version is already in place here, so a folder that cannot be opened does not fail
    // the save.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace hs
