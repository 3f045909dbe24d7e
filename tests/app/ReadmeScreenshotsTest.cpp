#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Mean absolute difference per channel (0..255) of two PNGs of one size; -1 when either is
// missing or the sizes differ.
double MeanDifference(const fs::path& a, const fs::path& b) {
    int aw = 0, ah = 0, bw = 0, bh = 0, n = 0;
    unsigned char* pa = stbi_load(a.string().c_str(), &aw, &ah, &n, 4);
    unsigned char* pb = stbi_load(b.string().c_str(), &bw, &bh, &n, 4);
    double diff = -1;
    if (pa && pb && aw == bw && ah == bh) {
        double sum = 0;
        for (long i = 0; i < static_cast<long>(aw) * ah * 4; ++i) sum += std::abs(int(pa[i]) - int(pb[i]));
        diff = sum / (static_cast<double>(aw) * ah * 4);
    }
    if (pa) stbi_image_free(pa);
    if (pb) stbi_image_free(pb);
    return diff;
}

// The README's pictures come from its one documented command; run in a scratch tree it gives
// pictures that match the committed ones, so the README never shows a game that is gone.
TEST(ReadmeScreenshots, TheDocumentedCommandRegeneratesTheCommittedPictures) {
    fs::path source = fs::path(HS_TEST_DATA_DIR).parent_path();
    fs::path scratch = fs::path(HS_TEST_BINARY_DIR) / ("readme-shots-" + std::to_string(getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch / "scripts");
    fs::copy_file(source / "scripts" / "screenshots", scratch / "scripts" / "screenshots");
    std::string command = "bash '" + (scratch / "scripts" / "screenshots").string() + "' '" + HS_APP_PATH + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* name : {"start.png", "running.png", "hide-phase.png", "look-around.png", "search-shot.png", "caught.png",
                             "cheer.png", "escape.png", "result.png", "wardrobe.png", "hide-phase-wide.png", "level5-hide-390x844.png",
                             "level5-hide-1280x720.png", "level8-hide-390x844.png", "level8-hide-1280x720.png",
                             "level12-hide-390x844.png", "level12-hide-1280x720.png", "twist-second-look-hint.png",
                             "twist-second-look.png", "twist-lookalikes.png", "twist-colours.png"}) {
        double diff = MeanDifference(scratch / "docs" / "screenshots" / name, source / "docs" / "screenshots" / name);
        EXPECT_GE(diff, 0) << name << " was not made at the committed size";
        EXPECT_LE(diff, 6.0) << name << " differs from docs/screenshots/" << name << "; run bash scripts/screenshots";
    }
    fs::remove_all(scratch);
}

} // namespace
