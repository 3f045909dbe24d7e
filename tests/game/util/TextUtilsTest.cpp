/*
 * Checks how TextUtils writes numbers, times and terms through a given Localisation. The fixture's
 * In makes a world for a language and hands back its tables. `en` is set up that way before a test
 * body runs, and tests that need another language call In again. The tests walk tables of cases
 * under a trace, so a failure names its input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/services/Localisation.h"
#include "game/util/TextUtils.h"

namespace hs {
namespace {

class TextUtilsTest : public ::testing::Test {
    std::vector<std::unique_ptr<World>> worlds_;  // before `en`, which is made into it

protected:
    // The shipped tables, as a world speaking `language` reads them.
    Localisation& In(const std::string& language) {
        // Growing the vector moves the pointers but not the worlds they own, so `en` stays usable
        // after a later In("fr").
        worlds_.push_back(std::make_unique<World>(WorldSettings{.dataDir = HS_TEST_DATA_DIR, .language = language}));
        return Localisation::Of(*worlds_.back());
    }
    Localisation& en = In("en");
};

TEST_F(TextUtilsTest, Parse_AbbreviatesByTheIntegerAndShowsTheFloatQuotient) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Case {
        int64_t num;
        std::string text;
    };
    // The integer picks the unit and rounding comes after: 999,999 is below a million, so it stays
    // in K and its 999.999 rounds to 1000.0. Negative numbers and the largest int64 are written in
    // full.
    const std::vector<Case> cases = {
        {0, "0"},
        {999, "999"},
        {-5000, "-5000"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
        {1000, "1.0K"},
        {1050, "1.1K"},  // 1.05 read to 7 digits, then rounded half away from zero
        {1999, "2.0K"},
        {999'999, "1000.0K"},
        {1'000'000, "1.0M"},
        {123'456'789, "123.5M"},
        {999'999'999, "1000.0M"},  // the float is already 10^9
        {1'000'000'000, "1.0B"},
        {999'999'999'999, "1000.0B"},
        {1'000'000'000'000, "1.0T"},
        {kMax - 1, "9223372.0T"},
        {kMax, "9223372036854775807"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.num);
        EXPECT_EQ(TextUtils::Parse(en, k.num), k.text);
    }
}

TEST_F(TextUtilsTest, SecToTime_ShowsMinutesAndTwoDigitSeconds_WithTruncatingDivision) {
    struct Case {
        int32_t sec;
        std::string text;
    };
    // The sign lands on both parts: -65 / 60 is -1 and -65 % 60 is -5, and padding counts digits
    // only. Minutes never roll into hours.
    const std::vector<Case> cases = {
        {0, "0:00"}, {65, "1:05"}, {600, "10:00"}, {3725, "62:05"}, {59, "0:59"}, {-5, "0:-05"}, {-65, "-1:-05"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sec);
        EXPECT_EQ(TextUtils::SecToTime(en, k.sec), k.text);
    }
}

TEST_F(TextUtilsTest, Numbers_FollowTheLanguagesDecimalSeparator) {
    Localisation& fr = In("fr");
    EXPECT_EQ(TextUtils::Parse(fr, 1500), "1,5K");
    // Not abbreviated, so there is no separator to change.
    EXPECT_EQ(TextUtils::Parse(fr, -1500), "-1500");
    EXPECT_EQ(TextUtils::SecToTime(fr, -65), "-1:-05");
}

TEST_F(TextUtilsTest, Loc_TranslatesKnownTerms_AndGivesUnknownOnesBackAsTheyAre) {
    struct Case {
        const char* language;
        const char* term;
        const char* loc;
        const char* upper;
    };
    const std::vector<Case> cases = {
        {"en", "then tap a card to hide", "then tap a card to hide", "THEN TAP A CARD TO HIDE"},
        {"fr", "Mailbox", "Boîte postale", "BOÎTE POSTALE"},
        {"es", "HIDE!", "¡ESCÓNDETE!", "¡ESCÓNDETE!"},
        {"fr", "no such term", "no such term", "NO SUCH TERM"},
        {"en", "", "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.language) + " " + k.term);
        Localisation& loc = In(k.language);
        EXPECT_EQ(TextUtils::Loc(loc, k.term), k.loc);
        // The translation is raised, accented letters included, not the term.
        EXPECT_EQ(TextUtils::LocUpper(loc, k.term), k.upper);
    }
}

} // namespace
} // namespace hs
