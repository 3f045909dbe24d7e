#pragma once
// Social SDK stand-in, one per world. Initialisation is asynchronous: the completion callback
// arrives on a later frame, after which IsInitialized is true (unless the stand-in was told to
// fail, which stands for a device without the service). The platform reports the window being
// hidden or shown with SetGameShown, which reaches the visibility callback once per change.
// The callbacks are kept for the life of the world, across scene loads: they must not capture
// anything a scene owns (capture the World, not a component).
#include <cstdint>
#include <functional>

#include "engine/core/WorldSystem.h"

namespace hs {

class Social final : public WorldSystem {
public:
    explicit Social(World& world) : WorldSystem(world) {}
    static Social& Of(World& world);
    FrameStage Stage() const override { return FrameStage::Sequences; }

    bool IsInitialized() const { return initialized_; }
    // A second call while one is pending or after success only replaces the callbacks.
    void Init(std::function<void()> initCallback, std::function<void(bool isGameShown)> visibilityCallback);
    void ActivateApp() { ++activations_; }
    int ActivationCount() const { return activations_; }

    // Driven by the platform.
    void SetGameShown(bool shown);
    bool GameShown() const { return shown_; }

    // For runs and tests that stand for a device where the service is missing.
    void SetInitialisationFails(bool fails) { fails_ = fails; }

    void FrameUpdate(const Time& time) override;

private:
    std::function<void()> initCallback_;
    std::function<void(bool)> visibilityCallback_;
    uint64_t requestFrame_ = 0;
    int activations_ = 0;
    bool pending_ = false;
    bool initialized_ = false;
    bool shown_ = true;
    bool fails_ = false;
};

} // namespace hs
