/*
 * Renders a running character offscreen and checks that its drawn legs swing while the scene's
 * transforms stay put. SetUp builds a camera at the character's side and two legs in plain blue
 * and green; Apart renders a frame and measures how far one leg is from the other on screen, with
 * a sign. The test steps the animation to two moments half a stride apart and compares those
 * signs. The GL context belongs to the whole suite, and the tests are skipped where none can be
 * made.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Display.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTarget.h"
#include "support/OffscreenGL.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

constexpr int kW = 160, kH = 160;
constexpr float kDt = 1.0f / 60.0f;

// A running character seen from its side: its drawn legs swing to and fro over a stride while
// their transforms stay where the scene put them.
class PosedCharacter : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::OpenOffscreen(kW, kH, window_, renderer_, error_);
    }
    static void TearDownTestSuite() { test::CloseOffscreen(window_, renderer_); }
    void SetUp() override {
        // The window is tested first because the renderer may be used only if the context was
        // opened. Skipping here leaves the scene unbuilt and the test body unrun.
        if (!window_ || !renderer_->Ready()) GTEST_SKIP() << "no offscreen GL context: " << error_;
        w.world().System<Display>().SetSize(kW, kH);
        auto& cam = w.Create("Camera");
        cam.SetTag("MainCamera");
        // Looking along +x puts the swing, which runs along z, across the screen. The hips differ
        // only in x, which is depth here, so legs that do not swing nearly coincide.
        cam.GetTransform().SetPosition({-6, 1, 0});
        cam.GetTransform().LookAt({0, 1, 0});
        auto& c = cam.AddComponent<Camera>();
        c.backgroundColor = Color::Black();
        camera = &c;

        auto& character = w.Create("Character");
        auto controller = std::make_shared<AnimatorController>();
        AnimatorLayer l;
        l.states = {{"Running", "Running", 0.6f, true, 1}};
        controller->layers = {l};
        character.AddComponent<Animator>().SetController(controller);
        left = &Leg(character, "LegL", -0.2f, Color{0, 0, 1});
        right = &Leg(character, "LegR", 0.2f, Color{0, 1, 0});
    }
    // A leg hangs from its hip: the object at the hip swings, the mesh below it goes along.
    SceneObject& Leg(SceneObject& character, const char* name, float x, Color c) {
        auto& hip = w.Create(name, &character);
        hip.GetTransform().SetLocalPosition({x, 0.9f, 0});
        auto& mesh = w.Create("Mesh", &hip);
        // A box 0.9 high centred 0.45 below the hip has its top at the hip and, with the hip at
        // 0.9, its foot at height 0.
        mesh.GetTransform().SetLocalPosition({0, -0.45f, 0});
        mesh.GetTransform().SetLocalScale({0.2f, 0.9f, 0.2f});
        auto& r = mesh.AddComponent<MeshRenderer>();
        r.mesh = MeshKind::Box;
        auto m = std::make_shared<Material>();
        m->color = c;
        // Without lighting the leg keeps its full channel value, which MeanX relies on for its
        // threshold of 128.
        m->shader = ShaderKind::Unlit;
        r.SetMaterial(MaterialRef(m));
        return hip;
    }
    // The mean screen x of the pixels whose `channel` is bright, in the lower half.
    float MeanX(const std::vector<uint8_t>& px, int channel) {
        double sum = 0;
        int n = 0;
        // Rows run from the top down. The camera looks level from height 1 and the hips sit at
        // 0.9, so the legs are below the middle row.
        for (int y = kH / 2; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (px[(static_cast<size_t>(y) * kW + x) * 4 + channel] > 128) {
                    sum += x;
                    ++n;
                }
        return n ? static_cast<float>(sum / n) : -1;
    }
    // The feet's screen x, blue leg minus green leg.
    float Apart(const char* name) {
        RenderTarget target(kW, kH);
        renderer_->Render(w.world(), kW, kH, target.Framebuffer());
        std::vector<uint8_t> px = target.ReadPixels();
        float apart = MeanX(px, 2) - MeanX(px, 1);
        // Two legs that are not drawn both give -1, so their distance is 0 and the image is saved
        // for that case as well.
        if (HasFailure() || !(std::abs(apart) > 0)) {
            std::string path = std::string(HS_TEST_BINARY_DIR) + "/" + name + ".actual.png";
            std::string err;
            if (RenderTarget::WritePng(path, px, kW, kH, err)) std::cerr << "actual image: " << path << "\n";
        }
        return apart;
    }

    test::TestWorld w;
    Camera* camera = nullptr;
    SceneObject* left = nullptr;
    SceneObject* right = nullptr;
    static inline Window* window_ = nullptr;
    static inline GLRenderer* renderer_ = nullptr;
    static inline std::string error_;
};

TEST_F(PosedCharacter, RunningLegsSwapSidesOverAStride_TheirTransformsUntouched) {
    Vec3 hip = left->GetTransform().Position();
    // 9 frames of 1/60 s are 0.15 s; the 18 after them bring the time to 0.45 s.
    w.Step(kDt, 9);  // a quarter of the 0.6 s stride
    float quarter = Apart("stride_quarter");
    w.Step(kDt, 18);  // three quarters
    float threeQuarters = Apart("stride_three_quarters");
    EXPECT_GT(std::abs(quarter), 8.0f) << "the legs do not swing";
    // The product is negative just when the two distances have opposite signs, so whichever leg
    // leads first does not matter.
    EXPECT_LT(quarter * threeQuarters, 0) << "the legs did not swap sides: " << quarter << ", " << threeQuarters;
    // Compared exactly: the pose may go into the drawing but must not be written back to the
    // transforms.
    EXPECT_EQ(left->GetTransform().Position(), hip);
    EXPECT_EQ(left->GetTransform().LocalRotation(), Quat::Identity());
}

} // namespace
