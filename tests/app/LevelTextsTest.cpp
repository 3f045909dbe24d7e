// What a level says to the player in its own words: its number in the campaign even when it
// is played alone, the level tip in the language chosen, and the language tables checked for
// every phrase the levels show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneLoader.h"
#include "engine/ui/TextLabel.h"
#include "game/core/GameManager.h"
#include "game/ui/UIPopTip.h"
#include "game/ui/UIPopTipItem.h"
#include "support/RunApp.h"

using namespace hs;
namespace fs = std::filesystem;

namespace {

// The number label and the first tip of a level loaded alone, in `language`.
std::pair<std::string, std::string> NumberAndTip(const std::string& level, const std::string& language) {
    World world(WorldSettings{.dataDir = HS_TEST_DATA_DIR, .language = language});
    SceneLoader::Install(world);
    std::pair<std::string, std::string> said;
    if (!world.LoadSceneNow(level)) return said;
    GameManager* gm = GameManager::_instance.Get();
    for (int f = 0; f < 120 && gm && gm->levelTip && gm->levelTip->activeItems.empty(); ++f) world.Step(1.0f / 60);
    if (gm && gm->levelLabel) said.first = gm->levelLabel->Text();
    if (gm && gm->levelTip && !gm->levelTip->activeItems.empty()) said.second = gm->levelTip->activeItems.front()->text->Text();
    return said;
}

TEST(LevelTexts, ALevelPlayedAloneHasItsCampaignNumber_AndTheTipIsInTheLanguageChosen) {
    struct Case {
        const char* level;
        const char* language;
        const char* number;
        const char* tip;
    };
    for (const Case& c : {Case{"Level8", "en", "8", "LEVEL 8 STARTS"}, Case{"Level1", "en", "1", "LEVEL 1 STARTS"},
                          Case{"scenes/Level12.json", "en", "12", "LEVEL 12 STARTS"}, Case{"Level8", "fr", "8", "LE NIVEAU 8 COMMENCE"},
                          Case{"Level3", "de", "3", "LEVEL 3 BEGINNT"}, Case{"Level3", "es", "3", "EMPIEZA EL NIVEL 3"}}) {
        SCOPED_TRACE(std::string(c.level) + " " + c.language);
        auto [number, tip] = NumberAndTip(c.level, c.language);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(tip, c.tip);
    }
}

// The shipped tables pass; a table missing a phrase the levels show, or in a shape of its own,
// is refused with a line naming the language and the phrase.
TEST(LevelTexts, CheckRefusesALanguageTableMissingAPhraseTheLevelsShow) {
    auto shipped = test::RunApp({"--check", HS_TEST_DATA_DIR "/localisation/en.json", HS_TEST_DATA_DIR "/localisation/fr.json",
                                 HS_TEST_DATA_DIR "/localisation/de.json", HS_TEST_DATA_DIR "/localisation/es.json"});
    EXPECT_EQ(shipped.status, 0) << shipped.err;
    std::ifstream in(HS_TEST_DATA_DIR "/localisation/fr.json");
    std::string fr((std::istreambuf_iterator<char>(in)), {});
    struct Case {
        std::string from, to, expected;
    };
    const std::vector<Case> cases = {
        {"\"Snowman\":", "\"Snowmen\":", "/terms: fr has no term for \"Snowman\" (a card kind)"},
        {"\"TRY AGAIN\":", "\"TRY LATER\":", "/terms: fr has no term for \"TRY AGAIN\" (a heading or label)"},
        {"\"LEVEL {n} STARTS\":", "\"LEVEL STARTS\":", "/terms: fr has no term for \"LEVEL {n} STARTS\" (the level tip)"},
        {"\"LE NIVEAU {n} COMMENCE\"", "\"LE NIVEAU COMMENCE\"", "/terms/LEVEL {n} STARTS: fr's level tip has no \"{n}\""},
        {"\"minusSign\":", "\"minus\":", "/minus: unknown key \"minus\" of a language table"},
        {"\"TOP HAT\":", "\"HAT\":", "/terms: fr has no term for \"TOP HAT\" (a look of the wardrobe)"},
        {"\"WORN\":", "\"ON\":", "/terms: fr has no term for \"WORN\" (the wardrobe's mark of the look worn)"},
    };
    fs::path dir = fs::path(HS_TEST_BINARY_DIR) / "language-check" / "localisation";
    fs::create_directories(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::string text = fr;
        size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        std::ofstream(dir / "fr.json", std::ios::trunc) << text;
        auto r = test::RunApp({"--data-dir", HS_TEST_DATA_DIR, "--check", (dir / "fr.json").string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find((dir / "fr.json").string() + ": " + c.expected), std::string::npos) << r.err;
    }
}

} // namespace
