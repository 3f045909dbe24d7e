#pragma once
// A perspective camera on its scene object's transform, looking down its forward (+Z). It
// maps between world space and the viewport ((0,0) bottom left, (1,1) top right of the
// view) and screen pixels of the Display it draws into. The main camera is the enabled one
// tagged "MainCamera", else the first enabled camera.
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Mat4.h"
#include "engine/core/Vector.h"

namespace hs {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClear { Color, Depth, Nothing };

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Color backgroundColor = Color{0.55f, 0.75f, 0.95f, 1};
    CameraClear clearFlags = CameraClear::Color;
    // Cameras draw in increasing depth; the main camera is drawn first unless told otherwise.
    int depth = 0;

    // The aspect of the Display this camera's world draws into.
    float Aspect() const;
    int PixelWidth() const;
    int PixelHeight() const;

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    Mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    // x, y in the viewport; z is the distance in front of the camera along its forward
    // (negative behind it). Points behind the camera come out mirrored, as the projection
    // gives them.
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // z is the distance in front of the camera.
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Ray ViewportPointToRay(Vec2 viewport) const;
    Ray ScreenPointToRay(Vec2 screen) const;

    static Camera* Main(const World& world);

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace hs
