#include <gtest/gtest.h>

#include <string>

#include "engine/platform/GL.h"
#include "engine/render/Shader.h"
#include "engine/render/shaders/Embedded.h"
#include "support/OffscreenGL.h"
#include "tests/render/shaders/Embedded.h"

using namespace hs;

namespace {

// Three lines, then two: a stage's pieces as the compiler sees them after a one-line prelude.
const ShaderFile kFirst{"first.glsl", "a\nb\nc\n"};
const ShaderFile kSecond{"second.vert", "d\ne\n"};

struct LogCase {
    const char* name;
    const char* driver;  // one line as a driver writes it, placed in the concatenated source
    const char* placed;  // the same line told against the files
};

class ShaderLogPlaces : public ::testing::TestWithParam<LogCase> {};

TEST_P(ShaderLogPlaces, TellTheFileAndLineOfEachDriversMessage) {
    EXPECT_EQ(PlaceShaderLog(GetParam().driver, 1, {&kFirst, &kSecond}), std::string(GetParam().placed) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Drivers, ShaderLogPlaces, ::testing::Values(
    LogCase{"Mesa", "0:3(7): error: `x' undeclared", "first.glsl:2:7: error: `x' undeclared"},
    LogCase{"MesaSecondFile", "0:5(1): error: syntax error", "second.vert:1:1: error: syntax error"},
    LogCase{"Angle", "ERROR: 0:6: 'x' : undeclared identifier", "second.vert:2: ERROR: 'x' : undeclared identifier"},
    LogCase{"Nvidia", "0(4) : error C1008: undefined variable \"x\"", "first.glsl:3: error C1008: undefined variable \"x\""},
    LogCase{"InThePrelude", "0:1(10): error: unknown version", "(prelude):1:10: error: unknown version"},
    LogCase{"PastTheFiles", "0:9(1): error: x", "0:9(1): error: x"},
    LogCase{"NotAPlace", "error: linking failed", "error: linking failed"},
    LogCase{"NumberWithoutPlace", "2 errors", "2 errors"}),
    [](const auto& info) { return std::string(info.param.name); });

// A broken shader file compiled on a real context: the driver's message names the file and
// the line, counted past the prelude and the files before it.
class BrokenShaderFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::OpenOffscreen(16, 16, window_, renderer_, error_); }
    static void TearDownTestSuite() { test::CloseOffscreen(window_, renderer_); }
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no offscreen GL context: " << error_;
    }
    static inline Window* window_ = nullptr;
    static inline GLRenderer* renderer_ = nullptr;
    static inline std::string error_;
};

TEST_F(BrokenShaderFile, IsReportedWithItsFileAndLine) {
    struct Case {
        ShaderFiles vertex, fragment;
        const char* place;
    };
    const Case cases[] = {
        {{&shaders::kPostVert}, {&test_shaders::kBrokenFrag}, "tests/render/shaders/broken.frag:5"},
        {{&shaders::kSkinGlsl, &test_shaders::kBrokenVert}, {&shaders::kPostFrag}, "tests/render/shaders/broken.vert:4"},
    };
    for (const Case& c : cases) {
        std::string log;
        unsigned program = LinkProgram(c.vertex, c.fragment, log);
        EXPECT_EQ(program, 0u) << c.place;
        EXPECT_NE(log.find(std::string(c.place) + ":"), std::string::npos) << "expected " << c.place << " in:\n" << log;
        if (program) glDeleteProgram(program);
    }
}

} // namespace
