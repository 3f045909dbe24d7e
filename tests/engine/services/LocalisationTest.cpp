/*
 * Exercises how a language is chosen and how its texts are looked up. Each fixture test writes
 * small JSON tables into its own folder, and In makes a new world on them, so a table must be
 * written before the world that reads it is asked for a text. An explicit language comes before
 * the environment, a regional code falls back to its base language, and English serves for missing
 * terms, missing tables and broken ones. Upper-casing is tested apart, as it needs no tables.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/Localisation.h"

namespace hs {
namespace {

namespace fs = std::filesystem;

// A data folder of its own per test, with tables written by the test.
class LocalisationTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(HS_TEST_BINARY_DIR) / ("localisation-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "localisation");
        Write("en", R"({"terms": {"Start": "Start", "Only English": "Only English"}})");
        // The tables differ on purpose: French lacks one term, to show the fallback per term, and
        // English sets no decimal separator, to show the default of a point.
        Write("fr", R"({"decimalSeparator": ",", "terms": {"Start": "Démarrer"}})");
        // Cleared so that the locale of the machine running the tests cannot choose the language.
        for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(v);
    }
    void TearDown() override { fs::remove_all(dir); }
    // A new world on the test's tables, asked for `language`: it reads them afresh.
    Localisation& In(const std::string& language) {
        worlds.push_back(std::make_unique<World>(WorldSettings{.dataDir = dir.string(), .language = language}));
        return Localisation::Of(*worlds.back());
    }
    void Write(const std::string& code, const std::string& text) {
        std::ofstream(dir / "localisation" / (code + ".json")) << text;
    }
    fs::path dir;
    std::vector<std::unique_ptr<World>> worlds;
};

TEST_F(LocalisationTest, Environment_NamesTheLanguage_InGettextOrder) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> env;
        std::string language;
    };
    // The cases rank LANGUAGE over LC_ALL, then LC_MESSAGES, then LANG. Values are lower-cased and
    // cut at the encoding, so pt_BR.UTF-8@latin becomes pt_br; of the list fr:en the first entry
    // counts, and C names no language.
    const std::vector<Case> cases = {
        {{}, ""},
        {{{"LANG", "fr_FR.UTF-8"}}, "fr_fr"},
        {{{"LANG", "C"}}, ""},
        {{{"LANG", "de_DE"}, {"LC_MESSAGES", "es_ES.UTF-8"}}, "es_es"},
        {{{"LC_MESSAGES", "es_ES"}, {"LC_ALL", "pt_BR.UTF-8@latin"}}, "pt_br"},
        {{{"LC_ALL", "de_DE"}, {"LANGUAGE", "fr:en"}}, "fr"},
    };
    for (const Case& k : cases) {
        // Variables outlive a loop pass, so one left from the previous case could outrank those of
        // this one.
        for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(v);
        for (auto [var, value] : k.env) setenv(var, value, 1);
        SCOPED_TRACE(k.language);
        EXPECT_EQ(Localisation::LanguageFromEnvironment(), k.language);
    }
}

TEST_F(LocalisationTest, CurrentLanguage_SetBeatsEnvironment_AndFallsBackToBaseThenEnglish) {
    setenv("LANG", "fr_CA.UTF-8", 1);
    Localisation& environment = In("");
    EXPECT_EQ(environment.CurrentLanguage(), "fr");  // no fr_ca table: its base language
    EXPECT_EQ(environment.Translate("Start"), "Démarrer");
    EXPECT_EQ(environment.Translate("Only English"), "Only English");
    EXPECT_EQ(environment.DecimalSeparator(), ",");

    // LANG still asks for French here, so the results show that the explicit setting wins and that
    // its case is ignored.
    Localisation& english = In("EN");
    EXPECT_EQ(english.CurrentLanguage(), "en");
    EXPECT_EQ(english.DecimalSeparator(), ".");

    // Capturing starts before the world is made, so a report at creation would count towards the
    // one line as well.
    LogCapture capture;
    Localisation& unknown = In("xx");
    EXPECT_EQ(unknown.CurrentLanguage(), "en");
    EXPECT_EQ(unknown.Translate("Start"), "Start");
    EXPECT_EQ(capture.Lines().size(), 1u) << "one line, not one per lookup";
    EXPECT_TRUE(capture.Contains("no table for language 'xx'"));
}

TEST_F(LocalisationTest, BrokenTable_IsOneLineNamingFileAndField_AndEnglishServes) {
    struct Case {
        std::string text;
        const char* field;
    };
    const std::vector<Case> cases = {
        {R"({"terms": {"Start": 3}})", ": /terms/Start: expected a text"},
        {R"({"terms": ["Start"]})", ": /terms: expected an object of terms"},
        {R"({"decimalSeparator": "", "terms": {}})", ": /decimalSeparator: expected a non-empty text"},
        {R"({"terms": {)", "de.json: "},
        // Tables are read within the same bounds as every other data file.
        {R"({"terms": {"Start": 1e400}})", ": /terms/Start: number 1e400 is beyond the range of numbers"},
        {std::string(R"({"terms": {"Start": )") + std::string(100000, '['), "nested more than 64 deep"},
        {"{\"terms\": {\"Sta\\nrt\": 1}}", ": /terms/Sta\\nrt: expected a text"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text.substr(0, 60));
        Write("de", k.text);
        Localisation& de = In("de");
        // Capturing starts after the world is made, so the expected line has to come from the
        // first lookup; the second lookup must add none.
        LogCapture capture;
        EXPECT_EQ(de.Translate("Start"), "Start");
        EXPECT_EQ(de.Translate("Start"), "Start");
        ASSERT_FALSE(capture.Lines().empty());
        EXPECT_NE(capture.Lines()[0].find((dir / "localisation" / "de.json").string()), std::string::npos) << capture.Lines()[0];
        EXPECT_NE(capture.Lines()[0].find(k.field), std::string::npos) << capture.Lines()[0];
        EXPECT_EQ(capture.Lines().size(), 1u) << "once, not once per lookup";
    }
}

TEST_F(LocalisationTest, LanguageCodes_NeverReachOutsideTheTables) {
    std::ofstream(dir / "secret.json") << R"({"terms": {"Start": "leaked"}})";
    EXPECT_EQ(In("../secret").Translate("Start"), "Start");
}

TEST(LocalisationUpperTest, ToUpper_MapsBeyondAscii_AndKeepsInvalidBytes) {
    EXPECT_EQ(Localisation::ToUpper("démarrer à l'été"), "DÉMARRER À L'ÉTÉ");
    // The ß stays as it is, since its usual capital form is two letters, not one.
    EXPECT_EQ(Localisation::ToUpper("straße ü ø"), "STRAßE Ü Ø");
    EXPECT_EQ(Localisation::ToUpper("привет"), "ПРИВЕТ");
    // The literal is split because a hex escape would otherwise take the b as another digit.
    EXPECT_EQ(Localisation::ToUpper(std::string("a\xff" "b")), std::string("A\xff" "B"));
    // Byte 0xc3 opens a two-byte UTF-8 sequence that the text ends before completing; it must be
    // kept, without reading past the end.
    EXPECT_EQ(Localisation::ToUpper(std::string("c\xc3")), std::string("C\xc3"));
}

} // namespace
} // namespace hs
