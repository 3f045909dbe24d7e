#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ModelRenderer.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// The shipped runner under an animator whose states name its clips: the pose follows the state
// that plays, and a transition's cross-fade moves it between the two states' poses.
class ModelRendererTest : public ::testing::Test {
protected:
    test::TestWorld w;
    Animator* anim = nullptr;
    ModelRenderer* body = nullptr;
    std::shared_ptr<Model> model = std::make_shared<Model>();

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(model->LoadFile(std::string(HS_TEST_DATA_DIR) + "/assets/models/runner.glb", error)) << error;
        auto c = std::make_shared<AnimatorController>();
        c->parameters = {{"IsDown", false}};
        AnimatorLayer l;
        l.states = {{"Idle", "Idle", 1.0f, true, 1}, {"Down", "Catched", 1.0f, false, 1}, {"Nothing", "NoSuchClip", 1.0f, true, 1}};
        l.transitions = {{"Idle", false, "Down", {{"IsDown", true}}, 0.5f, false, 1}};
        c->layers = {l};
        SceneObject& character = w.Create("character");
        anim = &character.AddComponent<Animator>();
        anim->SetController(c);
        SceneObject& child = w.Create("body", &character);
        body = &child.AddComponent<ModelRenderer>();
        body->model = AssetRef<Model>(model);
    }
    float Head() {
        std::vector<float> palette(model->joints.size() * 12);
        body->Pose(body->Driver(), palette.data());
        // The head joint's palette entry moves its rest place to where the head is now.
        for (size_t j = 0; j < model->joints.size(); ++j)
            if (model->nodes[static_cast<size_t>(model->joints[j].node)].name == "Head") {
                Vec3 rest = model->joints[j].inverseBind.Inverse().TransformPoint({});
                const float* m = &palette[j * 12];
                return m[4] * rest.x + m[5] * rest.y + m[6] * rest.z + m[7];
            }
        ADD_FAILURE() << "no head joint";
        return 0;
    }
};

TEST_F(ModelRendererTest, PoseFollowsTheStatesClip_ThroughTheCrossFade) {
    ASSERT_EQ(body->Driver(), anim);
    w.Step(kDt);
    float standing = Head();
    anim->SetBool("IsDown", true);
    for (int i = 0; i < 15; ++i) w.Step(kDt);  // half way through the half-second fade
    ASSERT_TRUE(anim->IsInTransition());
    float fading = Head();
    for (int i = 0; i < 90; ++i) w.Step(kDt);
    float down = Head();
    EXPECT_LT(down, 0.5f);
    EXPECT_LT(fading, standing - 0.05f);
    EXPECT_GT(fading, down + 0.05f);
    // A state whose clip the model lacks shows the model at rest.
    anim->Play("Nothing");
    w.Step(kDt);
    EXPECT_GT(Head(), 1.5f);
}

TEST_F(ModelRendererTest, WithoutAnAnimator_TheModelStandsAtRest) {
    body->GetTransform().SetParent(nullptr);
    EXPECT_EQ(body->Driver(), nullptr);
    EXPECT_GT(Head(), 1.5f);
}

} // namespace
