#pragma once
// Records the input and frame times a run applied, and plays them back, so a run can be
// repeated exactly: the replay hands the world the recorded dt and input of every frame and
// ignores live input. The file is JSON lines: a header, then one line per frame.
//   {"format":"hideseek-input","version":1,"seed":7,"level":"Level1"}
//   {"dt":0.016667,"keys":[["Space",true]],"pointers":[["down",270.0,480.0,0]]}
// A frame whose display size differs from the previous frame's also holds
//   "display":[pixelWidth, pixelHeight, windowWidth, windowHeight]
// since pointer positions and the UI layout only mean something against that size.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/FileWriter.h"
#include "engine/core/World.h"

namespace hs::app {

// One frame of a tape, as a view into the tape that holds it.
struct TapeFrame {
    float dt = 0;
    std::span<const KeyEvent> keys;
    std::span<const PointerEvent> pointers;
    std::optional<std::array<int, 4>> display;
};

// A tape's frames are kept in a few flat arrays (a frame is its dt and where its events end),
// so a tape in memory is smaller than its file: a replay of the longest tape costs tens of
// megabytes, not several times the file.
class Tape {
public:
    std::optional<uint64_t> seed;
    std::string level;

    size_t FrameCount() const { return dt_.size(); }
    TapeFrame Frame(size_t i) const;
    void AddFrame(float dt, const std::vector<KeyEvent>& keys, const std::vector<PointerEvent>& pointers,
                  const std::optional<std::array<int, 4>>& display);
    // Gives back what the arrays grew by beyond their contents.
    void Trim();

private:
    std::vector<float> dt_;
    std::vector<uint32_t> keysEnd_, pointersEnd_;
    std::vector<KeyEvent> keys_;
    std::vector<PointerEvent> pointers_;
    std::vector<std::pair<uint32_t, std::array<int, 4>>> displays_;  // by frame, in order
};

// The largest tape read or written: more than ten hours of play at sixty frames a second. A
// recording that would grow past it stops as a full disk would stop it.
inline constexpr size_t kMaxTapeBytes = 64u << 20;

// Reads a tape; on failure returns nothing and sets `error` to one line naming the file, the
// line and the field.
std::optional<Tape> ReadTape(const std::string& path, std::string& error);

// The tape appears at its path only when Finish() has written it whole; a run that fails to
// write it (a full disk) leaves no partial tape behind.
class InputRecorder : public FrameTap {
public:
    // Starts the file and writes the header; Ok() tells whether that worked.
    InputRecorder(const std::string& path, std::optional<uint64_t> seed, const std::string& level);
    // False from the first failed write on; nothing more is recorded then.
    bool Ok() const { return out_.Ok() && overflow_.empty(); }
    // One line: "PATH: cannot be written (reason)".
    std::string Error() const { return path_ + ": " + (overflow_.empty() ? out_.Error() : overflow_); }
    void FrameBegun(World& world) override;
    // Puts the whole tape in place; false (and no file) when any write failed.
    bool Finish() { return Ok() && out_.Commit(); }

private:
    std::string path_;
    FileWriter out_;
    std::optional<std::array<int, 4>> lastDisplay_;
    void WriteLine(const std::string& line);

    size_t written_ = 0;
    std::string overflow_;
};

class InputReplayer : public FrameTap {
public:
    explicit InputReplayer(Tape tape) : tape_(std::move(tape)) {}
    float BeforeFrame(World& world, float dt) override;
    bool Finished() const { return next_ >= tape_.FrameCount(); }
    size_t FrameCount() const { return tape_.FrameCount(); }
    const Tape& GetTape() const { return tape_; }

private:
    Tape tape_;
    size_t next_ = 0;
    // Held and applied every frame, so whatever else resizes the display between frames (a
    // screenshot's target) does not change how the rest of the tape plays.
    std::optional<std::array<int, 4>> display_;
};

} // namespace hs::app
