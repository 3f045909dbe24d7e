#pragma once
// Log lines. Everything the engine reports goes through here so that tests can capture it and
// the executable can decide what reaches the terminal.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace hs {

enum class LogLevel { Verbose, Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    // Replaces the sink; an empty sink restores the default (stderr, Info and up).
    static void SetSink(Sink sink);
    static void SetVerbose(bool verbose);
    static bool IsVerbose();
    static void Write(LogLevel level, std::string_view line);

    template <class... A> static void Verbose(const A&... a) { if (IsVerbose()) Write(LogLevel::Verbose, Concat(a...)); }
    template <class... A> static void Info(const A&... a) { Write(LogLevel::Info, Concat(a...)); }
    template <class... A> static void Warning(const A&... a) { Write(LogLevel::Warning, Concat(a...)); }
    template <class... A> static void Error(const A&... a) { Write(LogLevel::Error, Concat(a...)); }

    template <class... A> static std::string Concat(const A&... a) {
        std::ostringstream s;
        (s << ... << a);
        return s.str();
    }
};

// Captures every line written while it lives; restores the previous sink afterwards.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& Lines() const { return lines_; }
    bool Contains(std::string_view text) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    Log::Sink previous_;
};

} // namespace hs
