#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <stb/stb_image.h>

#include "app/Screenshot.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Display.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTarget.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIRect.h"
#include "support/OffscreenGL.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

constexpr int kW = 160, kH = 120;

struct Pixel {
    int r, g, b;
};

// One offscreen context and renderer for the whole program: making a context is slow.
class Offscreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::OpenOffscreen(kW, kH, window_, renderer_, error_);
    }
    static void TearDownTestSuite() { test::CloseOffscreen(window_, renderer_); }
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no offscreen GL context: " << error_;
        w.world().System<Display>().SetSize(kW, kH);
    }

    // Renders a frame and keeps the pixels; on a failed expectation the image is written next
    // to the test binary for a look.
    void Shoot(const char* name) {
        w.Step();
        RenderTarget target(kW, kH);
        renderer_->Render(w.world(), kW, kH, target.Framebuffer());
        pixels_ = target.ReadPixels();
        name_ = name;
    }
    // (x, y) with y up from the bottom, as the camera's viewport.
    Pixel At(float vx, float vy) const {
        int x = std::clamp(static_cast<int>(vx * kW), 0, kW - 1);
        int y = std::clamp(static_cast<int>((1 - vy) * kH), 0, kH - 1);
        const uint8_t* p = &pixels_[(static_cast<size_t>(y) * kW + x) * 4];
        return {p[0], p[1], p[2]};
    }
    void TearDown() override {
        if (HasFailure() && !pixels_.empty()) {
            std::string path = std::string(HS_TEST_BINARY_DIR) + "/" + name_ + ".actual.png";
            std::string err;
            RenderTarget::WritePng(path, pixels_, kW, kH, err);
            std::cerr << "actual image: " << path << "\n";
        }
    }

    Camera& AddCamera(Vec3 pos, Vec3 lookAt, Color bg) {
        auto& o = w.Create("Camera");
        o.SetTag("MainCamera");
        o.GetTransform().SetPosition(pos);
        o.GetTransform().LookAt(lookAt);
        auto& c = o.AddComponent<Camera>();
        c.backgroundColor = bg;
        return c;
    }
    MeshRenderer& AddMesh(MeshKind kind, Vec3 pos, Vec3 scale, Color color) {
        auto& o = w.Create("Mesh");
        o.GetTransform().SetPosition(pos);
        o.GetTransform().SetLocalScale(scale);
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = kind;
        auto m = std::make_shared<Material>();
        m->color = color;
        r.SetMaterial(MaterialRef(m));
        return r;
    }

    test::TestWorld w;
    std::vector<uint8_t> pixels_;
    std::string name_;
    static inline Window* window_ = nullptr;
    static inline GLRenderer* renderer_ = nullptr;
    static inline std::string error_;
};

TEST_F(Offscreen, LitBoxOverPlane_BoxColourAtItsProjectedCentre_BackgroundInTheCorner) {
    Camera& cam = AddCamera({0, 3, -6}, {0, 0.5f, 0}, Color{0.2f, 0.3f, 0.9f});
    AddMesh(MeshKind::Plane, {0, 0, 0}, {1, 1, 1}, Color{0.2f, 0.8f, 0.2f});
    AddMesh(MeshKind::Box, {0, 0.5f, 0}, {1, 1, 1}, Color{0.9f, 0.1f, 0.1f});
    auto& sun = w.Create("Sun");
    sun.GetTransform().SetEulerAngles({50, 30, 0});
    sun.AddComponent<Light>();
    Shoot("lit_box");

    Vec3 centre = cam.WorldToViewportPoint({0, 0.5f, 0});
    Pixel box = At(centre.x, centre.y);
    EXPECT_GT(box.r, 2 * box.g) << "box " << box.r << "," << box.g << "," << box.b;
    EXPECT_GT(box.r, 2 * box.b);
    Pixel sky = At(0.02f, 0.98f);
    EXPECT_NEAR(sky.r, 51, 6);
    EXPECT_NEAR(sky.g, 77, 6);
    EXPECT_NEAR(sky.b, 230, 6);
    Vec3 floor = cam.WorldToViewportPoint({2.5f, 0, -2.5f});
    Pixel plane = At(floor.x, floor.y);
    EXPECT_GT(plane.g, 2 * plane.r);
}

TEST_F(Offscreen, PropertyBlockColourOverridesTheSharedMaterialOnOneRendererOnly) {
    Camera& cam = AddCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
    MeshRenderer& left = AddMesh(MeshKind::Box, {-1, 0, 0}, {1, 1, 1}, Color{1, 1, 1});
    MeshRenderer& right = AddMesh(MeshKind::Box, {1, 0, 0}, {1, 1, 1}, Color{1, 1, 1});
    right.SetMaterial(left.material);
    Material& shared = *left.GetMaterial();
    shared.shader = ShaderKind::Unlit;
    MaterialPropertyBlock block;
    block.SetColor("color", Color{0, 0, 1});
    right.SetPropertyBlock(block);
    Shoot("property_block");

    Vec3 l = cam.WorldToViewportPoint({-1, 0, 0}), r = cam.WorldToViewportPoint({1, 0, 0});
    Pixel lp = At(l.x, l.y), rp = At(r.x, r.y);
    EXPECT_GT(lp.r, 240);
    EXPECT_GT(lp.g, 240);
    EXPECT_LT(rp.r, 10);
    EXPECT_GT(rp.b, 240);
}

TEST_F(Offscreen, UiImageAndSliderFill_CoverTheirRects) {
    AddCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
    auto& canvasObj = w.Create("Canvas");
    auto& canvas = canvasObj.AddComponent<Canvas>();
    canvas.referenceResolution = {kW, kH};

    auto& imgObj = w.Create("Image", &canvasObj);
    auto& imgRect = imgObj.AddComponent<UIRect>();
    imgRect.anchorMin = {0, 0.5f};
    imgRect.anchorMax = {0.5f, 1};
    imgRect.sizeDelta = {0, 0};
    imgObj.AddComponent<Image>().color = Color{1, 0, 0};

    // A slider along the bottom half whose fill follows the value.
    auto& sliderObj = w.Create("Slider", &canvasObj);
    auto& sliderRect = sliderObj.AddComponent<UIRect>();
    sliderRect.anchorMin = {0, 0};
    sliderRect.anchorMax = {1, 0.5f};
    sliderRect.sizeDelta = {0, 0};
    auto& fillObj = w.Create("Fill", &sliderObj);
    auto& fillRect = fillObj.AddComponent<UIRect>();
    fillRect.anchorMin = {0, 0};
    fillRect.anchorMax = {1, 1};
    fillRect.sizeDelta = {0, 0};
    fillObj.AddComponent<Image>().color = Color{0, 1, 0};
    auto& slider = sliderObj.AddComponent<Slider>();
    slider.fillRect = &fillRect;
    slider.SetValue(0.25f);
    Shoot("ui_slider");

    Pixel img = At(0.25f, 0.75f), right = At(0.75f, 0.75f);
    EXPECT_GT(img.r, 240);
    EXPECT_LT(right.r, 10);
    // The fill covers the first quarter of the bar and nothing beyond it.
    int filled = 0;
    for (int x = 0; x < kW; ++x) filled += At((x + 0.5f) / kW, 0.25f).g > 128;
    EXPECT_NEAR(filled, kW / 4, 2);
}

TEST(OffscreenRun, WritesThePngAtTheAskedFrame_AndReportsAnUnwritablePath) {
    test::TestWorld w;
    auto& o = w.Create("Camera");
    o.AddComponent<Camera>().backgroundColor = Color{1, 0, 0};
    std::string path = std::string(HS_TEST_BINARY_DIR) + "/offscreen_run.png";
    std::filesystem::remove(path);
    app::OffscreenRunOptions opt;
    opt.frames = 3;
    opt.screenshotFrame = 2;
    opt.width = 64;
    opt.height = 32;
    opt.screenshotPath = path;
    ASSERT_EQ(app::RunOffscreen(w.world(), opt), 0);
    EXPECT_EQ(w->GetTime().frameCount, 3u);
    int iw = 0, ih = 0, n = 0;
    uint8_t* px = stbi_load(path.c_str(), &iw, &ih, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(iw, 64);
    EXPECT_EQ(ih, 32);
    EXPECT_GT(px[0], 240);
    stbi_image_free(px);

    LogCapture log;
    opt.screenshotPath = "/nonexistent-dir/shot.png";
    EXPECT_EQ(app::RunOffscreen(w.world(), opt), 1);
    EXPECT_TRUE(log.Contains("/nonexistent-dir/shot.png"));
}

} // namespace
