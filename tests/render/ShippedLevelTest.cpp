#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <deque>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/Bot.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneLoader.h"
#include "engine/platform/Display.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/RenderTarget.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"
#include "game/core/GameManager.h"
#include "game/gameplay/GameUIManager.h"
#include "game/gameplay/HidePosition.h"
#include "support/OffscreenGL.h"

using namespace hs;
using app::BotChoice;

namespace {

// A quarter of the phone's reference screen: big enough to tell the props apart, small enough
// for software GL to draw quickly. Tests of a particular screen draw at its own size.
constexpr int kW = 270, kH = 480;
constexpr float kDt = 1.0f / 60.0f;

struct Rgb {
    float r, g, b;
};

// One drawn frame; pixels addressed as the screen's (origin bottom left, as UI rects and the
// camera's viewport).
// Average per-channel distance a shot may drift from its reference.
constexpr double kReferenceTolerance = 6.0;

struct Shot {
    std::string name;
    std::vector<uint8_t> rgba;
    int w = kW, h = kH;

    Rgb At(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        const uint8_t* p = &rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }
};

float Distance(Rgb a, Rgb b) { return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b)); }

// A lit surface shows its base colour scaled by the light it gets, from the ambient alone
// (in shadow, facing away) to the ambient plus the full sun, clipped by the framebuffer.
bool LitShadeOf(Rgb p, Color base) {
    for (float light = 0.3f; light <= 1.7f; light += 0.02f) {
        Rgb shade{std::min(base.r * light, 1.0f), std::min(base.g * light, 1.0f), std::min(base.b * light, 1.0f)};
        if (Distance(p, shade) < 0.07f) return true;
    }
    return false;
}

struct Box {
    int x0, y0, x1, y1;  // inclusive pixel bounds
};

Box Around(Vec3 viewport, int halfWidth, int halfHeight, int w = kW, int h = kH) {
    int cx = static_cast<int>(viewport.x * w), cy = static_cast<int>(viewport.y * h);
    return {cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight};
}

Box Whole(const Shot& s) { return {0, 0, s.w - 1, s.h - 1}; }

Box PixelsOf(const Rect& r) {
    return {static_cast<int>(std::ceil(r.x)), static_cast<int>(std::ceil(r.y)), static_cast<int>(r.x + r.width) - 1,
            static_cast<int>(r.y + r.height) - 1};
}

// The pixels of `box` that `match`, with the bounds of those found.
struct Found {
    int count = 0;
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
    int Width() const { return count ? maxX - minX + 1 : 0; }
    int Height() const { return count ? maxY - minY + 1 : 0; }
};

Found Count(const Shot& s, Box box, const std::function<bool(Rgb)>& match) {
    Found f;
    for (int y = std::max(box.y0, 0); y <= std::min(box.y1, s.h - 1); ++y)
        for (int x = std::max(box.x0, 0); x <= std::min(box.x1, s.w - 1); ++x)
            if (match(s.At(x, y))) {
                ++f.count;
                f.minX = std::min(f.minX, x);
                f.maxX = std::max(f.maxX, x);
                f.minY = std::min(f.minY, y);
                f.maxY = std::max(f.maxY, y);
            }
    return f;
}

// The colour of the first mesh under `o`, as its material file gives it; for a model, its
// first material's (a character's shirt).
Color MaterialColourOf(SceneObject& o) {
    std::vector<ModelRenderer*> models;
    o.GetComponentsInChildren<ModelRenderer>(models, true);
    if (!models.empty() && models.front()->model && !models.front()->model->materials.empty())
        return models.front()->model->materials.front().baseColor;
    std::vector<MeshRenderer*> rs;
    o.GetComponentsInChildren<MeshRenderer>(rs, true);
    if (rs.empty() || !rs.front()->GetMaterial()) throw std::runtime_error("no material under " + o.Name());
    return rs.front()->GetMaterial()->color;
}

// The shipped level played by the bot, stepped headless; only the frames a test looks at are
// drawn, offscreen, by one context and renderer shared by the whole program.
class ShippedLevel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::OpenOffscreen(kW, kH, window_, renderer_, error_);
        if (renderer_ && renderer_->Ready()) target_ = new RenderTarget(kW, kH);
    }
    static void TearDownTestSuite() {
        delete target_;
        target_ = nullptr;
        test::CloseOffscreen(window_, renderer_);
    }

    void SetUp() override {
        if (!target_ || !target_->Valid()) GTEST_SKIP() << "no offscreen GL context: " << error_;
    }
    // False, with a failure, when the level does not load.
    bool Play(std::vector<BotChoice> plan) {
        SceneLoader::Install(world);
        world.System<Display>().SetSize(w_, h_);
        if (!world.LoadSceneNow(level)) {
            ADD_FAILURE() << "the shipped level does not load";
            return false;
        }
        bot = std::make_unique<app::Bot>(world, std::move(plan));
        return true;
    }
    void Frame() {
        bot->BeforeFrame();
        world.Step(kDt);
        bot->AfterFrame();
    }
    // Steps until `done` holds; false when `seconds` pass first.
    bool StepUntil(const std::function<bool()>& done, float seconds = 90) {
        for (int i = 0; i < seconds / kDt; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    void StepFor(float seconds) {
        for (int i = 0; i < seconds / kDt; ++i) Frame();
    }

    std::vector<uint8_t> Render() {
        RenderTarget* target = target_;
        if (w_ != kW || h_ != kH) {
            if (!sized_ || sized_->Width() != w_ || sized_->Height() != h_) sized_ = std::make_unique<RenderTarget>(w_, h_);
            target = sized_.get();
        }
        renderer_->Render(world, w_, h_, target->Framebuffer());
        return target->ReadPixels();
    }
    // A drawn frame that is also held against its reference.
    const Shot& Draw(const std::string& name) {
        shots_.push_back({name, Render(), w_, h_});
        return shots_.back();
    }
    // Each shot is also held against its committed reference, loosely: the checks above say
    // what must be there, the reference catches a picture that changed as a whole (a lost
    // light, a broken material). HS_UPDATE_REFERENCES=1 rewrites the references. On any
    // failure the actual image is written beside its reference.
    void TearDown() override {
        bool update = std::getenv("HS_UPDATE_REFERENCES") != nullptr;
        for (const Shot& s : shots_) {
            std::string ref = ReferencePath(s.name), err;
            if (update) {
                if (!RenderTarget::WritePng(ref, s.rgba, s.w, s.h, err)) ADD_FAILURE() << err;
                continue;
            }
            double diff = MeanDifferenceFromReference(s);
            if (diff < 0) {
                std::cerr << "no reference image " << ref << " (HS_UPDATE_REFERENCES=1 writes it)\n";
                continue;
            }
            EXPECT_LE(diff, kReferenceTolerance) << s.name << " differs from " << ref;
        }
        if (!HasFailure() || update) return;
        for (const Shot& s : shots_) {
            std::string path = ReferencePath(s.name);
            path.replace(path.size() - 4, 4, ".actual.png");
            std::string err;
            if (RenderTarget::WritePng(path, s.rgba, s.w, s.h, err)) std::cerr << "actual image: " << path << "\n";
        }
    }
    static std::string ReferencePath(const std::string& name) {
        return std::string(HS_TEST_FIXTURE_DIR) + "/../render/references/" + name + ".png";
    }
    // Mean absolute difference per channel (0..255) from the reference; -1 without one. Both
    // pictures go through the same PNG writer and reader, so their row order agrees.
    static double MeanDifferenceFromReference(const Shot& s) {
        int rw = 0, rh = 0, rn = 0;
        unsigned char* ref = stbi_load(ReferencePath(s.name).c_str(), &rw, &rh, &rn, 4);
        if (!ref) return -1;
        std::string tmp = std::string(HS_TEST_BINARY_DIR) + "/" + s.name + ".compare.png", err;
        int aw = 0, ah = 0, an = 0;
        unsigned char* act = RenderTarget::WritePng(tmp, s.rgba, s.w, s.h, err) ? stbi_load(tmp.c_str(), &aw, &ah, &an, 4) : nullptr;
        double diff = 255;
        if (act && aw == rw && ah == rh) {
            double sum = 0;
            for (int i = 0; i < rw * rh * 4; ++i) sum += std::abs(int(act[i]) - int(ref[i]));
            diff = sum / (rw * rh * 4.0);
        }
        stbi_image_free(ref);
        if (act) stbi_image_free(act);
        return diff;
    }

    SceneObject& Get(const std::string& path) {
        SceneObject* o = world.Find(path);
        if (!o) throw std::runtime_error("no " + path + " in the level");
        return *o;
    }
    Vec3 OnScreen(Vec3 worldPoint) { return Camera::Main(world)->WorldToViewportPoint(worldPoint); }
    bool HidePhaseOpen() {
        GameManager* gm = GameManager::_instance.Get();
        return gm && gm->gameUI && gm->gameUI->ActiveInHierarchy();
    }
    // Pixels of the runner's or the seeker's body colour around where the character stands.
    Found CharacterPixels(const Shot& s, const std::string& name) {
        SceneObject& c = Get(name);
        Color body = MaterialColourOf(c);
        Vec3 at = OnScreen(c.GetTransform().Position() + Vec3{0, 0.8f, 0});
        // The box scales with the picture: a character fills about as much of any screen.
        float k = static_cast<float>(std::min(s.w, s.h)) / kW;
        return Count(s, Around(at, static_cast<int>(70 * k), static_cast<int>(90 * k), s.w, s.h), [&](Rgb p) { return LitShadeOf(p, body); });
    }

    World world{WorldSettings{.dataDir = HS_TEST_DATA_DIR}};
    std::string level = "Level1";  // the shipped level played
    std::unique_ptr<app::Bot> bot;
    int w_ = kW, h_ = kH;
    std::unique_ptr<RenderTarget> sized_;
    // A deque: Draw hands out references that must survive later draws.
    std::deque<Shot> shots_;
    static inline Window* window_ = nullptr;
    static inline GLRenderer* renderer_ = nullptr;
    static inline RenderTarget* target_ = nullptr;
    static inline std::string error_;
};

TEST_F(ShippedLevel, StartView_ShowsTheRunnerOnTheStreetUnderTheSky_WithNoHidePhaseUI) {
    if (!Play({BotChoice::Right})) return;
    Frame();
    const Shot& s = Draw("start");

    Found runner = CharacterPixels(s, "Runner");
    EXPECT_GT(runner.count, 300) << "the runner's blue around its feet";
    // Upright: the body is taller than it is wide.
    EXPECT_GT(runner.Height(), runner.Width());
    Color sky = Camera::Main(world)->backgroundColor;
    // Between the level's box at the left and the coins' at the right.
    const int x0 = s.w / 4, x1 = s.w * 2 / 3;
    Found top = Count(s, {x0, s.h - 8, x1, s.h - 1}, [&](Rgb p) { return Distance(p, {sky.r, sky.g, sky.b}) < 0.03f; });
    EXPECT_GT(top.count, (x1 - x0 + 1) * 8 * 3 / 4) << "the top rows are sky";
    // No card yet: where the cards will be, the street shows (its white stripes at most).
    for (int i = 1; i <= 3; ++i) {
        SceneObject& card = Get("GameUI/Card" + std::to_string(i));
        Color plain = card.GetComponent<Image>()->color;
        Box frame = PixelsOf(card.GetComponent<UIRect>()->ScreenRect());
        int area = (frame.x1 - frame.x0 + 1) * (frame.y1 - frame.y0 + 1);
        Found white = Count(s, frame, [&](Rgb p) { return Distance(p, {plain.r, plain.g, plain.b}) < 0.08f; });
        EXPECT_LT(white.count, area / 4) << "card " << i;
    }
}

// The hide phase of stage 1 with the right card: the cards and the countdown while it runs,
// then, once the card is tapped, the runner gone and the tapped card's object at the spot.
TEST_F(ShippedLevel, HidePhase_CardsAndCountdownBar_ThenTheDisguiseInPlaceOfTheRunner) {
    if (!Play({BotChoice::Right})) return;
    ASSERT_TRUE(StepUntil([&] { return HidePhaseOpen(); })) << "no hide phase";
    StepFor(0.5f);
    GameUIManager& ui = *GameUIManager::_instance;
    const Shot& early = Draw("hide-phase");

    for (int i = 1; i <= 3; ++i) {
        SceneObject& card = Get("GameUI/Card" + std::to_string(i));
        Color plain = card.GetComponent<Image>()->color;
        Box frame = PixelsOf(card.GetComponent<UIRect>()->ScreenRect());
        Box picture = PixelsOf(Get("GameUI/Card" + std::to_string(i) + "/Picture").GetComponent<UIRect>()->ScreenRect());
        int area = (frame.x1 - frame.x0 + 1) * (frame.y1 - frame.y0 + 1);
        int pictureArea = (picture.x1 - picture.x0 + 1) * (picture.y1 - picture.y0 + 1);
        auto isCard = [&](Rgb p) { return Distance(p, {plain.r, plain.g, plain.b}) < 0.08f; };
        Found cardColoured = Count(early, frame, isCard);
        Found pictureCardColoured = Count(early, picture, isCard);
        // The card's own colour fills the frame round the picture; the picture shows the prop.
        EXPECT_GT(cardColoured.count - pictureCardColoured.count, (area - pictureArea) * 6 / 10) << "card " << i;
        EXPECT_LT(pictureCardColoured.count, pictureArea * 9 / 10) << "card " << i << "'s picture is blank";
        // Its name is written under the picture in the label's colour.
        SceneObject& nameObj = Get("GameUI/Card" + std::to_string(i) + "/Name");
        const TextLabel& name = *nameObj.GetComponent<TextLabel>();
        EXPECT_FALSE(name.Text().empty()) << "card " << i;
        Color ink = name.color;
        Found written = Count(early, PixelsOf(nameObj.GetComponent<UIRect>()->ScreenRect()),
                              [&](Rgb p) { return Distance(p, {ink.r, ink.g, ink.b}) < 0.15f; });
        EXPECT_GT(written.count, 15) << "card " << i << "'s name \"" << name.Text() << "\" is not drawn";
    }

    // The bar's fill reaches as far as the time left.
    Box bar = PixelsOf(Get("GameUI/TimeBar").GetComponent<UIRect>()->ScreenRect());
    Color fill = Get("GameUI/TimeBar/Fill").GetComponent<Image>()->color;
    auto fillExtent = [&](const Shot& s) {
        Box row{bar.x0, (bar.y0 + bar.y1) / 2, bar.x1, (bar.y0 + bar.y1) / 2};
        Found f = Count(s, row, [&](Rgb p) { return Distance(p, {fill.r, fill.g, fill.b}) < 0.08f; });
        return static_cast<float>(f.maxX + 1 - bar.x0) / static_cast<float>(bar.x1 - bar.x0 + 1);
    };
    float earlyLeft = ui.HideTimer() / ui.hideTime;
    EXPECT_NEAR(fillExtent(early), earlyLeft, 0.03f);

    // The runner stands by the spot before the tap.
    SceneObject& runner = Get("Runner");
    EXPECT_GT(CharacterPixels(early, "Runner").count, 200);
    HidePosition& spot = *Get("HideSpot1").GetComponent<HidePosition>();

    ASSERT_TRUE(StepUntil([&] { return !runner.ActiveSelf(); }, 3)) << "the bot did not tap a card";
    StepFor(1.5f);
    ASSERT_TRUE(HidePhaseOpen());
    const Shot& late = Draw("disguised");
    float lateLeft = ui.HideTimer() / ui.hideTime;
    ASSERT_LT(lateLeft, earlyLeft - 0.3f);
    EXPECT_NEAR(fillExtent(late), lateLeft, 0.03f);
    EXPECT_LT(CharacterPixels(late, "Runner").count, 10) << "the runner is still drawn";
    // The disguise's parts are made when it is first shown, so its colour is read only now.
    // Clues of the same kind stand beside the spot, so the disguise is told by drawing the
    // same frame once more without it.
    int right = GameManager::_instance->correctShifter[0];
    SceneObject& disguise = *spot.transforms[static_cast<size_t>(right - 1)];
    ASSERT_TRUE(disguise.ActiveSelf());
    Color prop = MaterialColourOf(disguise);
    auto isProp = [&](Rgb p) { return LitShadeOf(p, prop); };
    Box atSpot = Around(OnScreen(spot.GetTransform().Position() + Vec3{0, 0.5f, 0}), 40, 50);
    disguise.SetActive(false);
    Shot without{"without", Render()};
    disguise.SetActive(true);
    int propWith = Count(late, atSpot, isProp).count;
    int propWithout = Count(without, atSpot, isProp).count;
    EXPECT_GT(propWith - propWithout, 150) << disguise.Name() << " at the hiding spot: " << propWithout << " -> " << propWith;
}

TEST_F(ShippedLevel, CaughtAtTheFirstStage_RunnerDownAtTheSpotWithTheSeekerBesideIt) {
    if (!Play({BotChoice::Wrong})) return;
    ASSERT_TRUE(StepUntil([&] { return bot->Outcome() == "caught"; })) << "not caught";
    StepFor(1.0f);
    const Shot& s = Draw("caught");
    SceneObject& runner = Get("Runner");
    ASSERT_EQ(runner.GetComponent<Animator>()->CurrentStateName(), "Catched");
    Found down = CharacterPixels(s, "Runner");
    EXPECT_GT(down.count, 150) << "the caught runner is not in view";
    // Lying on the ground: wider on screen than tall.
    EXPECT_GT(down.Width(), down.Height());
    EXPECT_GT(CharacterPixels(s, "Seeker").count, 150) << "the seeker is not beside the runner";
    // Told apart at a glance: the two bodies are far apart in colour.
    Color a = MaterialColourOf(runner), b = MaterialColourOf(Get("Seeker"));
    EXPECT_GT(Distance({a.r, a.g, a.b}, {b.r, b.g, b.b}), 0.3f);
}

// With no card the camera turns to the level's not-hide angle; the catch must stay in view.
TEST_F(ShippedLevel, CaughtWithoutADisguise_TheCameraKeepsTheRunnerAndTheSeekerInView) {
    if (!Play({BotChoice::None})) return;
    ASSERT_TRUE(StepUntil([&] { return bot->Outcome() == "caught"; })) << "not caught";
    StepFor(1.0f);
    const Shot& s = Draw("caught-no-disguise");
    EXPECT_GT(CharacterPixels(s, "Runner").count, 150) << "the caught runner is out of view";
    // Standing, the seeker's slim model is narrower than the one lying down: a hundred pixels
    // is its whole figure seen from the no-hide shot's distance.
    EXPECT_GT(CharacterPixels(s, "Seeker").count, 100) << "the seeker is out of view";
}

TEST_F(ShippedLevel, Escape_RunnerGone_TheCarDrivesOffInView) {
    if (!Play({BotChoice::Right})) return;
    SceneObject& car = Get("Vehicle");
    Vec3 parked = car.GetTransform().Position();
    ASSERT_TRUE(StepUntil([&] { return bot->Outcome() == "escaped"; }, 120)) << "no escape";
    StepFor(1.0f);
    const Shot& s = Draw("escape");
    ASSERT_GT(car.GetTransform().Position().x, parked.x + 1) << "the car has not moved";
    Color runnerBody = MaterialColourOf(Get("Runner"));
    EXPECT_LT(Count(s, Whole(s), [&](Rgb p) { return LitShadeOf(p, runnerBody); }).count, 10) << "the runner is still drawn";
    Color paint = MaterialColourOf(car);
    Found carPixels = Count(s, Around(OnScreen(car.GetTransform().Position() + Vec3{0, 0.6f, 0}), 60, 50),
                            [&](Rgb p) { return LitShadeOf(p, paint); });
    EXPECT_GT(carPixels.count, 150) << "the car is not where the camera shows it";

    // The shot travels with the car while the result page stays up: seconds later it is as
    // large as it was, not a speck down the road.
    StepFor(8.0f);
    const Shot later{"escape-later", Render(), w_, h_};
    Found stillThere = Count(later, Around(OnScreen(car.GetTransform().Position() + Vec3{0, 0.6f, 0}), 60, 50),
                             [&](Rgb p) { return LitShadeOf(p, paint); });
    EXPECT_GT(stillThere.count, carPixels.count / 2) << "the car drove out of the shot";
}

} // namespace

namespace {

struct ScreenSize {
    const char* name;
    int w, h;
};
void PrintTo(const ScreenSize& s, std::ostream* os) { *os << s.name; }

// The shipped level drawn at a phone's and a desktop window's own size.
class ShippedLevelOnScreen : public ShippedLevel, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override {
        ShippedLevel::SetUp();
        w_ = GetParam().w;
        h_ = GetParam().h;
    }
    std::string Named(const std::string& what) const { return what + "-" + GetParam().name; }
    // How many pixels a body of `base` pixels at the small size covers at this one.
    int Scaled(int base) const {
        float k = static_cast<float>(std::min(w_, h_)) / kW;
        return static_cast<int>(base * k * k);
    }
    bool PageIn(const std::string& page) {
        SceneObject& o = Get(page);
        return o.ActiveInHierarchy() && CanvasGroup::EffectiveAlpha(o) > 0.99f;
    }
};

// After a right tap the wait is the level's tense moment: the seeker is seen waiting, coming,
// passing the disguise and going, frame after frame, until the runner comes back.
TEST_P(ShippedLevelOnScreen, RightCard_TheSeekerIsSeenAllThroughTheWalkPast_TheCardsLeaveTheRunnerInView) {
    if (!Play({BotChoice::Right})) return;
    ASSERT_TRUE(StepUntil([&] { return HidePhaseOpen(); })) << "no hide phase";
    StepFor(0.3f);
    const Shot& hide = Draw(Named("hide-phase"));
    EXPECT_GT(CharacterPixels(hide, "Runner").count, Scaled(200)) << "the cards hide the runner";

    SceneObject& runner = Get("Runner");
    SceneObject& seeker = Get("Seeker");
    ASSERT_TRUE(StepUntil([&] { return !runner.ActiveSelf(); }, 3)) << "the bot did not tap a card";
    ASSERT_TRUE(StepUntil([&] { return !HidePhaseOpen(); }, 6));
    Vec3 spot = Get("HideSpot1").GetTransform().Position();
    int samples = 0, seen = 0;
    float nearest = 1e9f;
    bool drawn = false;
    while (!runner.ActiveSelf() && samples < 40) {
        StepFor(0.2f);
        Shot s{"sample", Render(), w_, h_};
        ++samples;
        bool visible = CharacterPixels(s, "Seeker").count > Scaled(60);
        seen += visible;
        Vec3 d = seeker.GetTransform().Position() - spot;
        float far = std::sqrt(d.x * d.x + d.z * d.z);
        if (far < nearest) nearest = far;
        if (!drawn && d.z > 0) {
            // The moment it passes the disguise is the picture to keep.
            EXPECT_TRUE(visible) << "the seeker is out of the picture as it passes";
            Draw(Named("walk-past"));
            drawn = true;
        }
    }
    EXPECT_TRUE(runner.ActiveSelf()) << "the runner never came back";
    EXPECT_TRUE(drawn) << "the seeker never passed the spot";
    EXPECT_LT(nearest, 6.5f);
    EXPECT_GE(seen * 10, samples * 9) << "the seeker was seen in " << seen << " of " << samples << " frames";
}

// The result pages come in over the scene without hiding what happened.
TEST_P(ShippedLevelOnScreen, ResultPages_LeaveTheCatchAndTheDriveOffInView) {
    if (!Play({BotChoice::Wrong})) return;
    ASSERT_TRUE(StepUntil([&] { return PageIn("PageFailed"); }, 60)) << "no failure page";
    const Shot& caught = Draw(Named("caught-page"));
    EXPECT_GT(CharacterPixels(caught, "Runner").count, Scaled(100)) << "the caught runner is hidden";
    EXPECT_GT(CharacterPixels(caught, "Seeker").count, Scaled(100)) << "the seeker is hidden";

    if (!Play({BotChoice::Right})) return;
    ASSERT_TRUE(StepUntil([&] { return PageIn("PageSucceeded"); }, 120)) << "no success page";
    const Shot& escaped = Draw(Named("escape-page"));
    SceneObject& car = Get("Vehicle");
    Color paint = MaterialColourOf(car);
    float k = static_cast<float>(std::min(w_, h_)) / kW;
    Found carPixels = Count(escaped, Around(OnScreen(car.GetTransform().Position() + Vec3{0, 0.6f, 0}), int(60 * k), int(50 * k), w_, h_),
                            [&](Rgb p) { return LitShadeOf(p, paint); });
    EXPECT_GT(carPixels.count, Scaled(150)) << "the car is hidden";
}

INSTANTIATE_TEST_SUITE_P(Screens, ShippedLevelOnScreen,
                         ::testing::Values(ScreenSize{"540x960", 540, 960}, ScreenSize{"1280x720", 1280, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// From a tall phone to a wide window: the search starts in view wherever it is played.
class SearchOnScreen : public ShippedLevelOnScreen {};

// The moment a hide phase ends, the seeker sets out: it is in the picture from that first step,
// right card or none, and the cards, the title and the bar are gone from over it.
TEST_P(SearchOnScreen, TheSeekerIsInThePictureFromItsFirstSearchStep_AndTheHideUiIsGone) {
    // The first level, and the last: five cards, turns either way, its own shots.
    for (const char* played : {"Level1", "Level12"})
    for (BotChoice choice : {BotChoice::Right, BotChoice::None}) {
        level = played;
        SCOPED_TRACE(level + (choice == BotChoice::Right ? ", right card" : ", no card"));
        if (!Play({choice})) return;
        ASSERT_TRUE(StepUntil([&] { return HidePhaseOpen(); })) << "no hide phase";
        ASSERT_TRUE(StepUntil([&] { return !HidePhaseOpen(); }, 8)) << "the hide phase never ended";
        Frame();
        Shot first{"first search step", Render(), w_, h_};
        EXPECT_GT(CharacterPixels(first, "Seeker").count, Scaled(60)) << "the seeker is not in the picture";
        EXPECT_FALSE(Get("GameUI").ActiveInHierarchy()) << "the hide UI stays up";
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SearchOnScreen,
                         ::testing::Values(ScreenSize{"390x844", 390, 844}, ScreenSize{"540x960", 540, 960},
                                           ScreenSize{"768x1024", 768, 1024}, ScreenSize{"1280x720", 1280, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
