/*
 * OnStart samples the enabled curves once and captures the components they drive; OnUpdate then
 * adds the frame's deltaTime to the running timers and writes the results out. The enable flags
 * double as run state: auto-destroy and auto-enable clear theirs after firing, and a curve that
 * does not loop clears its own at the end of its pass. SetIsPlaying is the common switch that both
 * the auto-enable timer and Destroy go through.
 */
#include "game/fx/FXUtils.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"

namespace hs {

void FXUtils::SetIsPlaying(bool value) {
    // The stored flag decides, not the real state of the objects: while isPlaying is true,
    // SetIsPlaying(true) touches nothing. An effect meant to be started by the auto-enable timer
    // therefore needs isPlaying false beforehand.
    if (value == isPlaying) return;
    isPlaying = value;
    for (auto& o : gameObjects)
        if (o) o->SetActive(value);
    // Switching emission leaves the particles already out to live their lifetime.
    for (auto& p : particleSystems)
        if (p) p->emissionEnabled = value;
}

void FXUtils::PlayOnce() {
    for (auto& p : particleSystems)
        if (p) p->Play();
}

void FXUtils::Destroy() {
    // Emission stops now while the object lives on for autoDestroyDelay seconds, which leaves
    // particles already out time to finish. If playback was already off this does nothing, but the
    // removal is still requested.
    SetIsPlaying(false);
    GetWorld().Destroy(Owner(), autoDestroyDelay);
}

// Returns how far the pass has come as a fraction of its duration. With duration 2, timer 1.9 and
// dt 0.2, t is 2.1: a looping curve stores 0 and returns 0, a single pass stores 2 and returns 1.
float FXUtils::AdvanceCurve(float& timer, float duration, bool loop, bool& enabled, float dt) {
    float t = timer + dt;
    if (t >= duration) {
        // The excess is dropped: a looping pass restarts exactly at 0.
        if (loop) t = 0;
        else {
            t = duration;
            // This is the caller's own enable flag, taken by reference. The caller has already
            // tested it, so the end value is still applied this frame and the curve is skipped
            // from the next.
            enabled = false;
        }
    }
    timer = t;
    // A duration of 0 would divide to NaN: hold the pass's start while looping, its end when done.
    if (duration <= 0) return enabled ? 0.0f : 1.0f;
    return t / duration;
}

void FXUtils::OnStart() {
    if (enableScaleCurve) {
        // The offset stays in the timer, so OnUpdate carries on from it in seconds.
        if (scaleCurveRandomStartPos) scaleCurveTimer = GetWorld().GetRandom().Value();
        // The timer itself, not a fraction of the duration: the first frame's value only.
        float s = scaleCurve.Evaluate(scaleCurveTimer);
        GetTransform().SetLocalScale(Vec3{s, s, s});
    }
    if (enableAlphaCurve) {
        alphaCurve_SpriteRenderer = GetComponent<SpriteRenderer>();
        alphaCurve_Image = GetComponent<Image>();
        alphaCurve_Light = GetComponent<Light>();
        float a = alphaCurve.Evaluate(0);
        // Each target is scaled by its own start here, but the origin kept is the last one
        // read, and every later frame uses that one for all targets.
        if (SpriteRenderer* sr = alphaCurve_SpriteRenderer.Get()) {
            // Read before the alpha is overwritten, because AlphaFor multiplies by it: an origin
            // of 0.5 and a curve value of 0.4 give 0.2 with the multiplier on and 0.4 with it off.
            alphaCurveOriginValue = sr->color.a;
            sr->color.a = AlphaFor(a);
            curColor = sr->color;
        }
        if (Image* img = alphaCurve_Image.Get()) {
            alphaCurveOriginValue = img->color.a;
            img->color.a = AlphaFor(a);
            curColor = img->color;
        }
        if (Light* l = alphaCurve_Light.Get()) {
            alphaCurveOriginValue = l->intensity;
            l->intensity = AlphaFor(a);
        }
    }
}

void FXUtils::OnUpdate() {
    const float dt = GetTime().deltaTime;
    // A time of 0 switches the countdown off even when the flag is set.
    if (enableAutoDestroy && autoDestroyTime > 0) {
        autoDestroyTimer += dt;
        if (autoDestroyTimer >= autoDestroyTime) {
            Destroy();
            // Keeps the frames within autoDestroyDelay from requesting the removal again.
            enableAutoDestroy = false;
        }
    }
    if (enableAutoEnable && autoEnableTime > 0) {
        autoEnableTimer += dt;
        if (autoEnableTimer >= autoEnableTime) {
            SetIsPlaying(true);
            enableAutoEnable = false;
        }
    }
    if (enableRotation) GetTransform().Rotate(rotationSpeed * dt);
    if (enableScaleCurve) {
        float s = scaleCurve.Evaluate(AdvanceCurve(scaleCurveTimer, scaleCurveDuration, scaleCurveLoop, enableScaleCurve, dt));
        GetTransform().SetLocalScale(Vec3{s, s, s});
    }
    if (enableAlphaCurve) {
        float a = alphaCurve.Evaluate(AdvanceCurve(alphaCurveTimer, alphaCurveDuration, alphaCurveLoop, enableAlphaCurve, dt));
        if (SpriteRenderer* sr = alphaCurve_SpriteRenderer.Get()) {
            sr->color.a = AlphaFor(a);
            curColor = sr->color;
        }
        if (Image* img = alphaCurve_Image.Get()) {
            img->color.a = AlphaFor(a);
            curColor = img->color;
        }
        // A light has no part in curColor, which keeps its initial zeros when a light is the only
        // target.
        if (Light* l = alphaCurve_Light.Get()) l->intensity = AlphaFor(a);
    }
}

HS_COMPONENT(FXUtils) {
    type.Field("enablePlaybackControl", &FXUtils::enablePlaybackControl);
    type.Field("gameObjects", &FXUtils::gameObjects);
    type.Field("particleSystems", &FXUtils::particleSystems);
    type.Field("isPlaying", &FXUtils::isPlaying);
    type.Field("enableAutoDestroy", &FXUtils::enableAutoDestroy);
    type.Field("autoDestroyTime", &FXUtils::autoDestroyTime);
    type.Field("autoDestroyDelay", &FXUtils::autoDestroyDelay);
    type.Field("enableAutoEnable", &FXUtils::enableAutoEnable);
    type.Field("autoEnableTime", &FXUtils::autoEnableTime);
    type.Field("enableRotation", &FXUtils::enableRotation);
    type.Field("rotationSpeed", &FXUtils::rotationSpeed);
    type.Field("enableScaleCurve", &FXUtils::enableScaleCurve);
    type.Field("scaleCurve", &FXUtils::scaleCurve);
    type.Field("scaleCurveDuration", &FXUtils::scaleCurveDuration);
    type.Field("scaleCurveLoop", &FXUtils::scaleCurveLoop);
    type.Field("scaleCurveRandomStartPos", &FXUtils::scaleCurveRandomStartPos);
    type.Field("enableAlphaCurve", &FXUtils::enableAlphaCurve);
    type.Field("alphaCurve", &FXUtils::alphaCurve);
    type.Field("alphaCurveDuration", &FXUtils::alphaCurveDuration);
    type.Field("alphaCurveLoop", &FXUtils::alphaCurveLoop);
    type.Field("alphaCurveMutiplier", &FXUtils::alphaCurveMutiplier);
    type.Method("PlayOnce", &FXUtils::PlayOnce);
    type.Method("Destroy", &FXUtils::Destroy);
    type.Method("SetIsPlaying", &FXUtils::SetIsPlaying);
}

} // namespace hs
