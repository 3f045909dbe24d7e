/*
 * Renders small scenes into a 160 x 120 offscreen target and judges them by the colour of chosen
 * pixels and by the renderer's own counts. A test fills the world through the fixture's helpers,
 * calls Shoot to step, render and read back a frame, and then samples it with At, often at points
 * the camera has projected to viewport coordinates. Every Shoot replaces the pixels before it, so
 * a shot has to be checked before the next is taken. The context and renderer are shared, while
 * each test gets a new world. The last test goes through the app's offscreen runner and checks the
 * PNG it writes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include <stb/stb_image.h>

#include "app/Screenshot.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Display.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/PostVolume.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"
#include "support/OffscreenGL.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

constexpr int kW = 160, kH = 120;

struct Pixel {
    // Held as int and not as bytes, so that a failure message prints numbers instead of
    // characters.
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
        // The world's screen size has to equal the target's, so that projected viewport points
        // fall on the right pixels.
        w.world().System<Display>().SetSize(kW, kH);
    }

    // Renders a frame and keeps the pixels; on a failed expectation the image is written next
    // to the test binary for a look.
    void Shoot(const char* name) {
        // The frame is stepped before it is rendered, so changes a test made since the last shot
        // are taken up by the components first.
        w.Step();
        RenderTarget target(kW, kH);
        renderer_->Render(w.world(), kW, kH, target.Framebuffer());
        pixels_ = target.ReadPixels();
        name_ = name;
    }
    // (x, y) with y up from the bottom, as the camera's viewport.
    Pixel At(float vx, float vy) const {
        // Viewport 1 would give column 160, one past the end, so it is clamped to 159.
        int x = std::clamp(static_cast<int>(vx * kW), 0, kW - 1);
        // Row 0 is the top of the image while viewport y grows upward, hence the 1 - vy.
        int y = std::clamp(static_cast<int>((1 - vy) * kH), 0, kH - 1);
        // Four bytes per pixel; alpha is left out. Needs a Shoot beforehand, since the buffer
        // starts empty.
        const uint8_t* p = &pixels_[(static_cast<size_t>(y) * kW + x) * 4];
        return {p[0], p[1], p[2]};
    }
    void TearDown() override {
        // Only the last shot is still held here, so in a test with several shots that is the one
        // written. An empty buffer means the test ended before its first shot.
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
    // A cyan label of size 30 on a canvas of the reference size, filling its anchors' box.
    TextLabel& AddCanvasText(const char* text, Vec2 anchorMin, Vec2 anchorMax) {
        auto& canvasObj = w.Create("Canvas");
        // With the reference size equal to the target's, one canvas unit is one pixel.
        canvasObj.AddComponent<Canvas>().referenceResolution = {kW, kH};
        auto& textObj = w.Create("Text", &canvasObj);
        auto& rect = textObj.AddComponent<UIRect>();
        rect.anchorMin = anchorMin;
        rect.anchorMax = anchorMax;
        rect.sizeDelta = {0, 0};
        auto& ui = textObj.AddComponent<TextLabel>();
        ui.text = text;
        ui.fontSize = 30;
        ui.color = Color{0, 1, 1};
        return ui;
    }
    MeshRenderer& AddMesh(MeshKind kind, Vec3 pos, Vec3 scale, Color color) {
        auto& o = w.Create("Mesh");
        o.GetTransform().SetPosition(pos);
        o.GetTransform().SetLocalScale(scale);
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = kind;
        // Each mesh gets a material of its own, so switching one to unlit leaves the others as
        // they were.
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
    // How bright the box is depends on the sun's angle, so the test compares channels: red is 0.9
    // against 0.1 for the others and must stay well ahead once lit.
    EXPECT_GT(box.r, 2 * box.g) << "box " << box.r << "," << box.g << "," << box.b;
    EXPECT_GT(box.r, 2 * box.b);
    Pixel sky = At(0.02f, 0.98f);
    // The background is not lit, so its values are exact: 0.2, 0.3 and 0.9 times 255 are 51, about
    // 77 and about 230.
    EXPECT_NEAR(sky.r, 51, 6);
    EXPECT_NEAR(sky.g, 77, 6);
    EXPECT_NEAR(sky.b, 230, 6);
    // A floor point in front of the box and to its side, where the box does not cover it.
    Vec3 floor = cam.WorldToViewportPoint({2.5f, 0, -2.5f});
    Pixel plane = At(floor.x, floor.y);
    EXPECT_GT(plane.g, 2 * plane.r);
}

TEST_F(Offscreen, PropertyBlockColourOverridesTheSharedMaterialOnOneRendererOnly) {
    Camera& cam = AddCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
    MeshRenderer& left = AddMesh(MeshKind::Box, {-1, 0, 0}, {1, 1, 1}, Color{1, 1, 1});
    MeshRenderer& right = AddMesh(MeshKind::Box, {1, 0, 0}, {1, 1, 1}, Color{1, 1, 1});
    // From here both renderers use one material, so the unlit shader set through the left one
    // reaches the right one too, and a colour difference can come only from the property block.
    right.SetMaterial(left.material);
    Material& shared = *left.GetMaterial();
    shared.shader = ShaderKind::Unlit;
    MaterialPropertyBlock block;
    block.SetColor("color", Color{0, 0, 1});
    right.SetPropertyBlock(block);
    Shoot("property_block");

    Vec3 l = cam.WorldToViewportPoint({-1, 0, 0}), r = cam.WorldToViewportPoint({1, 0, 0});
    Pixel lp = At(l.x, l.y), rp = At(r.x, r.y);
    // White has to survive on the left: a block that wrote into the shared material would turn
    // this box blue as well.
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
    // A zero size delta adds nothing to the anchors' box, so the image fills exactly the top left
    // quarter of the screen.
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
    // The fill is linked before the value is set, so that SetValue has a rect to resize.
    slider.fillRect = &fillRect;
    slider.SetValue(0.25f);
    Shoot("ui_slider");

    Pixel img = At(0.25f, 0.75f), right = At(0.75f, 0.75f);
    EXPECT_GT(img.r, 240);
    EXPECT_LT(right.r, 10);
    // The fill covers the first quarter of the bar and nothing beyond it.
    int filled = 0;
    // Sampling at pixel centres, hence the + 0.5, keeps rounding from reading a neighbouring
    // column. A value of 0.25 should fill 160 / 4 = 40 columns.
    for (int x = 0; x < kW; ++x) filled += At((x + 0.5f) / kW, 0.25f).g > 128;
    EXPECT_NEAR(filled, kW / 4, 2);
}

std::ostream& operator<<(std::ostream& os, Pixel p) { return os << p.r << "," << p.g << "," << p.b; }

bool Near(Pixel p, Pixel want, int tolerance = 40) {
    return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance && std::abs(p.b - want.b) <= tolerance;
}

TEST_F(Offscreen, SpriteAndLine_DrawTheirOwnColoursUnlitWhereTheyAre) {
    Camera& cam = AddCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
    auto& spriteObj = w.Create("Sprite");
    spriteObj.GetTransform().SetPosition({-1.2f, 0.8f, 0});
    spriteObj.GetTransform().SetLocalScale({0.8f, 0.8f, 1});
    spriteObj.AddComponent<SpriteRenderer>().color = Color{1, 0, 0};

    auto& line = w.Create("Line").AddComponent<LineRenderer>();
    line.points = {{-2, -1, 0}, {2, -1, 0}};
    line.width = 0.3f;
    line.color = Color{0, 1, 0};
    Shoot("sprite_line");

    Vec3 s = cam.WorldToViewportPoint({-1.2f, 0.8f, 0}), l = cam.WorldToViewportPoint({0, -1, 0});
    // The scene has no light, so reaching the full 255 shows that sprites and lines do not depend
    // on any.
    EXPECT_TRUE(Near(At(s.x, s.y), {255, 0, 0})) << "sprite";
    EXPECT_TRUE(Near(At(l.x, l.y), {0, 255, 0})) << "line";
    // The sprite's lower edge is at y = 0.4 and the line's upper edge at -0.85, so the screen
    // centre lies in the gap.
    EXPECT_TRUE(Near(At(0.5f, 0.5f), {0, 0, 0}, 5)) << "nothing between them";
}

// A white particle takes the scene's light: the ambient alone without a sun, and warm once an
// orange sun shines from overhead. It is a disc: the corners of its square stay empty.
TEST_F(Offscreen, Particle_IsASoftRoundBillboardLitByTheScenesColours) {
    Camera& cam = AddCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
    auto& emitter = w.Create("Emitter").AddComponent<ParticleEmitter>();
    // With automatic emission off and speed and radius at 0, the single particle emitted below
    // stays at the origin, where the samples expect it.
    emitter.playOnAwake = false;
    emitter.emissionRate = 0;
    emitter.startSpeed = 0;
    emitter.startSize = 2.0f;
    emitter.radius = 0;
    emitter.startColor = Color{1, 1, 1};
    emitter.Emit(1);
    auto at = [&](Vec3 world) {
        Vec3 v = cam.WorldToViewportPoint(world);
        return At(v.x, v.y);
    };
    struct Case {
        const char* name;
        Pixel centre;
    };
    // The sun row adds 153 to red, 77 to green and nothing to blue, following its colour of (1,
    // 0.5, 0) on top of the ambient light.
    for (const Case& c : {Case{"AmbientOnly", {97, 102, 115}}, Case{"OrangeSunOverhead", {250, 179, 115}}}) {
        SCOPED_TRACE(c.name);
        // The sun joins the same world as the first row, so the ambient row has to run first.
        if (std::string(c.name) == "OrangeSunOverhead") {
            auto& sunObj = w.Create("Sun");
            sunObj.GetTransform().SetEulerAngles({90, 0, 0});
            Light& sun = sunObj.AddComponent<Light>();
            sun.color = Color{1, 0.5f, 0};
            sun.shadows = false;
        }
        Shoot("particle");
        // The one particle has to outlive both shots; if it had expired, the colours below would
        // say nothing.
        ASSERT_EQ(emitter.ParticleCount(), 1u);
        EXPECT_TRUE(Near(at({0, 0, 0}), c.centre, 10)) << "the lit centre: " << at({0, 0, 0}).r << " " << at({0, 0, 0}).g << " " << at({0, 0, 0}).b;
        // The square reaches 1 unit each way, so (0.85, 0.85) is inside it, but at about 1.2 from
        // the centre it is outside the disc.
        EXPECT_TRUE(Near(at({0.85f, 0.85f, 0}), {0, 0, 0}, 5)) << "a corner of the square";
        Pixel edge = at({0.7f, 0, 0});
        EXPECT_LT(edge.r, c.centre.r - 20) << "the edge is soft";
        EXPECT_GT(edge.r + edge.g + edge.b, 0) << "the edge is soft";
    }
}

// Glyph pixels of a colour inside a viewport box.
int Coloured(const std::function<Pixel(float, float)>& at, float x0, float y0, float x1, float y1, Pixel want) {
    int n = 0;
    // Steps of one pixel count each pixel about once. The tolerance of 60 lets in slightly blended
    // glyph edges but not faint ones.
    for (float y = y0; y < y1; y += 1.0f / kH)
        for (float x = x0; x < x1; x += 1.0f / kW) n += Near(at(x, y), want, 60);
    return n;
}

TEST_F(Offscreen, WorldTextAndUiText_DrawTheirGlyphsInTheirColour) {
    AddCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
    auto& label3d = w.Create("Label3D");
    label3d.GetTransform().SetPosition({0, -1, 0});
    auto& wt = label3d.AddComponent<WorldText>();
    wt.text = "HIDE";
    wt.characterSize = 1;
    wt.color = Color{1, 1, 0};

    AddCanvasText("SEEK", {0, 0.6f}, {1, 1});
    Shoot("texts");

    auto at = [this](float x, float y) { return At(x, y); };
    // The threshold just asks for a fair number of glyph pixels, so the check does not hang on
    // exact letter shapes.
    EXPECT_GT(Coloured(at, 0.1f, 0.1f, 0.9f, 0.5f, {255, 255, 0}), 60) << "world text";
    EXPECT_GT(Coloured(at, 0.1f, 0.6f, 0.9f, 1.0f, {0, 255, 255}), 60) << "UI text";
    // The world text's area has to hold no cyan at all, which shows that the canvas text keeps to
    // its own part of the screen.
    EXPECT_EQ(Coloured(at, 0.1f, 0.1f, 0.9f, 0.5f, {0, 255, 255}), 0) << "UI text outside its rect";
}

// A line too long for its box is drawn smaller, inside the box, where it would have run over
// whatever stands beside it.
TEST_F(Offscreen, UiTextWiderThanItsBox_ShrinksToStayInside) {
    AddCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
    // The box is a fifth of the screen, 32 pixels wide, far too narrow for 17 characters at size
    // 30.
    AddCanvasText("Bonhomme de neige", {0.4f, 0.4f}, {0.6f, 0.6f});
    Shoot("text_shrinks_to_its_box");

    auto at = [this](float x, float y) { return At(x, y); };
    EXPECT_GT(Coloured(at, 0.4f, 0.4f, 0.6f, 0.6f, {0, 255, 255}), 5) << "the text is not drawn";
    // The searched areas stop 0.01, under two pixels, short of the box, so a blended column at its
    // edge does not count as running out.
    EXPECT_EQ(Coloured(at, 0.0f, 0.0f, 0.39f, 1.0f, {0, 255, 255}), 0) << "the text runs out of its box on the left";
    EXPECT_EQ(Coloured(at, 0.61f, 0.0f, 1.0f, 1.0f, {0, 255, 255}), 0) << "the text runs out of its box on the right";
}

// A centred image half the reference size covers half the screen at any drawable size, and a
// canvas group's alpha fades it over what is behind.
TEST_F(Offscreen, UiLaysOutInItsReferenceResolution_AndCanvasGroupAlphaFadesIt) {
    AddCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
    auto& canvasObj = w.Create("Canvas");
    // The reference is 320 x 240, twice the target, so canvas units are halved on screen. The 160
    // x 120 image then spans 0.25 to 0.75 of the view, which the samples at 0.2 and 0.3 bracket.
    canvasObj.AddComponent<Canvas>().referenceResolution = {kW * 2.0f, kH * 2.0f};
    auto& groupObj = w.Create("Group", &canvasObj);
    auto& groupRect = groupObj.AddComponent<UIRect>();
    groupRect.anchorMin = {0, 0};
    groupRect.anchorMax = {1, 1};
    groupRect.sizeDelta = {0, 0};
    auto& group = groupObj.AddComponent<CanvasGroup>();
    auto& imgObj = w.Create("Image", &groupObj);
    auto& imgRect = imgObj.AddComponent<UIRect>();
    // Both anchors sit on one point, so the size delta is the image's whole size and not an
    // addition to a stretched box.
    imgRect.anchorMin = imgRect.anchorMax = {0.5f, 0.5f};
    imgRect.sizeDelta = {static_cast<float>(kW), static_cast<float>(kH)};
    imgObj.AddComponent<Image>().color = Color{1, 1, 1};

    Shoot("ui_reference_resolution");
    EXPECT_GT(At(0.3f, 0.5f).r, 240);
    EXPECT_GT(At(0.7f, 0.7f).r, 240);
    EXPECT_LT(At(0.2f, 0.5f).r, 10);
    EXPECT_LT(At(0.5f, 0.8f).r, 10);

    group.alpha = 0.5f;
    Shoot("ui_canvas_group_alpha");
    // White at half alpha over a black background gives about 128.
    EXPECT_NEAR(At(0.5f, 0.5f).r, 128, 8);
}

// The ring hugs the silhouette with no gap (a box's hard edges must not tear the shell) and
// grows with its width.
TEST_F(Offscreen, OutlineRingsTheMeshByItsWidth_OnlyWhileEnabled) {
    Camera& cam = AddCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
    MeshRenderer& box = AddMesh(MeshKind::Box, {0, 0, 0}, {1, 1, 1}, Color{1, 0, 0});
    box.GetMaterial()->shader = ShaderKind::Unlit;
    auto& outline = box.Owner().AddComponent<Outline>();
    outline.color = Color{0, 1, 0};
    // The front face, at z = -0.5, is nearest to the camera and so forms the outer silhouette; the
    // edge is measured there.
    Vec3 edge = cam.WorldToViewportPoint({0.5f, 0, -0.5f});
    auto besideEdge = [&](int pixels) { return At(edge.x + static_cast<float>(pixels) / kW, edge.y); };

    // For width 4 the pixels 1 and 2 out must be green and the one 7 out black; for width 8 the
    // pixels 1 to 4 are green and the one 11 out is black. Starting at 1 is what would expose a
    // gap beside the box.
    for (int width : {4, 8}) {
        outline.width = static_cast<float>(width);
        Shoot("outline_on");
        EXPECT_TRUE(Near(besideEdge(-3), {255, 0, 0})) << "the box itself: " << besideEdge(-3);
        for (int x = 1; x <= width / 2; ++x)
            EXPECT_TRUE(Near(besideEdge(x), {0, 255, 0})) << "width " << width << ", " << x << " px out: " << besideEdge(x);
        EXPECT_TRUE(Near(besideEdge(width + 3), {0, 0, 0}, 5)) << "width " << width << ": wider than asked";
    }

    outline.SetEnabled(false);
    Shoot("outline_off");
    EXPECT_TRUE(Near(besideEdge(1), {0, 0, 0}, 5)) << besideEdge(1);
}

TEST_F(Offscreen, PostVolumeWeight_ScalesTheVignetteAtTheCorners) {
    AddCamera({0, 0, -5}, {0, 0, 0}, Color{1, 1, 1});
    auto& volume = w.Create("Volume").AddComponent<PostVolume>();
    volume.vignette = 0.5f;
    volume.saturation = 1;
    struct Row {
        float weight;
        int corner;
    };
    // The corner keeps 1 - vignette * weight of its white: with a vignette of 0.5, half weight
    // gives 0.75 * 255 = 191 and full weight 128.
    for (Row row : {Row{0, 255}, Row{0.5f, 191}, Row{1, 128}}) {
        volume.weight = row.weight;
        Shoot("post_volume");
        EXPECT_NEAR(At(0, 0).r, row.corner, 8) << "weight " << row.weight;
        EXPECT_GT(At(0.5f, 0.5f).r, 250) << "the centre keeps its colour at weight " << row.weight;
    }
}

TEST_F(Offscreen, PointLightBrightensTheFloorNearIt_TheSunShadowsTheFloorUnderARaisedBox) {
    Camera& cam = AddCamera({0, 3, -6}, {0, 0, 1}, Color::Black());
    AddMesh(MeshKind::Plane, {0, 0, 0}, {1, 1, 1}, Color{0.5f, 0.5f, 0.5f});
    auto& lamp = w.Create("Lamp");
    lamp.GetTransform().SetPosition({-2, 1, 0});
    auto& point = lamp.AddComponent<Light>();
    point.type = LightType::Point;
    // The floor right below the lamp is 1 away, while (2, 0, 0) is about 4.1 away and so beyond
    // this range.
    point.range = 3;
    point.intensity = 2;
    auto brightness = [&](Vec3 p) {
        Vec3 v = cam.WorldToViewportPoint(p);
        Pixel c = At(v.x, v.y);
        return c.r + c.g + c.b;
    };
    Shoot("point_light");
    EXPECT_GT(brightness({-2, 0, 0}), brightness({2, 0, 0}) + 90);

    // The lamp is turned off so that the sun's shadow is not mixed with its light.
    point.SetEnabled(false);
    // The box's underside is at height 1, so the camera can see the floor below it, and a sun
    // shining straight down puts the shadow exactly there.
    AddMesh(MeshKind::Box, {0, 1.5f, 2}, {1, 1, 1}, Color{0.5f, 0.5f, 0.5f});
    auto& sunObj = w.Create("Sun");
    sunObj.GetTransform().SetEulerAngles({90, 0, 0});
    auto& sun = sunObj.AddComponent<Light>();
    sun.shadowStrength = 0.8f;
    Shoot("sun_shadow");
    // The shadowed floor must be below two thirds of the open floor's brightness. Whole-number
    // products avoid a division.
    EXPECT_LT(brightness({0, 0, 2}) * 3, brightness({2.5f, 0, 2}) * 2) << "under the box";
    sun.shadows = false;
    Shoot("sun_no_shadow");
    // The same two points must now match, which proves that the darkness came from the shadow and
    // not from the place.
    EXPECT_NEAR(brightness({0, 0, 2}), brightness({2.5f, 0, 2}), 15);
}

// A row of boxes of one mesh, each in its own colour: one draw for all of them in the main
// pass, each still showing its own colour where it stands.
TEST_F(Offscreen, ManyBoxesOfOneMesh_ShareADraw_AndKeepTheirOwnColours) {
    Camera& cam = AddCamera({0, 0, -8}, {0, 0, 0}, Color::Black());
    auto& sun = w.Create("Sun");
    sun.GetTransform().SetEulerAngles({0, 0, 0});
    sun.AddComponent<Light>().shadows = false;
    AddMesh(MeshKind::Box, {-2, 0, 0}, {0.8f, 0.8f, 0.8f}, Color{1, 0, 0}).GetMaterial()->shader = ShaderKind::Unlit;
    Shoot("one_box");
    // The baseline holds any draws a frame needs besides the boxes, so the later comparison does
    // not depend on their number.
    int oneBox = renderer_->DrawCalls();

    std::vector<Color> colours{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}};
    for (int i = 1; i < 40; ++i) {
        // Column and colour both come from i modulo 5. Integer division by 10 puts two boxes on
        // some spots, such as 11 and 16, but those share a colour, so which one is in front does
        // not change the sample.
        Color c = colours[static_cast<size_t>(i) % colours.size()];
        AddMesh(MeshKind::Box, {-2.0f + (i % 5), -1.5f + 0.75f * (i / 10), 0}, {0.5f, 0.5f, 0.5f}, c)
            .GetMaterial()->shader = ShaderKind::Unlit;
    }
    Shoot("forty_boxes");
    // Each box has its own material object, yet 40 of them must cost no more draws than one.
    EXPECT_EQ(renderer_->DrawCalls(), oneBox);
    EXPECT_EQ(renderer_->LastFrame().meshesDrawn, 40);
    // These four cover green, blue, yellow and cyan, so one colour applied to the whole batch
    // would fail.
    for (int i : {11, 12, 13, 24}) {
        Color c = colours[static_cast<size_t>(i) % colours.size()];
        Vec3 v = cam.WorldToViewportPoint({-2.0f + (i % 5), -1.5f + 0.75f * (i / 10), 0});
        Pixel p = At(v.x, v.y);
        EXPECT_NEAR(p.r, c.r * 255, 3) << "box " << i;
        EXPECT_NEAR(p.g, c.g * 255, 3) << "box " << i;
        EXPECT_NEAR(p.b, c.b * 255, 3) << "box " << i;
    }
}

// What the camera cannot see is left out of the main pass; a mesh reaching into the view from
// outside it, and the shadow of a caster outside the view, still show.
TEST_F(Offscreen, UnseenMeshesAreLeftOut_ButAMeshReachingIntoViewAndAnUnseenCastersShadowShow) {
    Camera& cam = AddCamera({0, 4, -4}, {0, 0, 0}, Color::Black());
    AddMesh(MeshKind::Plane, {0, 0, 0}, {1, 1, 1}, Color{0.6f, 0.6f, 0.6f});
    auto& sunObj = w.Create("Sun");
    sunObj.GetTransform().SetEulerAngles({90, 0, 0});
    sunObj.AddComponent<Light>().shadowStrength = 0.8f;
    AddMesh(MeshKind::Box, {0, 0, -40}, {1, 1, 1}, Color{1, 0, 0});  // behind the camera
    AddMesh(MeshKind::Box, {60, 0, 0}, {1, 1, 1}, Color{1, 0, 0});   // far off to the side
    // A long bar whose centre is off screen to the left, its end reaching into the view.
    MeshRenderer& bar = AddMesh(MeshKind::Box, {-9, 0.3f, 0}, {14, 0.6f, 0.6f}, Color{0, 0, 1});
    bar.GetMaterial()->shader = ShaderKind::Unlit;
    // A wide slab high above the camera, out of its view, shading the floor in view.
    AddMesh(MeshKind::Box, {0, 9, 1.5f}, {1.5f, 0.2f, 1.5f}, Color{1, 1, 1});
    // The bar is 14 long around x = -9, so its right end is at -2 even though its centre is out of
    // view; culling by centre alone would lose it.
    Shoot("culling");

    // Three left out and two drawn account for all five meshes in the scene.
    EXPECT_EQ(renderer_->LastFrame().meshesCulled, 3) << "the two far boxes and the slab";
    EXPECT_EQ(renderer_->LastFrame().meshesDrawn, 2) << "the floor and the bar";
    // A lower bound, because the two far boxes may or may not be counted as casters.
    EXPECT_GE(renderer_->LastFrame().shadowCasters, 3) << "the floor, the bar and the slab at least";
    Vec3 barEnd = cam.WorldToViewportPoint({-2.3f, 0.3f, 0});
    // At clamps points outside the view to the border, so the bar's end has to be proven on screen
    // before its colour means anything.
    ASSERT_GT(barEnd.x, 0.0f);
    Pixel b = At(barEnd.x, barEnd.y);
    EXPECT_GT(b.b, 200);
    EXPECT_LT(b.r, 30);
    auto brightness = [&](Vec3 p) {
        Vec3 v = cam.WorldToViewportPoint(p);
        Pixel c = At(v.x, v.y);
        return c.r + c.g + c.b;
    };
    // The slab hangs straight above this point and is itself culled, so the dark patch shows that
    // shadow casters are chosen apart from the camera's view.
    EXPECT_LT(brightness({0, 0, 1.5f}) * 3, brightness({2.5f, 0, 1.5f}) * 2) << "under the slab";
}

// Taking renderers out (disabled, inactive, destroyed) and putting them back is seen by the
// next frame, whatever order it happens in.
TEST_F(Offscreen, DrawnMeshesFollowEnablingActivatingAndDestroying) {
    AddCamera({0, 0, -8}, {0, 0, 0}, Color::Black());
    MeshRenderer& a = AddMesh(MeshKind::Box, {-2, 0, 0}, {1, 1, 1}, Color{1, 0, 0});
    MeshRenderer& b = AddMesh(MeshKind::Sphere, {0, 0, 0}, {1, 1, 1}, Color{0, 1, 0});
    MeshRenderer& c = AddMesh(MeshKind::Box, {2, 0, 0}, {1, 1, 1}, Color{0, 0, 1});
    // Each call runs and renders a whole new frame, so the count reflects changes made since the
    // last one.
    auto drawn = [&] {
        Shoot("live_lists");
        return renderer_->LastFrame().meshesDrawn;
    };
    EXPECT_EQ(drawn(), 3);
    a.SetEnabled(false);
    b.Owner().SetActive(false);
    EXPECT_EQ(drawn(), 1);
    // Destroyed while the other two are still out, so the list has to lose its last entry and
    // later take the others back.
    w.world().Destroy(c.Owner());
    EXPECT_EQ(drawn(), 0);
    // Brought back in the opposite order to their removal; the destroyed one must not return, so
    // the count is 2.
    b.Owner().SetActive(true);
    a.SetEnabled(true);
    EXPECT_EQ(drawn(), 2);
}

TEST(OffscreenRun, WritesThePngAtTheAskedFrame_AndReportsAnUnwritablePath) {
    test::TestWorld w;
    auto& o = w.Create("Camera");
    o.AddComponent<Camera>().backgroundColor = Color{1, 0, 0};
    std::string path = std::string(HS_TEST_BINARY_DIR) + "/offscreen_run.png";
    // A file left by an earlier run would let the load below succeed without anything being
    // written.
    std::filesystem::remove(path);
    app::OffscreenRunOptions opt;
    opt.frames = 3;
    // The picture is taken before the last frame, so the frame count of 3 also shows that the run
    // goes on after it.
    opt.screenshotFrame = 2;
    opt.width = 64;
    opt.height = 32;
    opt.screenshotPath = path;
    ASSERT_EQ(app::RunOffscreen(w.world(), opt), 0);
    EXPECT_EQ(w->GetTime().frameCount, 3u);
    int iw = 0, ih = 0, n = 0;
    // The last argument asks for four channels whatever the file holds, so the first byte is the
    // red of the first pixel. The buffer belongs to the caller until stbi_image_free.
    uint8_t* px = stbi_load(path.c_str(), &iw, &ih, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(iw, 64);
    EXPECT_EQ(ih, 32);
    EXPECT_GT(px[0], 240);
    stbi_image_free(px);

    // The capture has to exist before the second run so that it catches the message naming the
    // path.
    LogCapture log;
    opt.screenshotPath = "/nonexistent-dir/shot.png";
    // A failed write shows in the return value, 1 in place of 0.
    EXPECT_EQ(app::RunOffscreen(w.world(), opt), 1);
    EXPECT_TRUE(log.Contains("/nonexistent-dir/shot.png"));
}

} // namespace
