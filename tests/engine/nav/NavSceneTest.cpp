/*
 * Loads a level from JSON text and checks that navigation, physics and triggers work together when
 * the objects come from data and not from code. The loader first prepares a blueprint, collecting
 * problems, and only a good one is built into a world. A seeker then walks round a wall into a
 * trigger, while a small component on it records each contact by name. The second test feeds in
 * wrong values and expects no blueprint and a problem for each.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/data/DataLoader.h"
#include "engine/data/Reflect.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

namespace hs {

// Notes the names of the triggers its object touches.
class TouchNotes : public Component {
public:
    std::vector<std::string> touched;
    // Names are kept in order and repeated, so a contact reported twice shows up as two entries.
    void OnTriggerContact(Collider& other) override { touched.push_back(other.Owner().Name()); }
};
// Makes the type known to the loader by name, as the level's data asks for it; the empty body
// means that it has no fields to read.
HS_COMPONENT(TouchNotes) {}

} // namespace hs

using namespace hs;

namespace {

// A floor, a wall across the way, a trigger behind it and a seeker set up entirely from data.
const char* kLevel = R"({ "objects": [
  { "name": "Floor", "components": [
      { "type": "BoxCollider", "center": [0, -0.5, 0], "size": [20, 1, 20] },
      { "type": "NavWalkable" } ] },
  { "name": "Wall", "components": [
      { "type": "NavObstacle", "center": [0, 1, 0], "size": [1, 2, 10], "useColliderBounds": false } ] },
  { "name": "Gate", "components": [
      { "type": "BoxCollider", "isTrigger": true, "center": [5, 1, 0], "size": [1, 2, 1] } ] },
  { "id": "seeker", "name": "Seeker", "components": [
      { "type": "RigidBody", "isKinematic": true, "useGravity": false, "collisionDetectionMode": "ContinuousSpeculative" },
      { "type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.4, "height": 2 },
      { "type": "SphereCollider", "isTrigger": true, "radius": 2.5, "enabled": false },
      { "type": "NavAgent", "speed": 6, "acceleration": 0, "radius": 0.4 },
      { "type": "TouchNotes" } ] } ] })";

TEST(NavScene, SeekerFromDataWalksAroundTheWallIntoTheTrigger) {
    test::TestWorld w;
    DataLoader loader(HS_TEST_DATA_DIR);
    std::vector<std::string> problems;
    auto bp = loader.PrepareText("level.json", kLevel, problems);
    ASSERT_TRUE(bp) << (problems.empty() ? "" : problems.front());
    loader.Build(w.world(), *bp);
    SceneObject& seeker = w.Get("Seeker");
    // The data gives the seeker no place, so it is put across the wall from the gate before it
    // gets a destination.
    seeker.GetTransform().SetPosition({-5, 0, 0});
    auto* agent = seeker.GetComponent<NavAgent>();
    auto* notes = seeker.GetComponent<TouchNotes>();
    ASSERT_TRUE(agent && notes);
    EXPECT_EQ(seeker.GetComponent<RigidBody>()->collisionDetectionMode, CollisionDetectionMode::ContinuousSpeculative);
    EXPECT_FALSE(seeker.GetComponent<SphereCollider>()->Enabled());

    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
    EXPECT_GT(agent->RemainingDistance(), 14);
    // About 15 m at 6 m/s take some 2.5 s, so the agent has arrived and then stood inside the gate
    // for a while. A single entry shows that staying there is not reported again.
    w.Run(3.0f);
    EXPECT_FALSE(agent->HasPath());
    EXPECT_EQ(notes->touched, (std::vector<std::string>{"Gate"}));

    // The radar switched on where it already overlaps the gate (and the floor) reports them afresh.
    seeker.GetComponent<SphereCollider>()->SetEnabled(true);
    // The sphere of radius 2.5 around the seeker's feet reaches both floor and gate. The gate is
    // noted a second time although the capsule is still inside it, because the sphere is a new
    // contact of its own.
    w.Step(0.02f);
    EXPECT_EQ(notes->touched, (std::vector<std::string>{"Gate", "Floor", "Gate"}));
}

TEST(NavScene, BadPhysicsFieldsInData_AreRefusedNamingTheField) {
    DataLoader loader(HS_TEST_DATA_DIR);
    std::vector<std::string> problems;
    auto bp = loader.PrepareText("bad.json", R"({ "objects": [ { "name": "B", "components": [
        { "type": "RigidBody", "collisionDetectionMode": "Sideways" },
        { "type": "BoxCollider", "size": "big" } ] } ] })", problems);
    EXPECT_FALSE(bp);
    // Both problems come back from one call, in the order of the components, so the first bad
    // field does not hide the second.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("collisionDetectionMode"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("size"), std::string::npos) << problems[1];
}

} // namespace
