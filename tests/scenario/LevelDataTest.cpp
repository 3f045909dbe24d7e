#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/Check.h"

namespace {

// Every file the shipped level is made of passes the loader's checks, as `--check` runs them.
TEST(LevelData, SceneTemplatesMaterialsAndControllersPassTheChecks) {
    namespace fs = std::filesystem;
    const fs::path data = HS_TEST_DATA_DIR;
    std::vector<std::string> files = {(data / "scenes/Level1.json").string()};
    for (const char* dir : {"resources", "assets/materials", "assets/animators"})
        for (const auto& e : fs::directory_iterator(data / dir))
            // The service templates belong to the game's services, not to the level.
            if (e.path().extension() == ".json" && e.path().filename().string().rfind("SYS ", 0) != 0)
                files.push_back(e.path().string());
    ASSERT_GT(files.size(), 20u);
    std::ostringstream problems;
    EXPECT_EQ(hs::app::RunCheck(files, data.string(), problems), 0) << problems.str();
}

} // namespace
