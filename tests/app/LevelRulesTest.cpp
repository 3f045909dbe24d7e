/*
 * Damages a copy of a shipped level, writes it to a scratch data directory and runs the checker on
 * it in-process, expecting status 2 and a message that places the fault. The table pairs each edit
 * with the text it must produce, and the helpers find the object, component or props to edit
 * inside the level's JSON. A last test does the same for a campaign file and also runs the shipped
 * campaign, which must give status 0.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "app/Check.h"
#include "support/ScratchData.h"

using namespace hs;

namespace {

struct RuleCase {
    const char* name;
    // Edits the level in place, before it is written out.
    std::function<void(Json& level)> breakIt;
    std::vector<std::string> problems;  // each must be in the output, as "pointer: message" parts
    // Rows that leave this out get Level1; the lookalike and colour rows name another level
    // because their edits need objects found there.
    const char* level = "Level1";       // the shipped level it breaks
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// Throws when the object or component is not there, so a renamed object in a shipped level fails
// the test by name and not through a null pointer. The reference points into the level and lets a
// row assign through it.
Json& Component(Json& level, const std::string& object, const std::string& type) {
    Json* o = test::FindObject(level, object);
    if (!o) throw std::runtime_error("no " + object);
    Json* c = test::FindComponent(*o, type);
    if (!c) throw std::runtime_error("no " + type + " on " + object);
    return *c;
}

// Removes, at any depth, the objects whose prop name contains kind. With keepDisguises, objects
// whose id starts with "disguise" stay, so the stage still has its cards' disguise objects and
// lacks only the clues.
void RemoveProps(Json& list, const std::string& kind, bool keepDisguises) {
    for (auto it = list.begin(); it != list.end();) {
        Json* p = test::FindComponent(*it, "PropInstance");
        // An object without an id reads as an empty string and so does not count as a disguise.
        bool disguise = it->value("id", std::string()).rfind("disguise", 0) == 0;
        if (p && p->value("prop", std::string()).find(kind) != std::string::npos && !(keepDisguises && disguise)) {
            // erase returns the element after the removed one, so the loop must go on without the
            // increment or it would skip a sibling. The removed object's children go with it.
            it = list.erase(it);
            continue;
        }
        if (it->contains("children")) RemoveProps((*it)["children"], kind, keepDisguises);
        ++it;
    }
}

class LevelRule : public ::testing::TestWithParam<RuleCase> {};

// The shipped level, broken one way at a time: --check names each fault, where it is and why.
TEST_P(LevelRule, ABrokenLevelIsRefusedNamingTheFault) {
    const RuleCase& c = GetParam();
    // A directory for each case keeps one case's Broken scene from overwriting another's.
    auto dir = test::ScratchDataDir(std::string("rules-") + c.name);
    Json level = test::ShippedScene(c.level);
    c.breakIt(level);
    auto file = test::WriteScene(dir, "Broken", level).string();
    std::ostringstream out;
    EXPECT_EQ(app::RunCheck({file}, dir.string(), out), 2);
    // Each text only has to occur somewhere, so further complaints caused by the same edit do not
    // fail the case. The full output is printed on a mismatch.
    for (const std::string& p : c.problems) EXPECT_NE(out.str().find(p), std::string::npos) << p << "\n" << out.str();
}

// Pointers count from 0 and messages from 1, so correctShifter/1 is stage 2. Level1 has 3 stages
// and needs 3 + 1 = 4 route points; erasing index 3 leaves 3. Pushing a fourth stage raises the
// need to 5 while 4 are held. Expected texts often start partway through a pointer, so they do not
// depend on an object's index. One ends in a newline, which demands that nothing follows on that
// line: the clause about outnumbering must be absent.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelRule,
    ::testing::Values(
        RuleCase{"RightCardOutsideTheRow",
                 [](Json& l) { Component(l, "GameManager", "GameManager")["correctShifter"][1] = 5; },
                 {"/objects/0/components/0/correctShifter/1: stage 2's right card 5 is not a card of the row (cards 1 to 3)"}},
        RuleCase{"RoutePointTooFew",
                 [](Json& l) { Component(l, "Runner", "PlayerController")["scenePoints"].erase(3); },
                 {"/scenePoints: holds 3 route points (one per stage and one for the escape); 3 stages need 4"}},
        RuleCase{"StopTriggerMissing", [](Json& l) { (*test::FindObject(l, "Second"))["name"] = "Second stop"; },
                 {"correctShifter/1: stage 2 has no stop trigger"}},
        RuleCase{"DisguiseObjectMissing",
                 [](Json& l) { Component(l, "HideSpot2", "HidePosition")["transforms"].erase(2); },
                 {"/transforms: stage 2's spot holds 2 disguise objects for 3 cards"}},
        RuleCase{"PatrolTooShort", [](Json& l) { Component(l, "Seeker", "EnemyController")["targets"].erase(7); },
                 {"/targets: holds 7 patrol points; 3 stages and 4 EnemyChase triggers need 8"}},
        RuleCase{"CatchPointsAndCaughtPlacesShort",
                 [](Json& l) {
                     // Two lists are cut in one case to show that the check goes on after its
                     // first finding and reports both. Each drops from 3 entries to 2. The keys
                     // must match the level data letter for letter.
                     Component(l, "Seeker", "EnemyController")["catchPos"].erase(2);
                     Component(l, "GameManager", "GameManager")["hidePositons"].erase(2);
                 },
                 {"/catchPos: holds 2 catch points; 3 stages need 3", "/hidePositons: holds 2 caught places; 3 stages need 3"}},
        RuleCase{"WrongKindBesideTheSpot",
                 [](Json& l) {
                     // Bush is already the kind of one of stage 1's wrong cards, so adding a
                     // single bush near the spot is enough. It goes at the end of the list,
                     // leaving the other objects' indices alone.
                     l["objects"].push_back(Json::parse(
                         R"({"name": "Stray", "position": [5, 0, 24], "components": [{"type": "PropInstance", "prop": "Bush"}]})"));
                 },
                 {"components/0/prop: stage 1: 'Stray', of wrong card 1's kind (Bush), is in the hide shot at 9:19.5, 9:16, 3:4 and 16:9"}},
        // A wrong card's kind far off, but in the picture, misleads as much as one beside the spot.
        RuleCase{"WrongKindTreeInView",
                 [](Json& l) {
                     // Changing the disguise object's prop changes the wrong card's kind with it:
                     // the expected message speaks of Tree where the row above has Bush.
                     Json* bush = test::FindObject(l, "Bush");  // stage 1's first disguise object
                     (*test::FindComponent(*bush, "PropInstance"))["prop"] = "Tree";
                     // Stands at z 45, against 24 for the stray bush. The expected text stops
                     // after the first aspect ratio, so it leaves open which others show the tree.
                     l["objects"].push_back(Json::parse(
                         R"({"name": "Far Tree", "position": [-6, 0, 45], "components": [{"type": "PropInstance", "prop": "Tree"}]})"));
                 },
                 {"stage 1: 'Far Tree', of wrong card 1's kind (Tree), is in the hide shot at 9:19.5"}},
        RuleCase{"NoClueOfTheRightKind", [](Json& l) { RemoveProps(l["objects"], "Traffic Cone", true); },
                 {"stage 3: no prop of the right card's kind (Traffic Cone) to show in the hide shot at 9:19.5, 9:16, 3:4 and 16:9; "
                  "the picture needs 2 clues"}},
        // Clues a wide window shows but a phone held upright cuts off.
        RuleCase{"CluesOffThePortraitFrame",
                 [](Json& l) {
                     // Iterates by reference so the edit reaches the level itself. Every clue with
                     // this prefix moves to x 8.5, keeping its other coordinates, though the row
                     // asks only for the message about the first.
                     for (Json& o : (*test::FindObject(l, "Clues"))["children"])
                         if (o["name"].get<std::string>().rfind("Trash Can Clue1_", 0) == 0) o["position"][0] = 8.5;
                 },
                 {"stage 1: clue 'Trash Can Clue1_0' (Trash Can) is not wholly in the hide shot above the card row, 3% of its height "
                  "tall, at 9:19.5"}},
        RuleCase{"AFourthStageWithNothingOfItsOwn",
                 [](Json& l) { Component(l, "GameManager", "GameManager")["correctShifter"].push_back(1); },
                 {"stage 4 has no card contents (laterStages entry 0)", "correctShifter/3: stage 4 has no hiding spot",
                  "correctShifter/3: stage 4 has no stop trigger", "holds 4 route points (one per stage and one for the escape); 4 stages need 5"}},
        RuleCase{"NoStageAtAll", [](Json& l) { Component(l, "GameManager", "GameManager")["correctShifter"] = Json::array(); },
                 {"correctShifter: a level needs at least one stage"}},
        // Among lookalikes a wrong kind may show only while the right kind outnumbers it by two:
        // three barrels stand beside one crate; two would not.
        RuleCase{"LookalikeNotOutnumbered", [](Json& l) { (*test::FindObject(l, "Barrel Clue1_0"))["position"][1] = -30; },
                 {"stage 1: 'Crate Lookalike1_3', of wrong card 1's kind (Crate), is in the hide shot at 9:19.5, 9:16, 3:4 and 16:9, "
                  "where the right kind does not outnumber it by 2"},
                 "Level14"},
        RuleCase{"LookalikeBesideASpotThatIsNotAmongLookalikes",
                 [](Json& l) { Component(l, "HideSpot1", "HidePosition")["lookalikes"] = false; },
                 {"stage 1: 'Crate Lookalike1_3', of wrong card 1's kind (Crate), is in the hide shot at 9:19.5, 9:16, 3:4 and 16:9\n"},
                 "Level14"},
        // In a stage of colours a clue is of the card whose colour it has: a red stone beside the
        // blue ones is the red card's kind.
        RuleCase{"ClueOfAWrongCardsColour",
                 [](Json& l) { (*test::FindComponent(*test::FindObject(l, "Rock Clue2_0"), "PropInstance"))["tint"] = Json::parse("[0.95, 0.22, 0.2, 1]"); },
                 {"stage 2: 'Rock Clue2_0', of wrong card 1's kind (Rock), is in the hide shot at 9:19.5, 9:16, 3:4 and 16:9"},
                 "Level15"}));

// The campaign names levels that are there, each once; the shipped one does.
TEST(CampaignRule, ACampaignNamingAMissingOrRepeatedLevelIsRefused) {
    auto dir = test::ScratchDataDir("rules-campaign");
    std::string file = (dir / "Campaign.json").string();
    std::ofstream(file) << R"({ "type": "Campaign", "levels": ["Level1", "Nowhere", "Level1"] })";
    // Level1 has to be present in the scratch directory so that entries 0 and 2 can be found and
    // only "Nowhere" is missing. The repeat is reported at the second mention, index 2.
    test::WriteScene(dir, "Level1", test::ShippedScene("Level1"));
    std::ostringstream out;
    EXPECT_EQ(app::RunCheck({file}, dir.string(), out), 2);
    EXPECT_NE(out.str().find("/levels/1: no such level 'Nowhere' (scenes/Nowhere.json)"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("/levels/2: level 'Level1' is in the campaign twice"), std::string::npos) << out.str();
    // A stream of its own, so a failure here prints only what was said about the shipped campaign.
    std::ostringstream shipped;
    EXPECT_EQ(app::RunCheck({HS_TEST_DATA_DIR "/assets/data/Campaign.json"}, HS_TEST_DATA_DIR, shipped), 0) << shipped.str();
}

} // namespace
