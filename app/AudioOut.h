#pragma once
// The --audio-out file of a run: the world's mix captured from the first frame to the last and
// moved into place when the run ends. Problems are one line on `err`, and exit status 1.
#include <ostream>
#include <string>

#include "engine/audio/MixCapture.h"

namespace hs {
class World;
}

namespace hs::app {

class AudioOut {
public:
    ~AudioOut();
    // Does nothing for an empty path. False once the problem is said.
    bool Start(World& world, const std::string& path, std::ostream& err);
    // The run's exit status from here: 0, or 1 when the file could not be written.
    int Finish(std::ostream& err);

private:
    World* world_ = nullptr;
    std::string path_;
    MixCapture capture_;
};

} // namespace hs::app
