#pragma once
// Shared by the canvas tests: a main camera in the camera registry, a canvas root of 800 x 600
// canvas units, and the templates of this folder's data. The camera sits off the origin and
// looks down +Z from z = -10, so ViewPoint gives points of the z = 0 plane, where HUD floaters
// are placed.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIRect.h"
#include "game/camera/CameraManager.h"
#include "game/ui/UIGame.h"
#include "support/JsonWorld.h"

namespace hs::test {

inline const char* UiDataDir() { return HS_TEST_FIXTURE_DIR "/../game/ui/data"; }

struct UiFixture {
    static constexpr float kW = 800, kH = 600;

    JsonWorld w{UiDataDir()};
    Camera* cam = nullptr;
    CameraManager* cams = nullptr;
    SceneObject* canvas = nullptr;
    UIGame* game = nullptr;

    UiFixture() {
        SceneObject& c = w.Create("Main Camera");
        c.GetTransform().SetPosition(Vec3{3, 2, -10});
        cam = &c.AddComponent<Camera>();
        cams = &w.Create("Cameras").AddComponent<CameraManager>();
        cams->main = cam;
        canvas = &w.Create("Canvas");
        canvas->AddComponent<UIRect>().sizeDelta = Vec2{kW, kH};
        game = &canvas->AddComponent<UIGame>();
    }
    // The world point seen at viewport (x, y), on the z = 0 plane.
    Vec3 ViewPoint(float x, float y) const { return cam->ViewportToWorldPoint(Vec3{x, y, 10}); }
};

inline void ExpectVec2(Vec2 a, Vec2 b, float eps = 1e-2f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

} // namespace hs::test
