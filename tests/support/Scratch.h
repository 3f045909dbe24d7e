#pragma once
// A folder of the build tree for one test's files. Under `ctest -j` every test is a process of
// its own, and two tests writing the same fixture file race; the folder is named after the
// running test, so no two tests share one. It is emptied when asked for.
#include <filesystem>
#include <string>

namespace hs::test {

// HS_TEST_BINARY_DIR/scratch/<what>/<Suite.Test>, fresh and empty.
std::filesystem::path ScratchDir(const std::string& what);

} // namespace hs::test
