/*
 * Loads small JSON scenes that place props by template name and checks the objects built from
 * them, their tint, and the refusal of templates that contain themselves. The fixture writes the
 * templates to a scratch directory, and each test then opens a JsonWorld on that directory and
 * loads a scene from text. Templates therefore have to be on disk before LoadText runs. Failures
 * are read from the world's problem list, whose exact wording the cycle tests compare.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>

#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"
#include "game/gameplay/PropInstance.h"
#include "support/JsonWorld.h"
#include "support/Scratch.h"

using namespace hs;
namespace fs = std::filesystem;

namespace {

// Templates of props: a plain one, one that holds a prop of itself, and two that hold each other.
class PropInstanceTest : public ::testing::Test {
protected:
    // Root handed to JsonWorld; templates are looked up below it as resources/<name>.json.
    fs::path dir;
    void SetUp() override {
        dir = test::ScratchDir("prop-instance");
        fs::create_directories(dir / "resources");
        Write("Lamp", R"({ "name": "Lamp", "children": [ { "name": "Pole" }, { "name": "Light" } ] })");
        Write("Loop", R"({ "name": "Loop", "components": [ { "type": "PropInstance", "prop": "Loop" } ] })");
        Write("Ping", R"({ "name": "Ping", "components": [ { "type": "PropInstance", "prop": "Pong" } ] })");
        Write("Pong", R"({ "name": "Pong", "components": [ { "type": "PropInstance", "prop": "Ping" } ] })");
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // world reads it. An existing file of the same name is replaced.
    void Write(const std::string& name, const char* json) { std::ofstream(dir / "resources" / (name + ".json")) << json; }
    // The name is pasted between two raw strings without escaping, so it must not contain quotes
    // or backslashes.
    static std::string Scene(const std::string& prop) {
        return R"({ "objects": [ { "name": "Spot", "components": [ { "type": "PropInstance", "prop": ")" + prop +
               R"(" } ] } ] })";
    }
};

TEST_F(PropInstanceTest, Creation_BuildsTheTemplateAsChildren) {
    test::JsonWorld w(dir.string());
    ASSERT_TRUE(w.LoadText(Scene("Lamp"))) << (w.Problems().empty() ? "" : w.Problems().front());
    // The template's root becomes a child of the placing object under its own name, which gives
    // the path Spot, Lamp, Pole.
    EXPECT_NE(w->Find("Spot/Lamp/Pole"), nullptr);
    EXPECT_NE(w->Find("Spot/Lamp/Light"), nullptr);
}

// A tinted prop draws every renderer of its look in the tint, over whatever colours the
// look's own materials give; an untinted one leaves them alone.
TEST_F(PropInstanceTest, ATint_ColoursEveryRendererOfTheLook) {
    // One renderer sits on the root and one on a child, so a tint applied only to the root would
    // be caught at the Lid.
    Write("Can", R"({ "name": "Can", "components": [ { "type": "MeshRenderer", "mesh": "Box" } ],
                      "children": [ { "name": "Lid", "components": [ { "type": "MeshRenderer", "mesh": "Box" } ] } ] })");
    test::JsonWorld w(dir.string());
    ASSERT_TRUE(w.LoadText(R"({ "objects": [
        { "name": "Blue", "components": [ { "type": "PropInstance", "prop": "Can", "tint": [0.25, 0.45, 1, 1] } ] },
        { "name": "Plain", "components": [ { "type": "PropInstance", "prop": "Can" } ] } ] })"))
        << (w.Problems().empty() ? "" : w.Problems().front());
    for (const char* path : {"Blue/Can", "Blue/Can/Lid"}) {
        const Renderer* r = w->Find(path)->GetComponent<Renderer>();
        ASSERT_TRUE(r) << path;
        // Black is the fallback for a block without "color", so a missing tint cannot pass as the
        // expected blue.
        EXPECT_EQ(r->PropertyBlock().GetColor("color", Color::Black()), (Color{0.25f, 0.45f, 1, 1})) << path;
    }
    for (const char* path : {"Plain/Can", "Plain/Can/Lid"}) EXPECT_FALSE(w->Find(path)->GetComponent<Renderer>()->HasPropertyBlock()) << path;
    EXPECT_EQ(PropInstance::TintKey(Color::Clear()), "");
    // Channels are scaled to 255 and rounded: 0.25 gives 63.75, so 64 or 40 in hex; 0.45 gives
    // 114.75, so 115 or 73; 1 gives ff. The key starts with a space, and the full alpha here adds
    // no digits.
    EXPECT_EQ(PropInstance::TintKey({0.25f, 0.45f, 1, 1}), " #4073ff");
}

struct CycleCase {
    const char* name;
    const char* prop;
    const char* line;  // the problem naming the cycle, as the file that closes it reports it
};
// GoogleTest finds this overload by the argument's namespace and prints the case name instead of
// raw bytes.
void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.name; }

// The base is a plain Test fixture, so the parameter is mixed in through WithParamInterface; the
// inherited SetUp still writes the looping templates.
class PropCycle : public PropInstanceTest, public ::testing::WithParamInterface<CycleCase> {};

// Built, such a template would hold itself without end: the loader refuses the placing scene.
TEST_P(PropCycle, ATemplateThatContainsItself_IsRefusedWithTheCycleNamed) {
    const CycleCase& c = GetParam();
    test::JsonWorld w(dir.string());
    EXPECT_FALSE(w.LoadText(Scene(c.prop)));
    // Refusal is complete: not even the Spot object that places the prop stays in the world.
    EXPECT_TRUE(w->Objects().empty());
    const auto& p = w.Problems();
    EXPECT_NE(std::find(p.begin(), p.end(), c.line), p.end()) << ::testing::PrintToString(p);
    // The cycle is reported where it closes, and a second problem points at the field of the scene
    // that asked for the template, so both ends can be found.
    EXPECT_NE(std::find(p.begin(), p.end(),
                        "test.json: /objects/0/components/0/prop: template \"" + std::string(c.prop) + "\" has problems"),
              p.end())
        << ::testing::PrintToString(p);
}

// The chain in brackets lists the files in the order they were entered. Ping leads to Pong, and
// Pong refers back to Ping, so the report comes from Pong.json although the scene placed Ping. The
// case names become test name suffixes and must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Table, PropCycle,
    ::testing::Values(CycleCase{"Itself", "Loop",
                                "resources/Loop.json: /components/0/prop: template \"Loop\" contains itself "
                                "(resources/Loop.json > resources/Loop.json)"},
                      CycleCase{"ThroughAnother", "Ping",
                                "resources/Pong.json: /components/0/prop: template \"Ping\" contains itself "
                                "(resources/Ping.json > resources/Pong.json > resources/Ping.json)"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
