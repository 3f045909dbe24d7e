#pragma once
// Sits on the main camera's scene object and moves that camera to the shot of the best live
// virtual camera, blending from the previous shot over `blendTime`, and adds the shakes of
// impulse sources. With no live virtual camera it leaves the camera's pose to other code and
// only adds (and takes back) the shake. The shot's field of view is vertical; the optional
// limits on the horizontal view keep one shot sensible from a tall phone to a wide window.
#include "engine/core/Component.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"
#include "engine/vcam/VirtualCamera.h"

namespace hs {

class CameraBrain : public Component {
public:
    float blendTime = 1.0f;  // seconds of scaled time; 0 cuts
    // Degrees across the view; 0 leaves that side unlimited. A narrow screen widens the vertical
    // view up to the minimum, a wide one narrows it down to the maximum.
    float minHorizontalFieldOfView = 0;
    float maxHorizontalFieldOfView = 0;
    // The vertical view that gives `fov` within the horizontal limits at `aspect`.
    float FitFieldOfView(float fov, float aspect) const;

    VirtualCamera* LiveCamera() const { return live_.Get(); }
    // Only towards a live shot: with none the pose belongs to other code.
    bool IsBlending() const { return live_ && blendElapsed_ < BlendTimeInto(*live_) && blendFromSet_; }
    // The shot's own blend time, or the brain's when the shot has none.
    float BlendTimeInto(const VirtualCamera& shot) const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    // One step of the brain: called by the camera system at its place in the frame.
    void Step(float dt, float time);

private:
    Ref<VirtualCamera> live_;
    Vec3 blendFromPos_;
    Quat blendFromRot_;
    float blendFromFov_ = 60;
    float blendElapsed_ = 0;
    bool blendFromSet_ = false;
    Vec3 appliedShake_;
};

} // namespace hs
