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
#include <fstream>
#include <optional>
#include <string>
#include <vector>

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

class InputRecorder : public FrameTap {
public:
    // Opens (truncates) the file and writes the header; Ok() tells whether that worked.
    InputRecorder(const std::string& path, std::optional<uint64_t> seed, const std::string& level);
    bool Ok() const { return ok_; }
    const std::string& Error() const { return error_; }
    void FrameBegun(World& world) override;

private:
    std::ofstream out_;
    bool ok_ = false;
    std::string error_;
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
