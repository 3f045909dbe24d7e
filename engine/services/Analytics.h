#pragma once
// Analytics stand-in, one per world: progression events are kept in memory (for tests) and
// appended as JSON lines to the world's analytics file (WorldSettings::analyticsPath), by
// default $XDG_STATE_HOME/hideseek/analytics.jsonl (or ~/.local/state/hideseek/analytics.jsonl).
// A file that cannot be written is reported once; events are still kept in memory.
#include <string>
#include <vector>

#include "engine/core/WorldSystem.h"

namespace hs {

enum class ProgressionStatus { Start, Complete, Fail };

class Analytics final : public WorldSystem {
public:
    explicit Analytics(World& world) : WorldSystem(world) {}
    static Analytics& Of(World& world);
    FrameStage Stage() const override { return FrameStage::Sequences; }

    struct Event {
        ProgressionStatus status;
        std::string progression;
    };

    void Initialize();
    bool IsInitialized() const { return initialized_; }
    void AddProgressionEvent(ProgressionStatus status, const std::string& progression);

    const std::vector<Event>& Events() const { return events_; }
    // Where the lines go: the world's setting, or the default when it names none.
    std::string OutputPath() const;

    static const char* StatusName(ProgressionStatus status);

private:
    void Append(const std::string& line);

    bool initialized_ = false;
    std::vector<Event> events_;
    bool reportedFailure_ = false;
};

} // namespace hs
