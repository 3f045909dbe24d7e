#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/gameplay/PropInstance.h"
#include "support/JsonWorld.h"
#include "support/Scratch.h"

using namespace hs;
namespace fs = std::filesystem;

namespace {

// Templates of props: a plain one, one that holds a prop of itself, and two that hold each other.
class PropInstanceTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = test::ScratchDir("prop-instance");
        fs::create_directories(dir / "resources");
        Write("Lamp", R"({ "name": "Lamp", "children": [ { "name": "Pole" }, { "name": "Light" } ] })");
        Write("Loop", R"({ "name": "Loop", "components": [ { "type": "PropInstance", "prop": "Loop" } ] })");
        Write("Ping", R"({ "name": "Ping", "components": [ { "type": "PropInstance", "prop": "Pong" } ] })");
        Write("Pong", R"({ "name": "Pong", "components": [ { "type": "PropInstance", "prop": "Ping" } ] })");
    }
    void Write(const std::string& name, const char* json) { std::ofstream(dir / "resources" / (name + ".json")) << json; }
    static std::string Scene(const std::string& prop) {
        return R"({ "objects": [ { "name": "Spot", "components": [ { "type": "PropInstance", "prop": ")" + prop +
               R"(" } ] } ] })";
    }
    static int Depth(SceneObject& o) {
        int d = 0;
        for (Transform* t = &o.GetTransform(); t->ChildCount() > 0; t = t->Child(0)) ++d;
        return d;
    }
};

TEST_F(PropInstanceTest, Creation_BuildsTheTemplateAsChildren) {
    test::JsonWorld w(dir.string());
    ASSERT_TRUE(w.LoadText(Scene("Lamp"))) << (w.Problems().empty() ? "" : w.Problems().front());
    EXPECT_NE(w->Find("Spot/Lamp/Pole"), nullptr);
    EXPECT_NE(w->Find("Spot/Lamp/Light"), nullptr);
}

struct CycleCase {
    const char* name;
    const char* prop;
    int depth;  // levels built below the placing object before the repeat is refused
};
void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.name; }

class PropCycle : public PropInstanceTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(PropCycle, ATemplateThatContainsItself_IsBuiltOnceAndNamedInOneLine) {
    const CycleCase& c = GetParam();
    LogCapture log;
    test::JsonWorld w(dir.string());
    ASSERT_TRUE(w.LoadText(Scene(c.prop)));
    EXPECT_EQ(Depth(w.Get("Spot")), c.depth);
    ASSERT_EQ(log.Lines().size(), 1u) << (log.Lines().empty() ? "" : log.Lines().back());
    EXPECT_TRUE(log.Contains("resources/" + std::string(c.prop) + ".json")) << log.Lines().front();
    EXPECT_TRUE(log.Contains("prop")) << log.Lines().front();
}

INSTANTIATE_TEST_SUITE_P(Table, PropCycle,
                         ::testing::Values(CycleCase{"Itself", "Loop", 1}, CycleCase{"ThroughAnother", "Ping", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
