/*
 * Keeps progression events in memory and appends each one to a log file as a single line of JSON.
 * Recording an event stores it first, then builds the line and hands it to the append step, which
 * works out the path anew and opens and closes the file each time, so no file stays open between
 * events. Recording does not depend on initialisation, which only sets a flag and logs the path.
 */
#include "engine/services/Analytics.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace hs {

namespace {

// A JSON string literal of `text` (UTF-8 passes through).
std::string Quoted(const std::string& text) {
    std::string q = "\"";
    for (char c : text) {
        // Compared as unsigned because plain char may be signed: the bytes of a UTF-8 sequence
        // would then be negative and pass for control characters.
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            q += '\\';
            q += c;
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            q += buf;
        } else {
            q += c;
        }
    }
    return q + "\"";
}

// An empty result means neither variable gave a usable directory; Append then gives up before
// touching the disk.
std::string DefaultPath() {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    // The XDG rule: a relative value is to be ignored.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/hideseek/analytics.jsonl";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/state/hideseek/analytics.jsonl";
    return {};
}

} // namespace

Analytics& Analytics::Of(World& world) { return world.System<Analytics>(); }

void Analytics::Append(const std::string& line) {
    std::string path = OutputPath();
    auto fail = [&](const std::string& why) {
        // Only the warning is limited to once; later events still try the file again.
        if (reportedFailure_) return;
        reportedFailure_ = true;
        Log::Warning("analytics: ", path.empty() ? std::string("no state directory (HOME unset)") : path, ": ", why,
                     "; events are not written");
    };
    if (path.empty()) return fail("no output file");
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // The error code overload does not throw for a directory that cannot be made; the failed open
    // below reports it instead. A bare file name has no parent to create.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::ofstream out(path, std::ios::app);
    if (!out) return fail("cannot be opened for appending");
    out << line << '\n';
    if (!out) fail("cannot be written");
}

const char* Analytics::StatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start: return "start";
        case ProgressionStatus::Complete: return "complete";
        case ProgressionStatus::Fail: return "fail";
    }
    return "unknown";
}

void Analytics::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    Log::Verbose("analytics: initialised, writing to ", OutputPath());
}

void Analytics::AddProgressionEvent(ProgressionStatus status, const std::string& progression) {
    events_.push_back({status, progression});
    auto now = std::chrono::system_clock::now().time_since_epoch();
    // Written field by field: the line's shape is fixed and only the name needs escaping.
    Append(std::string("{\"event\":\"progression\",\"status\":\"") + StatusName(status) +
           "\",\"progression\":" + Quoted(progression) +
           ",\"time\":" + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count()) + "}");
    Log::Verbose("analytics: progression ", StatusName(status), " ", progression);
}

std::string Analytics::OutputPath() const {
    const std::string& path = GetWorld().Settings().analyticsPath;
    return path.empty() ? DefaultPath() : path;
}

} // namespace hs
