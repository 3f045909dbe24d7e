#pragma once
// A general effect controller placed on visual effects. Six independent behaviours: playback
// control over a list of scene objects and particle emitters, destruction after a time, start
// of playback after a time, constant spinning, a uniform scale driven by a curve, and an
// opacity (sprite renderer, UI image) or light intensity driven by a curve. The scene owns the
// listed objects and emitters; the controller only switches them.
#include <vector>

#include "engine/anim/Curve.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/data/Reflect.h"

namespace hs {

class Image;
class Light;
class ParticleEmitter;
class SceneObject;
class SpriteRenderer;

class FXUtils : public Component {
public:
    bool enablePlaybackControl = false;  // kept for the data; playback control is always there
    std::vector<Ref<SceneObject>> gameObjects;
    std::vector<Ref<ParticleEmitter>> particleSystems;
    bool isPlaying = true;

    bool enableAutoDestroy = false;
    float autoDestroyTime = 0;
    float autoDestroyDelay = 0;

    bool enableAutoEnable = false;
    float autoEnableTime = 0;

    bool enableRotation = false;
    Vec3 rotationSpeed;  // degrees per second about the local axes

    bool enableScaleCurve = false;
    Curve scaleCurve;
    float scaleCurveDuration = 0;
    bool scaleCurveLoop = true;
    bool scaleCurveRandomStartPos = false;

    bool enableAlphaCurve = false;
    Curve alphaCurve;
    float alphaCurveDuration = 0;
    bool alphaCurveLoop = true;
    bool alphaCurveMutiplier = true;

    bool IsPlaying() const { return isPlaying; }
    // Switches the listed objects and the emitters' emission; a repeated value does nothing.
    void SetIsPlaying(bool value);
    void PlayOnce();
    // Stops playback and removes the effect's object autoDestroyDelay seconds later.
    void Destroy();

    void OnStart() override;
    void OnUpdate() override;

    // Run-time state, readable for tools and tests.
    float ScaleCurveTimer() const { return scaleCurveTimer; }
    float AlphaCurveTimer() const { return alphaCurveTimer; }
    Color CurColor() const { return curColor; }
    float AlphaCurveOriginValue() const { return alphaCurveOriginValue; }

private:
    HS_REFLECT_FRIEND(FXUtils);
    // One step of a curve's timer; clears `enabled` at the end of a pass that does not loop.
    static float AdvanceCurve(float& timer, float duration, bool loop, bool& enabled, float dt);
    float AlphaFor(float a) const { return alphaCurveMutiplier ? a * alphaCurveOriginValue : a; }

    float autoDestroyTimer = 0;
    float autoEnableTimer = 0;
    float scaleCurveTimer = 0;
    float alphaCurveTimer = 0;
    Color curColor{0, 0, 0, 0};
    float alphaCurveOriginValue = 0;
    Ref<SpriteRenderer> alphaCurve_SpriteRenderer;
    Ref<Light> alphaCurve_Light;
    Ref<Image> alphaCurve_Image;
};

} // namespace hs
