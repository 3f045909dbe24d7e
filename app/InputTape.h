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
#include <string>
#include <vector>

#include "app/FileWriter.h"
#include "engine/core/World.h"

namespace hs::app {

struct TapeFrame {
    float dt = 0;
    std::vector<KeyEvent> keys;
    std::vector<PointerEvent> pointers;
    std::optional<std::array<int, 4>> display;
};

struct Tape {
    std::optional<uint64_t> seed;
    std::string level;
    std::vector<TapeFrame> frames;
};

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
    bool Ok() const { return out_.Ok(); }
    // One line: "PATH: cannot be written (reason)".
    std::string Error() const { return path_ + ": " + out_.Error(); }
    void FrameBegun(World& world) override;
    // Puts the whole tape in place; false (and no file) when any write failed.
    bool Finish() { return out_.Commit(); }

private:
    std::string path_;
    FileWriter out_;
    std::optional<std::array<int, 4>> lastDisplay_;
};

class InputReplayer : public FrameTap {
public:
    explicit InputReplayer(Tape tape) : tape_(std::move(tape)) {}
    float BeforeFrame(World& world, float dt) override;
    bool Finished() const { return next_ >= tape_.frames.size(); }
    size_t FrameCount() const { return tape_.frames.size(); }
    const Tape& GetTape() const { return tape_; }

private:
    Tape tape_;
    size_t next_ = 0;
    // Held and applied every frame, so whatever else resizes the display between frames (a
    // screenshot's target) does not change how the rest of the tape plays.
    std::optional<std::array<int, 4>> display_;
};

} // namespace hs::app
