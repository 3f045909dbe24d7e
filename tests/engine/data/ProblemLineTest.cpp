/*
 * Checks that text quoted from input files cannot break, flood or forge the one-line problem
 * format.
 */
#include <gtest/gtest.h>

#include "engine/data/DataLimits.h"

using namespace hs;

namespace {

TEST(ProblemLine, QuotedTextIsEscapedAndCutOnACharacterBoundary) {
    struct Case {
        std::string text, echoed;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"a\nb\tc\rd\x1b[31m\x7f", "a\\nb\\tc\\rd\\x1b[31m\\x7f"},
        {std::string(100, 'x'), std::string(80, 'x') + "..."},
        // 79 ASCII bytes then two-byte letters: the cut never splits one.
        {std::string(79, 'x') + "\xc3\xa9\xc3\xa9", std::string(79, 'x') + "..."},
    };
    for (const Case& c : cases) EXPECT_EQ(EchoText(c.text), c.echoed) << c.text;
}

TEST(ProblemLine, ALineStaysOneShortLineAndKeepsTheLoadersMarker) {
    // Ten mebibytes of text are followed by a fake second line; the extra 3 below allows for
    // "...".
    std::string line = ProblemLine("f.json: /a: " + std::string(10 << 20, 'y') + "\nforged.json: /: fake");
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_LE(line.size(), limits::kProblemLineBytes + 3);
    // The literal is split because "\x01a" would be read as one longer hex escape.
    EXPECT_EQ(ProblemLine("\x01" "asset \"a\nb\" cannot be loaded"), "\x01" "asset \"a\\nb\" cannot be loaded");
}

} // namespace
