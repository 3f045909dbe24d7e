/*
 * Exercises FXRagdoll on a small jointed character, and ObjectCopier on a separate prop. The
 * Character fixture builds a posed hierarchy of kinematic bodies; tests usually call FindObjects
 * to fill the body list, then switch the ragdoll and step the physics. Switching on frees the
 * listed bodies, stops the animation and leaves root-level copies of the carried objects, while
 * the originals are only deactivated so that switching off can bring them back. The copier test
 * pins down which references in a copy follow the copy and which stay.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/AnimationRig.h"
#include "game/fx/FXCharacter.h"
#include "game/fx/FXRagdoll.h"
#include "game/fx/FXUtils.h"
#include "game/fx/ObjectCopier.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

constexpr float kStep = 0.02f;

// Hero ─ Hips (body) ─ Spine (body, joint to Hips) ─ Hand ─ Sword (body, FXUtils, Blade), Hat (body), Shield
//                    └ Tail (inactive, body)
struct Character : ::testing::Test {
    test::TestWorld w;
    // Members are initialised in declaration order, and the helpers below use w and hand, so the
    // world must come first, a parent before its children, and hand before the carried objects.
    SceneObject& hero = w.Create("Hero");
    Animator& animator = hero.AddComponent<Animator>();
    AnimationRig& rig = hero.AddComponent<AnimationRig>();
    FXRagdoll& ragdoll = hero.AddComponent<FXRagdoll>();
    SceneObject& hips = Bone("Hips", hero, {0, 1, 0});
    SceneObject& spine = Bone("Spine", hips, {0, 0.5f, 0});
    SceneObject& tail = Bone("Tail", hips, {0, 0, -0.5f});
    SceneObject& hand = w.Create("Hand", &spine);
    SceneObject& sword = Carried("Sword", {0.5f, 0, 0});
    SceneObject& hat = Carried("Hat", {0, 0.5f, 0});
    SceneObject& shield = w.Create("Shield", &hand);

    Character() {
        // The hero is moved and turned so that local and world poses differ; a loose copy that
        // took over the local pose would then land in the wrong place.
        hero.GetTransform().SetPosition({3, 0, 2});
        hero.GetTransform().SetEulerAngles({0, 90, 0});
        spine.AddComponent<Joint>().connectedBody = hips.GetComponent<RigidBody>();
        tail.SetActive(false);
        sword.AddComponent<FXUtils>();
        w.Create("Blade", &sword).AddComponent<SphereCollider>().radius = 0.1f;
        ragdoll.animationRig = rig;
        ragdoll.rigRoot = hips.GetTransform();
        // The order matters to the tests: detaching goes through this list from the front and
        // stops at an inactive entry.
        ragdoll.detachableObjects = {sword, hat, shield};
    }
    SceneObject& Bone(const char* name, SceneObject& parent, Vec3 local) {
        SceneObject& b = w.Create(name, &parent);
        b.GetTransform().SetLocalPosition(local);
        b.AddComponent<BoxCollider>().size = {0.2f, 0.2f, 0.2f};
        // Kinematic bodies are not moved by gravity, so the character holds its pose until the
        // ragdoll is switched on.
        b.AddComponent<RigidBody>().isKinematic = true;
        return b;
    }
    SceneObject& Carried(const char* name, Vec3 local) {
        SceneObject& o = w.Create(name, &hand);
        o.GetTransform().SetLocalPosition(local);
        // The tilt gives the copied rotation something to get wrong.
        o.GetTransform().SetLocalEulerAngles({0, 0, 30});
        o.AddComponent<BoxCollider>().size = {0.3f, 0.1f, 0.1f};
        o.AddComponent<RigidBody>().isKinematic = true;
        return o;
    }
    // Looks at root objects only. The originals hang under the hand, so they are not counted even
    // though they share the name, and copies already marked for destruction are left out.
    std::vector<SceneObject*> LooseCopies(const std::string& name) {
        std::vector<SceneObject*> r;
        for (SceneObject* root : w->Roots())
            if (root->Name() == name && !root->IsDestroyRequested()) r.push_back(root);
        return r;
    }
    // Relies on a filled body list: with an empty one the loop checks nothing and only the
    // animator and rig are tested.
    void ExpectOff() {
        for (auto& b : ragdoll.rigidbodies) {
            EXPECT_TRUE(b->isKinematic) << b->Owner().Name();
            EXPECT_TRUE(b->Owner().GetComponent<BoxCollider>()->isTrigger) << b->Owner().Name();
        }
        EXPECT_TRUE(animator.Enabled());
        EXPECT_TRUE(rig.Enabled());
    }
};

TEST_F(Character, FindObjects_CollectsTheBodiesUnderTheActiveRig_AndTheOwnAnimator) {
    // Cleared first, so that the check below proves FindObjects fetched the animator from the hero
    // itself.
    ragdoll.animator = nullptr;
    ragdoll.FindObjects();
    // In hierarchy order, the carried objects' bodies too; the inactive tail is left out.
    ASSERT_EQ(ragdoll.rigidbodies.size(), 4u);
    EXPECT_EQ(ragdoll.rigidbodies[0], hips.GetComponent<RigidBody>());
    EXPECT_EQ(ragdoll.rigidbodies[1], spine.GetComponent<RigidBody>());
    EXPECT_EQ(ragdoll.rigidbodies[2], sword.GetComponent<RigidBody>());
    EXPECT_EQ(ragdoll.rigidbodies[3], hat.GetComponent<RigidBody>());
    EXPECT_EQ(ragdoll.animator, &animator);

    // Without a root nothing changes, not even the list.
    ragdoll.rigRoot = nullptr;
    // Shortens the list from 4 to 3 so that a rescan would show: finding the bodies again would
    // give 4, clearing the list would give 0.
    ragdoll.rigidbodies.pop_back();
    ragdoll.FindObjects();
    EXPECT_EQ(ragdoll.rigidbodies.size(), 3u);
}

TEST_F(Character, SwitchedOn_FreesTheBodies_StopsTheAnimation_AndDropsLooseCopiesOfWhatItCarries) {
    ragdoll.FindObjects();
    // The pose is saved before the switch, because the copy is compared with where the sword was
    // in the hand.
    const Vec3 swordAt = sword.GetTransform().Position();
    const Quat swordTurn = sword.GetTransform().Rotation();
    ragdoll.SetEnableRagdoll(true);

    EXPECT_TRUE(ragdoll.EnableRagdoll());
    for (auto& b : ragdoll.rigidbodies) {
        EXPECT_FALSE(b->isKinematic) << b->Owner().Name();
        EXPECT_FALSE(b->Owner().GetComponent<BoxCollider>()->isTrigger) << b->Owner().Name();
    }
    EXPECT_FALSE(animator.Enabled());
    EXPECT_FALSE(rig.Enabled());
    EXPECT_FALSE(sword.ActiveSelf());
    EXPECT_FALSE(hat.ActiveSelf());
    EXPECT_FALSE(shield.ActiveSelf());

    auto swords = LooseCopies("Sword");
    ASSERT_EQ(swords.size(), 1u);
    SceneObject& copy = *swords[0];
    EXPECT_EQ(copy.GetTransform().Parent(), nullptr);
    EXPECT_LT(Vec3::Distance(copy.GetTransform().Position(), swordAt), 1e-5f);
    EXPECT_NEAR(Quat::Angle(copy.GetTransform().Rotation(), swordTurn), 0.0f, 1e-2f);
    // The copy loses the FXUtils the sword carries but keeps its body and its Blade child.
    EXPECT_EQ(copy.GetComponent<FXUtils>(), nullptr);
    ASSERT_NE(copy.GetComponent<RigidBody>(), nullptr);
    EXPECT_FALSE(copy.GetComponent<RigidBody>()->isKinematic);
    ASSERT_NE(copy.GetTransform().Find("Blade"), nullptr);
    EXPECT_EQ(LooseCopies("Hat").size(), 1u);
    ASSERT_EQ(LooseCopies("Shield").size(), 1u);  // copied as it is, without a body
    EXPECT_EQ(LooseCopies("Shield")[0]->GetComponent<RigidBody>(), nullptr);

    const float hipsAt = hips.GetTransform().Position().y;
    // 25 steps of 0.02 make half a second. At 9.81 m/s² a free fall covers about 1.2 in that time,
    // so the 0.5 asked for leaves a wide margin.
    w.Step(kStep, 25);
    EXPECT_LT(copy.GetTransform().Position().y, swordAt.y - 0.5f);  // it falls on its own
    EXPECT_LT(hips.GetTransform().Position().y, hipsAt - 0.5f);  // and so do the freed bodies

    // Again: the first carried object is already off, so nothing more comes loose.
    ragdoll.SetEnableRagdoll(true);
    EXPECT_EQ(LooseCopies("Sword").size(), 1u);
    EXPECT_EQ(LooseCopies("Hat").size(), 1u);

    // Off: animated again, the carried objects back in hand, the loose copies where they fell.
    ragdoll.SetEnableRagdoll(false);
    ExpectOff();
    EXPECT_TRUE(sword.ActiveSelf());
    EXPECT_TRUE(hat.ActiveSelf());
    EXPECT_TRUE(shield.ActiveSelf());
    EXPECT_EQ(LooseCopies("Sword").size(), 1u);
    EXPECT_FALSE(ragdoll.EnableRagdoll());
}

TEST_F(Character, AnInactiveCarriedObject_StopsTheDetaching_AndLeavesTheRestInHand) {
    // The hat is second of three: the sword before it is copied, the hat ends the pass, and the
    // shield after it is never reached.
    hat.SetActive(false);
    ragdoll.SetEnableRagdoll(true);
    EXPECT_EQ(LooseCopies("Sword").size(), 1u);
    EXPECT_TRUE(LooseCopies("Hat").empty());
    EXPECT_TRUE(LooseCopies("Shield").empty());
    EXPECT_TRUE(shield.ActiveSelf());
    EXPECT_EQ(shield.GetTransform().Parent(), &hand.GetTransform());
}

TEST_F(Character, BodySettings_GoToEveryListedBody_SkippingGoneOnes) {
    ragdoll.FindObjects();
    // Two entries that cannot be used normally join the list: a body whose owner is marked for
    // destruction, with no step run since, and an empty reference. The setters have to get past
    // both.
    Ref<RigidBody> gone = w.Create("Gone").AddComponent<RigidBody>();
    w->Destroy(gone->Owner());
    ragdoll.rigidbodies.push_back(gone);
    ragdoll.rigidbodies.emplace_back();

    ragdoll.SetCollisionDetecionMode(CollisionDetectionMode::ContinuousDynamic);
    ragdoll.SetIsKinematic(false);
    ragdoll.SetIsTrigger(true);
    EXPECT_EQ(ragdoll.CollisionDetecionMode(), CollisionDetectionMode::ContinuousDynamic);
    EXPECT_FALSE(ragdoll.IsKinematic());
    EXPECT_TRUE(ragdoll.IsTrigger());
    for (SceneObject* o : {&hips, &spine}) {
        auto* b = o->GetComponent<RigidBody>();
        EXPECT_EQ(b->collisionDetectionMode, CollisionDetectionMode::ContinuousDynamic);
        EXPECT_FALSE(b->isKinematic);
        EXPECT_TRUE(o->GetComponent<BoxCollider>()->isTrigger);
    }
    // Unset animator and rig are skipped.
    ragdoll.animator = nullptr;
    ragdoll.animationRig = nullptr;
    ragdoll.SetEnableRagdoll(false);
    // The bodies were made non-kinematic above, so this shows that the switch did its work despite
    // the null animator and rig.
    EXPECT_TRUE(hips.GetComponent<RigidBody>()->isKinematic);
}

// No step runs between RemoveAll and the checks, so the components must be gone within the call
// and not at the end of a frame. The list keeps its four entries, but its references now read as
// null.
TEST_F(Character, RemoveAll_StripsColliderJointAndBodyAtOnce_AndKeepsTheList) {
    ragdoll.FindObjects();
    // Lets the physics run once with the bodies in place, so that they are removed from a world
    // already in use.
    w.Step(kStep);
    ragdoll.RemoveAll();
    EXPECT_EQ(spine.GetComponent<Collider>(), nullptr);
    EXPECT_EQ(spine.GetComponent<Joint>(), nullptr);
    EXPECT_EQ(spine.GetComponent<RigidBody>(), nullptr);
    EXPECT_EQ(hips.GetComponent<Collider>(), nullptr);
    EXPECT_EQ(hips.GetComponent<RigidBody>(), nullptr);
    EXPECT_EQ(ragdoll.rigidbodies.size(), 4u);
    EXPECT_FALSE(ragdoll.rigidbodies[0]);
    EXPECT_NE(tail.GetComponent<RigidBody>(), nullptr);  // not listed, not touched
    // Nothing is asserted afterwards; the steps make the physics run on without the removed parts.
    w.Step(kStep, 3);
}

TEST_F(Character, SwitchedOn_TheLimbsStayJoinedAsTheyFall_AndRemoveAllUnlinksThem) {
    ragdoll.FindObjects();
    // Valid only until RemoveAll, which takes the Joint off the spine; do not read it after that
    // call.
    auto& joint = *spine.GetComponent<Joint>();
    const float hipsAt = hips.GetTransform().Position().y;
    ragdoll.SetEnableRagdoll(true);
    w.Step(kStep, 25);
    EXPECT_LT(hips.GetTransform().Position().y, hipsAt - 0.5f);
    EXPECT_LT(joint.Separation(), 0.05f);
    // The single link is the spine's joint to the hips; the carried objects and their copies have
    // none.
    EXPECT_EQ(w->System<PhysicsWorld>().LinkCount(), 1);

    ragdoll.RemoveAll();
    EXPECT_EQ(w->System<PhysicsWorld>().LinkCount(), 0);
    w.Step(kStep, 3);
}

TEST(ObjectCopier, CopiesTheSubtree_PointingInnerReferencesAtTheCopy_AndKeepingOuterOnes) {
    test::TestWorld w;
    SceneObject& outside = w.Create("Outside");
    auto& outsideAnimator = outside.AddComponent<Animator>();
    SceneObject& prop = w.Create("Prop");
    prop.SetTag("Loot");
    prop.SetLayer(4);
    SceneObject& glow = w.Create("Glow", &prop);
    glow.GetTransform().SetLocalPosition({0, 2, 0});
    glow.SetActive(false);
    auto& fx = prop.AddComponent<FXUtils>();
    // One reference points inside the copied subtree and one outside it, which is the difference
    // the checks on gameObjects look for.
    fx.gameObjects = {glow, outside};
    fx.autoDestroyTime = 3;
    auto& character = prop.AddComponent<FXCharacter>();
    character.animator = outsideAnimator;
    // Disabled, and Glow inactive, to show that both states are carried over and that an inactive
    // child is not skipped.
    character.SetEnabled(false);

    SceneObject& copy = ObjectCopier::Copy(prop);
    ASSERT_NE(&copy, &prop);
    EXPECT_EQ(copy.Name(), "Prop");
    EXPECT_EQ(copy.Tag(), "Loot");
    EXPECT_EQ(copy.Layer(), 4);
    Transform* copiedGlow = copy.GetTransform().Find("Glow");
    ASSERT_NE(copiedGlow, nullptr);
    EXPECT_FALSE(copiedGlow->Owner().ActiveSelf());
    EXPECT_EQ(copiedGlow->LocalPosition().y, 2.0f);

    auto* fxCopy = copy.GetComponent<FXUtils>();
    ASSERT_NE(fxCopy, nullptr);
    EXPECT_EQ(fxCopy->autoDestroyTime, 3.0f);
    ASSERT_EQ(fxCopy->gameObjects.size(), 2u);
    EXPECT_EQ(fxCopy->gameObjects[0], &copiedGlow->Owner());
    EXPECT_EQ(fxCopy->gameObjects[1], &outside);
    auto* characterCopy = copy.GetComponent<FXCharacter>();
    ASSERT_NE(characterCopy, nullptr);
    EXPECT_FALSE(characterCopy->Enabled());
    EXPECT_EQ(characterCopy->animator, &outsideAnimator);

    // A child copied on its own stands where it stood; one copied into its own source is
    // copied once.
    prop.GetTransform().SetPosition({1, 0, 0});
    SceneObject& loose = ObjectCopier::Copy(glow);
    EXPECT_LT(Vec3::Distance(loose.GetTransform().Position(), {1, 2, 0}), 1e-6f);
    // Prop ends with two children, Glow and the new copy, while the copy holds only Glow. Had the
    // copying walked into its own result, the copy would contain itself.
    SceneObject& inner = ObjectCopier::Copy(prop, &prop.GetTransform());
    EXPECT_EQ(inner.GetTransform().ChildCount(), 1u);
    EXPECT_EQ(prop.GetTransform().ChildCount(), 2u);
}

} // namespace
