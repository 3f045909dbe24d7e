#pragma once
// A per-world service stepped at a fixed place of the frame (sequences, tweens, animators,
// navigation, sound, the camera brain, rendering) or inside each physics step. The world owns
// its systems and tells them when components die and objects go inactive, so a system never
// keeps working for something that is gone.
namespace hs {

class Component;
class SceneObject;
class World;
struct Time;

enum class FrameStage : int {
    Sequences = 100,
    Tweens = 200,
    Animation = 300,
    Navigation = 400,
    Sound = 500,
    CameraBrain = 600,
    Render = 900,
};

class WorldSystem {
public:
    explicit WorldSystem(World& world) : world_(world) {}
    virtual ~WorldSystem() = default;
    WorldSystem(const WorldSystem&) = delete;
    WorldSystem& operator=(const WorldSystem&) = delete;

    // Where in the frame FrameUpdate runs; systems without a frame step return a stage anyway.
    virtual FrameStage Stage() const = 0;
    virtual void FrameUpdate(const Time& time) {}
    // Inside each physics step, after every physics-step hook.
    virtual void PhysicsStep(float dt) {}
    virtual void ComponentDestroyed(Component& c) {}
    virtual void ObjectDeactivated(SceneObject& o) {}
    // The object was given another parent: what its components belong to may have changed.
    virtual void HierarchyChanged(SceneObject& o) {}

    World& GetWorld() const { return world_; }

private:
    World& world_;
};

} // namespace hs
