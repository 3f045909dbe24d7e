/*
 * Lends the world's audio system a capture for the length of a run and takes it back before the
 * capture is finished or destroyed. A set world_ marks that loan, so Finish without a successful
 * Start changes nothing and returns 0.
 */
#include "app/AudioOut.h"

#include "app/FileWriter.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace hs::app {

AudioOut::~AudioOut() {
    // Still set only when Finish was not called. The world must be alive here, so an AudioOut is
    // declared after its World.
    if (world_) world_->System<AudioSystem>().SetCapture(nullptr);
}

bool AudioOut::Start(World& world, const std::string& path, std::ostream& err) {
    if (path.empty()) return true;
    std::string error;
    // Through a link, as every file the game writes.
    if (!capture_.Open(ThroughLinks(path), AudioSystem::kFrequency, error)) {
        err << "hideseek: --audio-out " << path << ": " << error << "\n";
        return false;
    }
    path_ = path;
    world_ = &world;
    world.System<AudioSystem>().SetCapture(&capture_);
    return true;
}

int AudioOut::Finish(std::ostream& err) {
    if (!world_) return 0;
    world_->System<AudioSystem>().SetCapture(nullptr);
    world_ = nullptr;
    std::string error;
    if (!capture_.Finish(error)) {
        err << "hideseek: --audio-out " << path_ << ": " << error << "\n";
        return 1;
    }
    return 0;
}

} // namespace hs::app
