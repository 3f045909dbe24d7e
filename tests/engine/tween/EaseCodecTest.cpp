/*
 * Checks that component fields of type Ease are read from scene JSON by name, and that a bad value
 * makes the load fail with one line naming file and field. A probe component is registered with
 * two such fields, Scene wraps field text into a one-object scene, and a JsonWorld loads it.
 */
#include <gtest/gtest.h>

#include "engine/data/Reflect.h"
#include "engine/tween/EaseCodec.h"
#include "support/JsonWorld.h"

using namespace hs;

namespace {

struct EasedProbe : Component {
    Ease easeIn = Ease::OutCubic;
    Ease easeOut = Ease::OutCubic;
};

} // namespace

HS_COMPONENT(EasedProbe) {
    type.Field("easeIn", &EasedProbe::easeIn);
    type.Field("easeOut", &EasedProbe::easeOut);
}

namespace {

// The text lands right behind the type's value, so it has to bring its own leading comma.
std::string Scene(const std::string& fields) {
    return R"({ "objects": [ { "name": "P", "components": [ { "type": "EasedProbe" )" + fields + " } ] } ] }";
}

TEST(EaseCodec, ReadsNamesAndKeepsTheDefaultWhereUnset) {
    test::JsonWorld w;
    ASSERT_TRUE(w.LoadText(Scene(R"(, "easeIn": "InOutSine")"))) << ::testing::PrintToString(w.Problems());
    auto* p = w.Get("P").GetComponent<EasedProbe>();
    EXPECT_EQ(p->easeIn, Ease::InOutSine);
    EXPECT_EQ(p->easeOut, Ease::OutCubic);
}

struct BadCase {
    const char* value;
    const char* expected;  // in the one problem line
};

TEST(EaseCodec, RefusesBadNamesNamingTheField) {
    const BadCase cases[] = {
        {R"("outcubic")", "did you mean \"OutCubic\""},
        {R"("Wobbly")", "unknown easing \"Wobbly\""},
        {"3", "expected an easing name"},
    };
    for (const auto& c : cases) {
        // A fresh world for each case keeps the problems of earlier cases out of the count.
        test::JsonWorld w;
        // The values carry their own JSON quotes, so 3 arrives as a number and not as a name.
        EXPECT_FALSE(w.LoadText(Scene(std::string(R"(, "easeOut": )") + c.value)));
        ASSERT_EQ(w.Problems().size(), 1u) << c.value;
        const std::string& line = w.Problems()[0];
        EXPECT_NE(line.find("test.json"), std::string::npos) << line;
        EXPECT_NE(line.find("easeOut"), std::string::npos) << line;
        EXPECT_NE(line.find(c.expected), std::string::npos) << line;
    }
}

} // namespace
