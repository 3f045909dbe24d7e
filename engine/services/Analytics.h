#pragma once
// Analytics stand-in: progression events are kept in memory (for tests) and appended as JSON
// lines to a file, by default $XDG_STATE_HOME/hideseek/analytics.jsonl (or
// ~/.local/state/hideseek/analytics.jsonl); the app may point it elsewhere. Process-wide, like
// the SDK it stands in for. A file that cannot be written is reported once; events are still
// kept in memory.
#include <string>
#include <vector>

namespace hs {

enum class ProgressionStatus { Start, Complete, Fail };

class Analytics {
public:
    Analytics() = delete;

    struct Event {
        ProgressionStatus status;
        std::string progression;
    };

    static void Initialize();
    static bool IsInitialized();
    static void AddProgressionEvent(ProgressionStatus status, const std::string& progression);

    static const std::vector<Event>& Events();
    // Where the lines go; empty restores the default.
    static void SetOutputPath(std::string path);
    static std::string OutputPath();
    // Forgets events, initialisation and the output setting.
    static void Reset();

    static const char* StatusName(ProgressionStatus status);
};

} // namespace hs
