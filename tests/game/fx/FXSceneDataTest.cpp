/*
 * Loads effect components from JSON text and checks that the fields arrive, that references
 * between objects resolve, and that methods can be found and called by name through the
 * TypeRegistry. The second test feeds a field of the wrong type and expects the load to fail with
 * a message that helps locate it. Failures are read from the world's list of problems.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/LineRenderer.h"
#include "game/fx/FXExplosion.h"
#include "game/fx/FXLineRendererCircle.h"
#include "game/fx/FXRagdoll.h"
#include "game/fx/FXUtils.h"
#include "support/JsonWorld.h"

using namespace hs;

namespace {

TEST(EffectData, EffectsAreBuiltFromSceneFiles_WithEveryFieldReadAndOneEventCallable) {
    test::JsonWorld w;
    // References with # go by id, not by name, and may point ahead: the ragdoll names #hips before
    // that child appears in the text.
    ASSERT_TRUE(w.LoadText(R"({ "objects": [
        { "id": "glow", "name": "Glow", "active": false },
        { "id": "fx", "name": "Spark", "components": [
            { "type": "FXUtils", "gameObjects": ["#glow"], "isPlaying": false,
              "enableScaleCurve": true, "scaleCurve": [[0, 1], [1, 3]], "scaleCurveDuration": 2,
              "enableRotation": true, "rotationSpeed": [0, 0, 90] } ] },
        { "id": "ring", "name": "Ring", "components": [
            { "type": "LineRenderer" },
            { "type": "FXLineRendererCircle", "vertexCount": 8, "radius": 1.5, "lineWidth": 0.4 } ] },
        { "name": "Bomb", "components": [
            { "type": "FXExplosion", "layerMask": 6, "forceRange": [100, 200], "radius": 3, "upward": 0.5 } ] },
        { "id": "hero", "name": "Hero", "components": [
            { "type": "FXRagdoll", "rigRoot": "#hips", "detachableObjects": ["#glow"] } ],
          "children": [
            { "id": "hips", "name": "Hips", "components": [
                { "type": "RigidBody" }, { "type": "BoxCollider" }, { "type": "Joint", "stiffness": 0.8 } ] } ] } ] })"))
        << (w.Problems().empty() ? "" : w.Problems().front());

    auto* fx = w.Get("Spark").GetComponent<FXUtils>();
    ASSERT_NE(fx, nullptr);
    EXPECT_FALSE(fx->IsPlaying());
    ASSERT_EQ(fx->gameObjects.size(), 1u);
    EXPECT_EQ(fx->gameObjects[0], &w.Get("Glow"));
    // The keys are pairs of time and value, so halfway between 1 at time 0 and 3 at time 1 the
    // curve gives 2.
    EXPECT_FLOAT_EQ(fx->scaleCurve.Evaluate(0.5f), 2.0f);

    auto* ring = w.Get("Ring").GetComponent<FXLineRendererCircle>();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->VertexCount(), 8);
    EXPECT_EQ(ring->Radius(), 1.5f);
    EXPECT_EQ(ring->LineWitdh(), 0.4f);
    auto* line = w.Get("Ring").GetComponent<LineRenderer>();
    // No step has run yet, so the circle must already have written its points into the
    // LineRenderer during loading. The first point lies on the x axis at the radius, 1.5.
    EXPECT_EQ(line->PositionCount(), 8);
    EXPECT_NEAR(line->points[0].x, 1.5f, 1e-6f);

    auto* bomb = w.Get("Bomb").GetComponent<FXExplosion>();
    EXPECT_EQ(bomb->layerMask, 6u);
    EXPECT_EQ(bomb->forceRange.y, 200.0f);

    auto* ragdoll = w.Get("Hero").GetComponent<FXRagdoll>();
    ragdoll->FindObjects();
    // Only Hips has a body under the root, so the list has one entry.
    ASSERT_EQ(ragdoll->rigidbodies.size(), 1u);
    EXPECT_EQ(w.Get("Hero/Hips").GetComponent<Joint>()->stiffness, 0.8f);

    // Editor-bound events reach the effects' methods by name.
    const TypeInfo* info = TypeRegistry::Instance().Find("FXUtils");
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->FindMethod("PlayOnce"), nullptr);
    ASSERT_NE(info->FindMethod("Destroy"), nullptr);
    ASSERT_NE(TypeRegistry::Instance().Find("FXRagdoll")->FindMethod("SetEnableRagdoll"), nullptr);
    // The looked-up method takes the component it acts on. The file sets no destroy delay, so a
    // single step is enough for Spark to disappear.
    info->FindMethod("Destroy")->call(*fx);
    w.Step();
    EXPECT_EQ(w->FindByName("Spark"), nullptr);
}

TEST(EffectData, ABadFieldIsRefused_NamingTheFileAndTheField) {
    test::JsonWorld w;
    // The file name is passed along with the text so that it can appear in the message.
    EXPECT_FALSE(w.LoadText(R"({ "objects": [
        { "name": "Bomb", "components": [ { "type": "FXExplosion", "forceRange": "strong" } ] } ] })", "blast.json"));
    ASSERT_FALSE(w.Problems().empty());
    EXPECT_NE(w.Problems().front().find("blast.json"), std::string::npos);
    EXPECT_NE(w.Problems().front().find("forceRange"), std::string::npos);
    // A refused scene must not leave the object with the bad field in the world.
    EXPECT_EQ(w->FindByName("Bomb"), nullptr);
}

} // namespace
