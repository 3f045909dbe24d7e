#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

constexpr float kStep = 0.02f;  // one physics step per frame

// Records every contact as "<own object>:<other object>".
class ContactLog : public Component {
public:
    // Points at a list owned by the test and must be set before the first contact. Sharing one
    // list keeps the order of deliveries across objects visible.
    std::vector<std::string>* log = nullptr;
    void OnTriggerContact(Collider& other) override { log->push_back(Owner().Name() + ":" + other.Owner().Name()); }
};

struct Fixture : ::testing::Test {
    test::TestWorld w;
    std::vector<std::string> log;

    SceneObject& Box(const std::string& name, Vec3 pos, bool trigger, Vec3 size = Vec3::One()) {
        auto& o = w.Create(name);
        o.GetTransform().SetPosition(pos);
        auto& c = o.AddComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        o.AddComponent<ContactLog>().log = &log;
        return o;
    }
    int Count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }
    // Moves `o` to `in` for a step and back to `out` for another.
    void Visit(SceneObject& o, Vec3 in, Vec3 out) {
        o.GetTransform().SetPosition(in);
        w.Step(kStep);
        o.GetTransform().SetPosition(out);
        w.Step(kStep);
    }
};

enum class Mover { KinematicBody, DynamicBodyNoGravity, NoBody };

struct MoverCase {
    const char* name;
    Mover mover;
    bool moverIsTrigger;
};
void PrintTo(const MoverCase& c, std::ostream* os) { *os << c.name; }

// Takes the parameter interface alone because `Fixture` already derives from `::testing::Test`;
// `TestWithParam` would bring in a second copy of that base.
class TriggerMovers : public Fixture, public ::testing::WithParamInterface<MoverCase> {};

// The game moves its characters by setting transforms; every kind of mover must be seen.
TEST_P(TriggerMovers, MovingIntoATrigger_ReportsOnceOnBothSides_AndAgainAfterLeaving) {
    // The gate spans -1 to 1 on x. The runner is one unit wide, so at -5 it ends at -4.5 and the
    // first three steps must stay silent.
    Box("Gate", {0, 0, 0}, true, {2, 2, 2});
    auto& runner = Box("Runner", {-5, 0, 0}, GetParam().moverIsTrigger);
    if (GetParam().mover != Mover::NoBody) {
        auto& rb = runner.AddComponent<RigidBody>();
        rb.isKinematic = GetParam().mover == Mover::KinematicBody;
        rb.useGravity = false;
    }
    w.Step(kStep, 3);
    EXPECT_TRUE(log.empty());

    // Here the runner spans -1 to 0, well inside the gate. It gets there in one jump with no path
    // in between, so only the new overlap can raise the contact.
    runner.GetTransform().SetPosition({-0.5f, 0, 0});
    w.Step(kStep);
    EXPECT_EQ(log, (std::vector<std::string>{"Gate:Runner", "Runner:Gate"}));

    // Staying inside, and moving within the volume, starts nothing new.
    runner.GetTransform().SetPosition({0.5f, 0.2f, 0});
    w.Step(kStep, 10);
    EXPECT_EQ(log.size(), 2u);

    runner.GetTransform().SetPosition({5, 0, 0});
    // The pair has to be seen apart for it to end; without a step out here the return would count
    // as staying inside, and the counts below would remain at 1.
    w.Step(kStep, 2);
    runner.GetTransform().SetPosition({0, 0, 0});
    w.Step(kStep);
    EXPECT_EQ(Count("Gate:Runner"), 2);
    EXPECT_EQ(Count("Runner:Gate"), 2);
}

// The cases with `NoBody` have no rigid body on either side, and those with `true` set a trigger
// against a trigger. Both kinds must report just as the others do.
INSTANTIATE_TEST_SUITE_P(
    Table, TriggerMovers,
    ::testing::Values(MoverCase{"KinematicBody", Mover::KinematicBody, false},
                      MoverCase{"DynamicBodyNoGravity", Mover::DynamicBodyNoGravity, false},
                      MoverCase{"PlainCollider", Mover::NoBody, false},
                      MoverCase{"KinematicTrigger", Mover::KinematicBody, true},
                      MoverCase{"TriggerWithoutBody", Mover::NoBody, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fixture, EnablingAColliderThatAlreadyOverlaps_CountsAsANewContact) {
    Box("Gate", {0, 0, 0}, true, {2, 2, 2});
    auto& runner = Box("Runner", {0, 0, 0}, false);
    w.Step(kStep);
    ASSERT_EQ(Count("Gate:Runner"), 1);

    auto* c = runner.GetComponent<BoxCollider>();
    // The runner never moves in this test. Switching the collider off ends the pair, so switching
    // it on counts as a new start: 1 contact, then 2, and 3 after the whole object went through
    // the same.
    c->SetEnabled(false);
    w.Step(kStep, 3);
    EXPECT_EQ(Count("Gate:Runner"), 1) << "a disabled collider makes no contact";
    c->SetEnabled(true);
    w.Step(kStep);
    EXPECT_EQ(Count("Gate:Runner"), 2);

    runner.SetActive(false);
    w.Step(kStep, 3);
    runner.SetActive(true);
    w.Step(kStep);
    EXPECT_EQ(Count("Gate:Runner"), 3);
    EXPECT_EQ(Count("Runner:Gate"), 3);
}

TEST_F(Fixture, ContactReachesTheObjectHoldingTheAttachedBody) {
    auto& body = w.Create("Seeker");
    body.AddComponent<RigidBody>().isKinematic = true;
    body.AddComponent<ContactLog>().log = &log;
    // The radar has the collider and its parent has the body. The sphere reaches 1.5 and the spot
    // begins at x = 0.5, so they overlap from the start.
    auto& radar = w.Create("Radar", &body);
    auto& sphere = radar.AddComponent<SphereCollider>();
    sphere.isTrigger = true;
    sphere.radius = 1.5f;
    radar.AddComponent<ContactLog>().log = &log;
    Box("Spot", {1, 0, 0}, false);
    w.Step(kStep);
    // One touch gives three entries: the collider's own object and the body's object each hear of
    // `Spot`, while `Spot` is told of the collider's object, `Radar`, and not of `Seeker`.
    EXPECT_EQ(log, (std::vector<std::string>{"Radar:Spot", "Seeker:Spot", "Spot:Radar"}));
}

TEST_F(Fixture, CollidersOfOneBody_AndOfOneObject_NeverContactEachOther) {
    auto& body = w.Create("Body");
    body.AddComponent<RigidBody>().isKinematic = true;
    body.AddComponent<BoxCollider>();
    body.AddComponent<ContactLog>().log = &log;
    auto& ownTrigger = body.AddComponent<SphereCollider>();
    ownTrigger.isTrigger = true;
    auto& child = Box("Child", {0, 0, 0}, true);
    // Parenting before the first step attaches the child's trigger to the body above it. All three
    // colliders overlap at the origin, so the empty list comes from their shared body and not from
    // distance.
    child.GetTransform().SetParent(&body.GetTransform());
    w.Step(kStep, 2);
    EXPECT_TRUE(log.empty());
}

TEST_F(Fixture, IgnoredLayerPairs_MakeNoContact_OtherPairsStillDo) {
    auto& gate = Box("Gate", {0, 0, 0}, true, {2, 2, 2});
    gate.SetLayer(3);
    auto& ghost = Box("Ghost", {0, 0, 0}, false);
    ghost.SetLayer(5);
    Box("Runner", {0.2f, 0, 0}, false);
    // Set as (3, 5) and read back below as (5, 3): the rule holds for the pair in either order.
    // Layer 5 against itself is left alone.
    w->System<PhysicsWorld>().SetLayerCollision(3, 5, false);
    w.Step(kStep);
    EXPECT_EQ(Count("Gate:Ghost"), 0);
    EXPECT_EQ(Count("Gate:Runner"), 1);
    EXPECT_FALSE(w->System<PhysicsWorld>().LayersCollide(5, 3));
    EXPECT_TRUE(w->System<PhysicsWorld>().LayersCollide(5, 5));
}

TEST_F(Fixture, ScaleOfTheTransform_GrowsTheVolume) {
    Box("Gate", {0, 0, 0}, true);
    auto& ball = w.Create("Ball");
    ball.GetTransform().SetPosition({0, 0, 2});
    ball.AddComponent<SphereCollider>().radius = 0.5f;
    w.Step(kStep);
    EXPECT_TRUE(log.empty());
    // Only x is scaled, yet the sphere has to grow along z. A sphere takes the largest axis of the
    // scale and stays round; before this its near side was at 2 - 0.5 = 1.5, clear of the gate's
    // face at 0.5.
    ball.GetTransform().SetLocalScale({3, 1, 1});  // radius 1.5 reaches z = 0.5
    w.Step(kStep);
    EXPECT_EQ(log, (std::vector<std::string>{"Gate:Ball"}));
}

// A pulsing spot resizes its volume in place every frame; the pair must still start, end and
// start again with the size, the offset centre must follow the scale, and frames in which
// nothing moves must neither report again nor lose the pair.
TEST_F(Fixture, APulsingTrigger_ReportsEachTimeItGrowsOntoAResting_Collider) {
    auto& spot = Box("Spot", {0, 0, 0}, true);
    spot.GetComponent<BoxCollider>()->center = {0, 0, 0.5f};  // scaled with the object: at z = 0.5 * s
    auto& ball = w.Create("Ball");
    ball.GetTransform().SetPosition({0, 0, 3});
    ball.AddComponent<SphereCollider>().radius = 0.5f;
    // Writes the scale on every frame, even when the value is the same, as an animation would.
    // Repeating an equal scale must not restart the pair.
    auto pulse = [&](float s, int frames) {
        for (int i = 0; i < frames; ++i) {
            spot.GetTransform().SetLocalScale({s, s, s});
            w.Step(kStep);
        }
    };
    // At scale 1 the box is centred at z = 0.5 and ends at 1.0, short of the ball's side at 2.5.
    pulse(1.0f, 3);
    EXPECT_TRUE(log.empty());
    pulse(2.8f, 1);  // reaches z = 1.4 + 1.4: past the ball's side at 2.5
    EXPECT_EQ(Count("Spot:Ball"), 1);
    pulse(2.8f, 20);  // nothing moves: asleep, still touching, not reported again
    EXPECT_EQ(Count("Spot:Ball"), 1);
    // Shrinking ends the pair, so the next growth counts as a new contact. The ball stays where it
    // is; the size of the spot alone makes the difference.
    pulse(1.0f, 2);
    pulse(2.8f, 1);
    EXPECT_EQ(Count("Spot:Ball"), 2);
    ball.GetTransform().SetPosition({0, 0, 8});
    w.Step(kStep);
    ball.GetTransform().SetPosition({0, 0, 3});  // the resting spot sees the ball come back
    w.Step(kStep);
    EXPECT_EQ(Count("Spot:Ball"), 3);
}

TEST_F(Fixture, ATriggerMovedUnderABody_ReportsToTheBodysObjectFromThen) {
    auto& body = w.Create("Seeker");
    body.AddComponent<RigidBody>().isKinematic = true;
    body.AddComponent<ContactLog>().log = &log;
    auto& radar = Box("Radar", {0, 0, 0}, true);
    Box("Wall", {3, 0, 0}, false);
    w.Step(kStep);
    // Done after a step, so the trigger has already been simulated on its own and must change to
    // the body's object now. At 2.5 it spans 2 to 3 and overlaps the wall, which begins at 2.5.
    radar.GetTransform().SetParent(&body.GetTransform());
    radar.GetTransform().SetLocalPosition({2.5f, 0, 0});
    w.Step(kStep);
    EXPECT_EQ(Count("Radar:Wall"), 1);
    EXPECT_EQ(Count("Seeker:Wall"), 1) << "the body's object hears what its new child touches";
}

// Many colliders on one object: each pair is its own contact, heard by the listeners the object
// has at the time, however they came and went.
TEST_F(Fixture, CollidersOfOneObject_EachMakeAContact_HeardByTheListenersItHasThen) {
    Box("Gate", {0, 0, 0}, true, {4, 2, 4});
    auto& crowd = w.Create("Crowd");
    crowd.GetTransform().SetPosition({20, 0, 0});
    for (float x : {-1.0f, 0.0f, 1.0f}) crowd.AddComponent<BoxCollider>().center = {x, 0, 0};
    w.Step(kStep);
    auto& late = crowd.AddComponent<ContactLog>();
    late.log = &log;
    auto visit = [&] { Visit(crowd, {0, 0, 0}, {20, 0, 0}); };
    visit();
    EXPECT_EQ(Count("Crowd:Gate"), 3);
    EXPECT_EQ(Count("Gate:Crowd"), 3);
    w->DestroyImmediate(late);
    crowd.AddComponent<ContactLog>().log = &log;
    auto& off = crowd.AddComponent<ContactLog>();
    off.log = &log;
    off.SetEnabled(false);
    visit();
    EXPECT_EQ(Count("Crowd:Gate"), 6) << "the destroyed listener and the disabled one hear nothing";
    EXPECT_EQ(Count("Gate:Crowd"), 6);
}

// A body switched off still owns its colliders' contacts; destroyed, it hears no more of them.
TEST_F(Fixture, ABodySwitchedOff_HearsItsCollidersContacts_UntilItIsDestroyed) {
    auto& body = w.Create("Seeker");
    auto& rb = body.AddComponent<RigidBody>();
    rb.SetEnabled(false);
    body.AddComponent<ContactLog>().log = &log;
    auto& radar = w.Create("Radar", &body);
    radar.AddComponent<SphereCollider>().isTrigger = true;
    auto& spot = Box("Spot", {10, 0, 0}, false);
    auto visit = [&] { Visit(spot, {0, 0, 0}, {10, 0, 0}); };
    visit();
    EXPECT_EQ(Count("Seeker:Spot"), 1);
    w->Destroy(rb);
    w.Step(kStep);
    visit();
    EXPECT_EQ(Count("Seeker:Spot"), 1);
    EXPECT_EQ(Count("Spot:Radar"), 2);
}

TEST_F(Fixture, CapsuleAlongItsDirection_ReachesWhatItsHeightCovers) {
    Box("Gate", {0, 0, 0}, true);
    auto& pole = w.Create("Pole");
    pole.GetTransform().SetPosition({0, 0, 2.2f});
    auto& cap = pole.AddComponent<CapsuleCollider>();
    cap.radius = 0.2f;
    cap.height = 2.0f;  // along y: reaches z = 2.0 only
    w.Step(kStep);
    EXPECT_TRUE(log.empty());
    cap.direction = 2;  // along z: reaches z = 1.2, short of the box at 0.5
    w.Step(kStep);
    EXPECT_TRUE(log.empty());
    // The height includes the round ends, so half of it is the whole reach: 2.2 - 4 / 2 = 0.2,
    // inside the box's face at 0.5. The radius is not added on top.
    cap.height = 4.0f;  // reaches z = 0.2
    w.Step(kStep);
    EXPECT_EQ(log, (std::vector<std::string>{"Gate:Pole"}));
}

// Pairs starting in one step are heard in the order the colliders became live, whatever order
// the broadphase finds them in: by pair, lower id first, both sides of a pair in turn. A collider
// switched off and on is live anew and comes last.
TEST_F(Fixture, PairsStartingInOneStep_AreHeardInTheOrderTheirCollidersBecameLive) {
    auto& a = Box("A", {20, 0, 0.6f}, false);
    auto& gate = Box("Gate", {20, 0, 0}, true, {2, 2, 2});
    Box("B", {20, 0, -0.6f}, false);
    Box("C", {20.6f, 0, 0}, false);
    w.Step(kStep);
    log.clear();
    auto visit = [&] { Visit(gate, {0, 0, 0}, {20, 0, 0}); };
    visit();
    EXPECT_EQ(log, (std::vector<std::string>{"A:Gate", "Gate:A", "Gate:B", "B:Gate", "Gate:C", "C:Gate"}));

    auto* first = a.GetComponent<BoxCollider>();
    first->SetEnabled(false);
    w.Step(kStep);
    first->SetEnabled(true);
    w.Step(kStep);
    log.clear();
    visit();
    EXPECT_EQ(log, (std::vector<std::string>{"Gate:B", "B:Gate", "Gate:C", "C:Gate", "Gate:A", "A:Gate"}));
}

// The simulation moves a body after its colliders' volumes were posed for the step: what the body
// carries must follow its written pose in that same step, or its contacts come a step late.
TEST_F(Fixture, WhatAFallingBodyCarries_StartsItsContactInTheStepThatMovesItIn) {
    struct Case {
        const char* name;
        bool riderIsTrigger;  // a trigger child of the body, or the body's own solid sphere
    };
    for (const Case& c : {Case{"solid sphere into a trigger", false}, Case{"trigger child onto a solid box", true}}) {
        SCOPED_TRACE(c.name);
        test::TestWorld world;
        std::vector<std::string> heard;
        auto& crate = world.Create("Crate");
        crate.GetTransform().SetPosition({0, 3, 0});
        crate.AddComponent<SphereCollider>().radius = 0.5f;
        crate.AddComponent<RigidBody>();
        SceneObject* rider = &crate;
        if (c.riderIsTrigger) {
            rider = &world.Create("Radar", &crate);
            rider->GetTransform().SetLocalPosition({3, 0, 0});
            auto& s = rider->AddComponent<SphereCollider>();
            s.radius = 0.5f;
            s.isTrigger = true;
        }
        auto& below = world.Create("Below");
        below.GetTransform().SetPosition({rider->GetTransform().Position().x, 0, 0});
        below.AddComponent<BoxCollider>().isTrigger = !c.riderIsTrigger;
        below.AddComponent<ContactLog>().log = &heard;

        const float top = 0.5f, r = 0.5f;
        for (int step = 0; step < 60 && heard.empty(); ++step) {
            world.Step(kStep);
            const float gap = rider->GetTransform().Position().y - r - top;
            if (gap > 0.01f && !heard.empty()) ADD_FAILURE() << "reported while apart, step " << step;
            if (gap < -0.01f && heard.empty()) {
                ADD_FAILURE() << "not reported in the step it moved in, step " << step;
                break;
            }
        }
        EXPECT_EQ(heard, (std::vector<std::string>{"Below:" + rider->Name()}));
    }
}

// A handler that destroys or deactivates things mid-delivery must not crash or deliver to the dead.
class Destroyer : public Component {
public:
    int contacts = 0;
    bool deactivateOther = false;
    void OnTriggerContact(Collider& other) override {
        ++contacts;
        if (deactivateOther) other.Owner().SetActive(false);
        else GetWorld().Destroy(other.Owner());
    }
};

TEST_F(Fixture, HandlerThatDestroysOrDeactivatesTheOtherSide_StopsItsContacts) {
    for (bool deactivate : {false, true}) {
        // Both rounds use the same names, so entries left from the first would spoil the counts of
        // the second.
        log.clear();
        auto& gate = w.Create("Gate");
        gate.AddComponent<BoxCollider>().isTrigger = true;
        auto& d = gate.AddComponent<Destroyer>();
        d.deactivateOther = deactivate;
        Box("A", {0, 0, 0}, false);
        Box("B", {0.1f, 0, 0}, false);
        // More steps than one delivery needs, so that a contact repeated with a removed object
        // would push the count above 2.
        w.Step(kStep, 5);
        EXPECT_EQ(d.contacts, 2) << deactivate;
        // Deactivating silences `A` and `B` at once, before their own side is delivered, hence 0.
        // Destroying takes effect later, so both still record the gate, hence 2.
        EXPECT_EQ(Count("A:Gate") + Count("B:Gate"), deactivate ? 0 : 2)
            << "a destroyed object's components still run until the end of the frame";
        // The gate would otherwise still be there to touch the boxes of the next round.
        w->Destroy(gate);
        w.Step(kStep);
    }
}

} // namespace
