/*
 * Tests the tweens that write to a transform: position, either local or as the anchored position
 * of a UI rect, rotation by Euler angles, and scale. The fixture builds the object with its tween
 * fields already set; a test may then place the object, run frames and compare what the transform
 * reads back. Position and rotation show their start state in the first frame, whereas scale shows
 * it on creation, so the scale tests check it before any step. Several cases also write to the
 * transform from outside, to pin down when the origin is read and which axes are left alone.
 */
#include <gtest/gtest.h>

#include "engine/ui/UIRect.h"
#include "game/tween/TweenPosition.h"
#include "game/tween/TweenRotation.h"
#include "game/tween/TweenScale.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

class TransformTweenTest : public ::testing::Test {
protected:
    // Built in one construction pass so that fields set in `config` are in place before any hook.
    template <class T, class F> T& Make(F config, bool uiRect = false) {
        World::Construction pass(w.world());
        SceneObject& o = w.Create("Moved");
        object = &o;
        // The rect is added before the tween, so it is there when the tween's hooks run.
        if (uiRect) rect = &o.AddComponent<UIRect>();
        T& t = o.AddComponent<T>();
        // Linear easing keeps the expected values plain fractions of the way; config runs
        // afterwards and may still replace it.
        t.easeIn = t.easeOut = Ease::Linear;
        config(o, t);
        pass.AddRoot(o);
        // The creation hooks have run once this returns, so a scale tween already shows its start
        // state when Make hands it back.
        pass.Finish();
        return t;
    }
    Transform& Tr() { return object->GetTransform(); }

    test::TestWorld w;
    // Both are set by Make. The rect stays null unless uiRect was passed, and a second Make would
    // redirect object to the newer one.
    SceneObject* object = nullptr;
    UIRect* rect = nullptr;
};

TEST_F(TransformTweenTest, PositionOnAUIRect_IgnoresZAndLeavesAClearedAxisWhereItIs) {
    auto& t = Make<TweenPosition>(
        [](SceneObject&, TweenPosition& t) {
            t.valueIn = Vec3{30, 40, 50};
            t.valueOut = Vec3{-10, -20, -30};
            t.x = false;
        },
        true);
    // Placed after construction but before the first frame. The out state then writes y = -20 and
    // must keep x = 7, not put it back to an earlier value.
    rect->SetAnchoredPosition(Vec2{7, 8});
    float z = Tr().LocalPosition().z;
    w.Step(0.25f);
    EXPECT_EQ(rect->AnchoredPosition(), (Vec2{7, -20}));
    t.In();
    w.Step(0.25f);
    EXPECT_EQ(rect->AnchoredPosition(), (Vec2{7, 40}));
    EXPECT_FLOAT_EQ(Tr().LocalPosition().z, z);
}

TEST_F(TransformTweenTest, PositionWithOnlyY_KeepsWhatAnotherSystemWritesToXAndZ) {
    auto& t = Make<TweenPosition>([](SceneObject&, TweenPosition& t) {
        t.valueIn = Vec3{99, 4, 99};
        t.timeIn = 1;
        t.x = t.z = false;
    });
    w.Step(0.25f);
    t.In();
    // From 0 to 4 in four frames, y gains 1 a frame. Before each frame x and z are set from
    // outside to i and -i; they must survive, and the 99s in valueIn must not appear.
    for (int i = 1; i <= 4; ++i) {
        Tr().SetLocalPosition(Vec3{float(i), Tr().LocalPosition().y, float(-i)});
        w.Step(0.25f);
        ExpectNear(Tr().LocalPosition(), Vec3{float(i), float(i), float(-i)});
    }
}

TEST_F(TransformTweenTest, RelativePosition_OriginIsThePlacementAtTheFirstWriteAndIsTakenOnce) {
    auto& t = Make<TweenPosition>([](SceneObject& o, TweenPosition& t) {
        o.GetTransform().SetLocalPosition(Vec3{100, 50, 0});
        t.valueOut = Vec3{0, -40, 0};
        t.relative = true;
    });
    w.Step(0.25f);
    ExpectNear(Tr().LocalPosition(), Vec3{100, 10, 0});
    // Moved away before In. The in value is origin + 0, so (100, 50, 0) proves that the first
    // origin was kept; a second reading would leave the object at zero.
    Tr().SetLocalPosition(Vec3{0, 0, 0});
    t.In();
    w.Step(0.25f);
    ExpectNear(Tr().LocalPosition(), Vec3{100, 50, 0});
}

TEST_F(TransformTweenTest, RelativeOnAUIRect_OffsetsTheAnchoredPosition) {
    auto& t = Make<TweenPosition>(
        [](SceneObject&, TweenPosition& t) {
            t.valueIn = Vec3{0, 25, 0};
            t.relative = true;
            t.startState = true;
        },
        true);
    // Set after construction, yet it counts as the origin because that is read at the first write:
    // 20 + 25 = 45 in, and back to 20 out.
    rect->SetAnchoredPosition(Vec2{10, 20});
    w.Step(0.25f);
    EXPECT_EQ(rect->AnchoredPosition(), (Vec2{10, 45}));
    t.Out();
    w.Step(0.25f);
    EXPECT_EQ(rect->AnchoredPosition(), (Vec2{10, 20}));
}

// Halfway from 0 to 350 is 175. A turn along the shorter arc would pass through 355 instead.
TEST_F(TransformTweenTest, Rotation_InterpolatesEachAngle_ZeroTo350TurnsTheLongWay) {
    auto& t = Make<TweenRotation>([](SceneObject&, TweenRotation& t) {
        t.valueIn = Vec3{0, 0, 350};
        t.timeIn = 1;
        t.startState = false;
    });
    w.Step(0.25f);
    t.In();
    w.Step(0.25f, 2);
    EXPECT_NEAR(Tr().LocalEulerAngles().z, 175, 1e-2f);
    w.Step(0.25f, 2);
    EXPECT_NEAR(Tr().LocalEulerAngles().z, 350, 1e-2f);
}

TEST_F(TransformTweenTest, Rotation_UnselectedAxesAreReReadInTheEnginesRange) {
    auto& t = Make<TweenRotation>([](SceneObject& o, TweenRotation& t) {
        o.GetTransform().SetLocalEulerAngles(Vec3{-30, 0, 0});
        t.valueIn = Vec3{0, 45, 0};
        // No In is called: this tween starts in by default, so the first frame writes y = 45. The
        // x of -30 reads back as 330, the same angle in the engine's 0 to 360 range.
        t.x = t.z = false;
    });
    (void)t;
    w.Step(0.25f);
    ExpectNear(Tr().LocalEulerAngles(), Vec3{330, 45, 0});
}

TEST_F(TransformTweenTest, Rotation_EachDirectionConsultsOnlyItsOwnOutsideDuration) {
    struct Case {
        bool inFn, outFn;
        float inLasts, outLasts;
    };
    // timeIn 1, timeOut 0.5, the functions say 0.25.
    for (Case c : {Case{true, false, 0.25f, 0.5f}, Case{false, true, 1, 0.25f}}) {
        // A new world for each case, since the fixture's w lasts for the whole test.
        test::TestWorld w2;
        auto& t = w2.Create("R").AddComponent<TweenRotation>();
        t.valueIn = Vec3{0, 0, 90};
        t.timeIn = 1;
        t.timeOut = 0.5f;
        if (c.inFn) t.externalTimeIn = ExternalTimeDelegate([] { return 0.25f; });
        if (c.outFn) t.externalTimeOut = ExternalTimeDelegate([] { return 0.25f; });
        int in = 0, out = 0;
        t.onInComplete.AddListener([&] { ++in; });
        t.onOutComplete.AddListener([&] { ++out; });
        w2.Step(0.25f);
        // The tween starts in by default, so a plain In would do nothing.
        t.ForceIn();
        // Runs all frames but the last: a duration of 1 gives 4 - 1 = 3 steps, and 0.25 gives 0
        // steps, so the event must come in the very next frame.
        w2.Step(0.25f, int(c.inLasts / 0.25f) - 1);
        EXPECT_EQ(in, 0);
        w2.Step(0.25f);
        EXPECT_EQ(in, 1);
        t.Out();
        w2.Step(0.25f, int(c.outLasts / 0.25f) - 1);
        EXPECT_EQ(out, 0);
        w2.Step(0.25f);
        EXPECT_EQ(out, 1);
    }
}

TEST_F(TransformTweenTest, Scale_DefaultsGiveTheInStateAZScaleOfZero) {
    auto& t = Make<TweenScale>([](SceneObject&, TweenScale&) {});
    ExpectNear(Tr().LocalScale(), Vec3{0, 0, 0});  // the out state, applied on creation
    t.In();
    w.Step(0.25f);
    ExpectNear(Tr().LocalScale(), Vec3{1, 1, 0});
}

TEST_F(TransformTweenTest, Scale_RelativeAddsToTheOriginScale) {
    auto& t = Make<TweenScale>([](SceneObject& o, TweenScale& t) {
        o.GetTransform().SetLocalScale(Vec3{2, 2, 2});
        t.relative = true;
        t.valueIn = Vec3{0.5f, 0.5f, 0.5f};
        t.startState = true;
    });
    // Checked without a step, as the start state is applied on creation: 2 + 0.5 = 2.5. Going out
    // adds the default of 0 and returns to 2.
    ExpectNear(Tr().LocalScale(), Vec3{2.5f, 2.5f, 2.5f});
    t.Out();
    w.Step(0.25f);
    ExpectNear(Tr().LocalScale(), Vec3{2, 2, 2});
}

TEST_F(TransformTweenTest, Scale_PlayedRightAfterCreationIsNotOverriddenByTheFirstFrame) {
    SceneObject& o = w.Create("Popped");
    auto& t = o.AddComponent<TweenScale>();
    t.valueIn = Vec3{1, 1, 1};
    t.valueOut = Vec3{0.5f, 0.5f, 0.5f};
    t.timeIn = 1;
    t.easeIn = Ease::Linear;
    // The fields were assigned after the component was added, so this writes the new out value
    // before In starts. Two of four frames then give 0.5 + 0.5 * 0.5 = 0.75; a start state written
    // in the first frame would undo the In.
    t.ForceSetState(false);
    t.In();
    w.Step(0.25f, 2);
    EXPECT_TRUE(t.State());
    ExpectNear(o.GetTransform().LocalScale(), Vec3{0.75f, 0.75f, 0.75f});
}

} // namespace
