/*
 * Sends each line to one process-wide sink, or to stderr when none is set. LogCapture takes over
 * that sink for its lifetime, so nested captures must end in reverse order of creation to hand
 * back the right one.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace hs {

namespace {
struct LogState {
    Log::Sink sink;
    bool verbose = false;
};
LogState& State() {
    static LogState s;
    return s;
}
const char* Prefix(LogLevel l) {
    switch (l) {
    case LogLevel::Verbose: return "";
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    }
    return "";
}
} // namespace

void Log::SetSink(Sink sink) { State().sink = std::move(sink); }
void Log::SetVerbose(bool verbose) { State().verbose = verbose; }
bool Log::IsVerbose() { return State().verbose; }

void Log::Write(LogLevel level, std::string_view line) {
    auto& s = State();
    if (s.sink) {
        // A sink gets each level passed to Write, without a prefix; the verbose check below
        // governs stderr only.
        s.sink(level, line);
        return;
    }
    if (level == LogLevel::Verbose && !s.verbose) return;
    // A string_view need not end in a null, so the length is passed explicitly.
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
}

LogCapture::LogCapture() : previous_(State().sink) {
    Log::SetSink([this](LogLevel, std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

bool LogCapture::Contains(std::string_view text) const {
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

} // namespace hs
