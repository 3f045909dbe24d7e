/*
 * Loads small JSON scenes through a test world and checks that the UI components come out with the
 * values, references and derived state the data describes. The fixture first writes real files to
 * disk, because sprite paths in the JSON resolve against the data folder handed to the world. One
 * test follows a good tree from canvas down to slider fill; the other checks that a bad image
 * makes the whole load fail with a message naming the file.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <filesystem>
#include <fstream>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "support/JsonWorld.h"

using namespace hs;
namespace fs = std::filesystem;

namespace {

// A data folder of its own holding a 6×4 PNG and a file that only claims to be one.
class UIData : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // A folder per test: ctest runs a fixture's tests side by side.
        dir = fs::path(HS_TEST_BINARY_DIR) / "ui-data" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The folders must exist first, since neither the PNG writer nor ofstream creates them.
        // Folders left by an earlier run are no error.
        fs::create_directories(dir / "assets/sprites");
        unsigned char pixels[6 * 4 * 4] = {};
        // Four channels per pixel, so a row is 6 * 4 = 24 bytes. If writing fails, the fatal
        // assertion skips the test body.
        ASSERT_TRUE(stbi_write_png((dir / "assets/sprites/card.png").c_str(), 6, 4, 4, pixels, 6 * 4));
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a test loads it.
        std::ofstream(dir / "assets/sprites/broken.png") << "not an image";
    }
};

TEST_F(UIData, CanvasTreeLoadsFromSceneData) {
    test::JsonWorld w(dir.string());
    ASSERT_TRUE(w.LoadText(R"({ "objects": [
      { "id": "canvas", "name": "Canvas", "components": [
          { "type": "UIRect" }, { "type": "Canvas", "referenceResolution": [540, 960], "sortOrder": 2 } ],
        "children": [
          { "name": "Page", "components": [
              { "type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
              { "type": "CanvasGroup", "alpha": 0.5 } ],
            "children": [
              { "name": "Card", "components": [
                  { "type": "UIRect", "anchoredPosition": [10, 20], "sizeDelta": [120, 160] },
                  { "type": "Image", "sprite": "assets/sprites/card.png", "color": [1, 0, 0, 1] } ] },
              { "name": "Name", "components": [
                  { "type": "UIRect" },
                  { "type": "TextLabel", "text": "Barrel", "fontSize": 40, "alignment": "UpperLeft" } ] },
              { "id": "bar", "name": "Bar", "components": [
                  { "type": "UIRect" },
                  { "type": "Slider", "maxValue": 2, "value": 5, "fillRect": "#fill" } ],
                "children": [ { "id": "fill", "name": "Fill", "components": [ { "type": "UIRect" } ] } ] } ] } ] } ] })"))
        << (w.Problems().empty() ? "" : w.Problems().front());
    auto* canvas = w.Get("Canvas").GetComponent<Canvas>();
    EXPECT_EQ(canvas->sortOrder, 2);
    // The reference resolution equals the 540×960 screen, so one canvas unit is one pixel below.
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1);
    auto* image = w.Get("Canvas/Page/Card").GetComponent<Image>();
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->Width(), 6);
    EXPECT_EQ(image->sprite->Height(), 4);
    // The group's alpha of 0.5 multiplies the image's own alpha of 1; red, green and blue stay as
    // loaded.
    EXPECT_EQ(image->DrawColor(), (Color{1, 0, 0, 0.5f}));
    // The page fills the canvas, so its centre is (270, 480); the anchored position (10, 20) added
    // to that gives (280, 500).
    EXPECT_EQ(w.Get("Canvas/Page/Card").GetTransform().Position(), (Vec3{280, 500, 0}));
    auto* label = w.Get("Canvas/Page/Name").GetComponent<TextLabel>();
    EXPECT_EQ(label->text, "Barrel");
    EXPECT_EQ(label->alignment, TextAlignment::UpperLeft);
    EXPECT_FALSE(label->raycastTarget);
    auto* slider = w.Get("Canvas/Page/Bar").GetComponent<Slider>();
    // The loaded value 5 is clamped to the maximum of 2. The fill, found through its "#fill" id,
    // then reaches the full width: 2 / 2 = 1.
    EXPECT_FLOAT_EQ(slider->Value(), 2);
    EXPECT_FLOAT_EQ(w.Get("Canvas/Page/Bar/Fill").GetComponent<UIRect>()->anchorMax.x, 1);
}

TEST_F(UIData, AFileThatIsNotAnImageIsRefusedNamingIt) {
    test::JsonWorld w(dir.string());
    EXPECT_FALSE(w.LoadText(R"({ "objects": [ { "name": "Card", "components": [
        { "type": "UIRect" }, { "type": "Image", "sprite": "assets/sprites/broken.png" } ] } ] })"));
    ASSERT_FALSE(w.Problems().empty());
    bool named = false;
    // The message may stand anywhere in the list, so every problem is searched for it.
    for (const std::string& p : w.Problems()) named = named || p.find("assets/sprites/broken.png: /: not a readable image") != std::string::npos;
    EXPECT_TRUE(named) << w.Problems().front();
    EXPECT_EQ(w->Find("Card"), nullptr);
}

} // namespace
