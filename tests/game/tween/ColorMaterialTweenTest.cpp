/*
 * Checks the colour, property block and material tweens on real components, stepping a test world
 * by quarter seconds and reading the targets back. It covers what is particular to these three:
 * their default values, which targets they write, how a value is stored in a property block, and
 * that a material swaps without any transition. Direct writes such as SetValueIn and ForceSetState
 * are checked with no step after the call, while tweens need steps to move.
 */
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "game/tween/TweenColor.h"
#include "game/tween/TweenMPB.h"
#include "game/tween/TweenMaterial.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

// The tolerance absorbs the rounding of easing and interpolation; alpha is compared too.
void ExpectNear(Color a, Color b) {
    EXPECT_NEAR(a.r, b.r, 1e-4f);
    EXPECT_NEAR(a.g, b.g, 1e-4f);
    EXPECT_NEAR(a.b, b.b, 1e-4f);
    EXPECT_NEAR(a.a, b.a, 1e-4f);
}

TEST(TweenColorTest, Defaults_WhiteFromTheFirstFrame_OutFadesToGreyOnOutCubicInOneSecond) {
    test::TestWorld w;
    SceneObject& o = w.Create("Label");
    auto& label = o.AddComponent<TextLabel>();
    auto& image = o.AddComponent<Image>();
    auto& text = o.AddComponent<WorldText>();
    // Starting from black makes the white after the first step prove that the component wrote its
    // start value.
    label.color = image.color = text.color = Color::Black();
    auto& t = o.AddComponent<TweenColor>();
    w.Step(0.25f);
    ExpectNear(label.color, Color::White());
    t.Out();
    w.Step(0.25f, 2);
    // Two quarter steps reach half of the one-second fade. OutCubic at 0.5 is 1 - 0.5^3 = 0.875,
    // and the way from white to grey is 0.5 long, so each channel stands at 1 - 0.5 * 0.875 =
    // 0.5625.
    float g = 1 - 0.5f * EaseValue(Ease::OutCubic, 0.5f);
    for (Color c : {label.color, image.color, text.color}) ExpectNear(c, Color{g, g, g, 1});
    w.Step(0.25f, 2);
    ExpectNear(image.color, Color{0.5f, 0.5f, 0.5f, 1});
}

TEST(TweenColorTest, SetValueInDuringAnOutTween_JumpsAndIsOverwrittenAtTheNextStep) {
    test::TestWorld w;
    SceneObject& o = w.Create("Label");
    auto& image = o.AddComponent<Image>();
    auto& t = o.AddComponent<TweenColor>();
    t.easeOut = Ease::Linear;
    t.valueOut = Color::Black();
    w.Step(0.25f);
    t.Out();
    w.Step(0.25f, 2);
    // Writes the colour only: State stays false and the running tween is neither stopped nor
    // moved. It stood at 0.5 and its next step takes it to three quarters of the way from white to
    // black, which is 0.25.
    t.SetValueIn();
    ExpectNear(image.color, Color::White());
    EXPECT_FALSE(t.State());
    w.Step(0.25f);
    // The tween goes on from where it stood, not from the value just written.
    ExpectNear(image.color, Color{0.25f, 0.25f, 0.25f, 1});
}

TEST(TweenColorTest, TargetAddedLater_IsFoundAtTheNextWrite) {
    test::TestWorld w;
    SceneObject& o = w.Create("Label");
    auto& t = o.AddComponent<TweenColor>();
    w.Step(0.25f);
    // The first step ran with no target at all. The image is still written below, so a tween must
    // not settle its list of targets once at the start.
    auto& image = o.AddComponent<Image>();
    image.color = Color::Black();
    t.SetValueOut();
    ExpectNear(image.color, Color{0.5f, 0.5f, 0.5f, 1});
}

class TweenMPBTest : public ::testing::Test {
protected:
    // The block with "keep" is set before the tween is added, because the tween copies the
    // renderer's block when it is created. Each call makes a new object and points renderer at it,
    // so an earlier renderer is no longer reachable through the fixture.
    TweenMPB& Make(ValueType type) {
        SceneObject& o = w.Create("Prop");
        renderer = &o.AddComponent<MeshRenderer>();
        MaterialPropertyBlock block;
        block.SetFloat("keep", 7);
        renderer->SetPropertyBlock(block);
        auto& t = o.AddComponent<TweenMPB>();
        t.valueType = type;
        t.valueName = "tint";
        t.valueIn = Vec4{0.1f, 0.2f, 0.3f, 0.4f};
        return t;
    }
    test::TestWorld w;
    MeshRenderer* renderer = nullptr;
};

TEST_F(TweenMPBTest, ValueTypes_FloatWritesXOnly_ColorAndVectorBothWriteAColour) {
    for (ValueType type : {ValueType::Float, ValueType::Color, ValueType::Vector}) {
        TweenMPB& t = Make(type);
        t.ForceSetState(true);
        const MaterialPropertyBlock& b = renderer->PropertyBlock();
        if (type == ValueType::Float) {
            EXPECT_FLOAT_EQ(b.GetFloat("tint"), 0.1f);
            // Checking that the other kind is absent catches a write that stores the value under
            // both types.
            EXPECT_FALSE(b.HasColor("tint"));
        } else {
            EXPECT_EQ(b.GetColor("tint"), (Color{0.1f, 0.2f, 0.3f, 0.4f}));
            EXPECT_FALSE(b.HasFloat("tint"));
        }
    }
}

TEST_F(TweenMPBTest, BlockCopiedOnCreation_EarlierValuesSurvive_LaterOnesAreOverwritten) {
    TweenMPB& t = Make(ValueType::Float);
    MaterialPropertyBlock later;
    renderer->GetPropertyBlock(later);
    // "later" joins the renderer's block after the tween took its copy. The next write sets the
    // tween's own block as a whole, so "keep" survives and "later" is lost. Other code that sets
    // values on the same renderer has to do so before the tween is created.
    later.SetFloat("later", 3);
    renderer->SetPropertyBlock(later);
    t.ForceIn();
    w.Step(0.25f);
    const MaterialPropertyBlock& b = renderer->PropertyBlock();
    EXPECT_FLOAT_EQ(b.GetFloat("keep"), 7);
    EXPECT_FALSE(b.HasFloat("later"));
}

TEST(TweenMaterialTest, SwapsAtOnce_InWhileInDoesNothing_ForceInSetsBothEndingAtIn) {
    test::TestWorld w;
    SceneObject& o = w.Create("Prop");
    auto& renderer = o.AddComponent<MeshRenderer>();
    auto& t = o.AddComponent<TweenMaterial>();
    auto in = std::make_shared<Material>();
    auto out = std::make_shared<Material>();
    t.valueIn = MaterialRef(in);
    t.valueOut = MaterialRef(out);
    w.Step(0.25f);
    EXPECT_TRUE(t.State());
    EXPECT_EQ(renderer.GetMaterial(), in.get());
    // Taking the material away makes a write visible: In while already in must leave the renderer
    // empty, whereas restoring the material would show here.
    renderer.SetMaterial(MaterialRef());
    t.In();
    EXPECT_EQ(renderer.GetMaterial(), nullptr);
    t.Switch();
    EXPECT_EQ(renderer.GetMaterial(), out.get());
    // Both Force calls are judged by the material left at the end; the value passed on the way is
    // not observable from here.
    t.ForceIn();
    EXPECT_EQ(renderer.GetMaterial(), in.get());
    t.ForceOut();
    EXPECT_FALSE(t.State());
    EXPECT_EQ(renderer.GetMaterial(), out.get());
}

// As with the tweening members, a swap made while the object has never been active is followed
// by the start state when the object is first shown.
TEST(TweenMaterialTest, OutOnANeverActiveObject_IsFollowedByTheStartStateOnItsFirstFrame) {
    test::TestWorld w;
    SceneObject& o = w.Create("Prop");
    // Deactivated before any component is added, so the object has not been active once when
    // ForceOut runs.
    o.SetActive(false);
    auto& renderer = o.AddComponent<MeshRenderer>();
    auto& t = o.AddComponent<TweenMaterial>();
    auto in = std::make_shared<Material>(), out = std::make_shared<Material>();
    t.valueIn = MaterialRef(in);
    t.valueOut = MaterialRef(out);
    t.ForceOut();
    EXPECT_EQ(renderer.GetMaterial(), out.get());
    o.SetActive(true);
    w.Step(0.25f);
    EXPECT_TRUE(t.State());
    EXPECT_EQ(renderer.GetMaterial(), in.get());
}

TEST(TweenMaterialTest, WithoutAMeshRenderer_KeepsItsStateAndWritesNothing) {
    test::TestWorld w;
    auto& t = w.Create("Bare").AddComponent<TweenMaterial>();
    w.Step(0.25f);
    // The start state is in, so one switch leads to out. The state has to change even though there
    // is no renderer to write to.
    t.Switch();
    EXPECT_FALSE(t.State());
}

} // namespace
