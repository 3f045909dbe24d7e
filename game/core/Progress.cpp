/*
 * Keeps the player's campaign progress in a small JSON file. Loading first clears leftovers of
 * interrupted saves, then parses the file; a missing file gives default progress, and an unusable
 * one is renamed aside with a warning. Saving writes a temporary next to the target, flushes it
 * and renames it over the old file, so a reader finds either the old version or the new one whole.
 */
#include "game/core/Progress.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace hs {
namespace fs = std::filesystem;

bool Progress::HasWon(const std::string& level) const { return std::find(won.begin(), won.end(), level) != won.end(); }

std::string ProgressFile::Serialise(const Progress& p) {
    // Written by hand: the document is two fields, and the level names need only JSON's
    // string escapes.
    auto quoted = [](const std::string& text) {
        std::string q = "\"";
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
    std::string text = "{\n  \"reached\": " + std::to_string(p.reached) + ",\n  \"won\": [";
    for (size_t i = 0; i < p.won.size(); ++i) text += (i ? ", " : "") + quoted(p.won[i]);
    return text + "]\n}\n";
}

// Fills a local Progress and moves it to `out` only at the end, so on failure `out` is untouched
// and `error` names the offending place, such as /won/2 for a third entry that is not a string.
bool ProgressFile::Parse(const std::string& text, Progress& out, std::string& error) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not JSON";
        return false;
    }
    if (!j.is_object()) {
        error = "/: expected an object";
        return false;
    }
    Progress p;
    auto reached = j.find("reached");
    // The range check is done in long long before narrowing, so the int read below cannot
    // overflow.
    if (reached == j.end() || !reached->is_number_integer() || reached->get<long long>() < 1 ||
        reached->get<long long>() > 1000000) {
        error = "/reached: expected a level number from 1";
        return false;
    }
    p.reached = reached->get<int>();
    // A missing list is accepted and means no wins; a present one must hold only strings.
    if (auto won = j.find("won"); won != j.end()) {
        if (!won->is_array()) {
            error = "/won: expected a list of level names";
            return false;
        }
        for (size_t i = 0; i < won->size(); ++i) {
            if (!(*won)[i].is_string()) {
                error = "/won/" + std::to_string(i) + ": expected a level name";
                return false;
            }
            p.won.push_back((*won)[i].get<std::string>());
        }
    }
    out = std::move(p);
    return true;
}

namespace {

// A save killed before its rename leaves its temporary behind; one whose process is gone is
// removed, one of a live process may still become the file.
void RemoveStaleTemporaries(const fs::path& path) {
    std::error_code ec;
    const std::string prefix = path.filename().string() + ".tmp.";
    for (const auto& e : fs::directory_iterator(path.parent_path(), ec)) {
        std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        // Signal 0 delivers nothing and only probes the process. ESRCH alone proves it is gone; a
        // permission error means it still runs. Text that is no number parses as 0, which must not
        // reach kill, where 0 means the whole process group.
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove(e.path(), ec);
    }
}

} // namespace

Progress ProgressFile::Load() const {
    RemoveStaleTemporaries(path_);
    std::error_code ec;
    if (!fs::exists(path_, ec)) return {};
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    Progress p;
    std::string error = in ? std::string() : "cannot be read";
    if (in && Parse(text.str(), p, error)) return p;
    fs::path bad = path_;
    bad += ".bad";
    // Moving the file aside keeps the next save from overwriting it. An earlier .bad file is
    // replaced.
    fs::rename(path_, bad, ec);
    Log::Warning(path_.string() + ": " + error + "; the damaged progress is kept as " + bad.filename().string() +
                 (ec ? " (it could not be moved: " + ec.message() + ")" : "") + " and the campaign starts from level 1");
    return {};
}

namespace {

bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        // One write may take only part of the data, so the loop advances by what was accepted and
        // retries when a signal interrupts it.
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
    tmp += ".tmp." + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = tmp.string() + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    bool ok = WriteAll(fd, Serialise(progress)) && ::fsync(fd) == 0;
    // Saved now because close may overwrite errno.
    int writeErrno = errno;
    // Close stands first so that the descriptor is released even after a failed write.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        error = tmp.string() + ": cannot be written: " + std::strerror(writeErrno);
        fs::remove(tmp, ec);
        return false;
    }
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        error = path_.string() + ": cannot be replaced: " + std::strerror(errno);
        fs::remove(tmp, ec);
        return false;
    }
    // The rename itself lives in the folder; flushing it makes the new version survive a crash.
    int dir = ::open(path_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Flushing the folder is best effort: the new file is already in place, so a failure here does
    // not fail the save.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace hs
