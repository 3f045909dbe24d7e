#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/WorldText.h"
#include "engine/ui/TextLabel.h"
#include "game/ui/UIPopTipItem.h"
#include "game/ui/UIWardrobe.h"

namespace {

using nlohmann::json;

// A missing file reads as empty input, on which the parser throws, so a wrong path fails the test
// instead of giving an empty table.
json ReadJson(const std::string& relative) {
    std::ifstream in(std::string(HS_TEST_DATA_DIR) + "/" + relative);
    return json::parse(in);
}

std::map<std::string, std::string> Terms(const std::string& language) {
    std::map<std::string, std::string> r;
    // Kept in a named variable because items() only refers to the JSON it walks; a temporary would
    // be gone before the loop ran.
    const json table = ReadJson("localisation/" + language + ".json");
    for (auto& [k, v] : table["terms"].items()) r[k] = v.get<std::string>();
    return r;
}

// Every phrase the level's data shows, found by walking its objects; labels that would show
// their text unlocalised are listed in `unlocalised`.
void CollectPhrases(const json& object, const std::string& path, std::set<std::string>& phrases, std::set<std::string>& unlocalised) {
    std::string here = path + "/" + object.value("name", std::string("?"));
    for (const json& c : object.value("components", json::array())) {
        std::string type = c.value("type", "");
        if (type == "TextLabel" || type == "WorldText") {
            if (!c.value("localise", false)) unlocalised.insert(here);
            if (!c.value("text", std::string()).empty()) phrases.insert(c["text"].get<std::string>());
        }
        // A prompt shows one of its texts, whichever input the player has.
        if (type == "UIInputPrompt")
            for (const char* field : {"keyText", "tapText"})
                if (!c.value(field, std::string()).empty()) phrases.insert(c[field].get<std::string>());
        // The wardrobe shows its looks' names and marks the one worn.
        if (type == "UIWardrobe") {
            phrases.insert(hs::UIWardrobe::kWornTerm);
            const json wardrobe = ReadJson(c["wardrobe"].get<std::string>());
            for (const json& look : wardrobe["looks"]) phrases.insert(look["name"].get<std::string>());
        }
        if (type == "GameUIManager") {
            for (const char* field : {"name_1", "name_2", "name_3"})
                for (const json& n : c.value(field, json::array())) phrases.insert(n.get<std::string>());
            for (const json& stage : c.value("laterStages", json::array()))
                for (const json& n : stage.value("names", json::array())) phrases.insert(n.get<std::string>());
        }
    }
    for (const json& child : object.value("children", json::array())) CollectPhrases(child, here, phrases, unlocalised);
}

TEST(LevelText, EveryLabelIsLocalised_AndEachTableHoldsExactlyThePhrasesTheLevelsShow) {
    std::set<std::string> phrases, unlocalised;
    for (const auto& e : std::filesystem::directory_iterator(std::string(HS_TEST_DATA_DIR) + "/scenes")) {
        const json level = ReadJson("scenes/" + e.path().filename().string());
        for (const json& o : level["objects"]) CollectPhrases(o, "", phrases, unlocalised);
    }
    EXPECT_TRUE(unlocalised.empty()) << "not localised: " << *unlocalised.begin();
    ASSERT_GT(phrases.size(), 10u);
    // The level tip every level shows says its number through a term of its own.
    phrases.insert(hs::UIPopTipItem::kLevelStartsTerm);
    for (const char* language : {"en", "fr", "de", "es"}) {
        SCOPED_TRACE(language);
        std::map<std::string, std::string> terms = Terms(language);
        std::set<std::string> keys;
        for (auto& [k, v] : terms) {
            keys.insert(k);
            EXPECT_FALSE(v.empty()) << k;
            if (std::string(language) == "en") {
                EXPECT_EQ(v, k);
            }
        }
        EXPECT_EQ(keys, phrases);
    }
}

// Every label of the level, pages and cards included, shows the chosen language once its
// object is in use; the card names follow as the hide phase fills the cards.
TEST(LevelText, WithALanguageChosen_EveryLabelShowsItsPhraseInThatLanguage) {
    using namespace hs;
    for (const char* language : {"fr", "de", "es"}) {
        SCOPED_TRACE(language);
        std::map<std::string, std::string> terms = Terms(language);
        World world(WorldSettings{.dataDir = HS_TEST_DATA_DIR, .language = language});
        SceneLoader::Install(world);
        ASSERT_TRUE(world.LoadSceneNow("Level1"));
        // The hide phase opens with the first stage's cards, and every page is shown.
        for (const auto& o : world.Objects()) o->SetActive(true);
        std::set<std::string> labelTerms, worldTexts;
        for (const auto& o : world.Objects()) {
            for (TextLabel* l : o->GetComponents<TextLabel>()) {
                if (l->Term().empty()) continue;
                ASSERT_TRUE(terms.count(l->Term())) << o->Name() << ": \"" << l->Term() << "\"";
                EXPECT_EQ(l->Text(), terms[l->Term()]) << o->Name();
                labelTerms.insert(l->Term());
            }
            for (WorldText* t : o->GetComponents<WorldText>()) worldTexts.insert(t->text);
        }
        for (const char* term : {"START", "HIDE!", "Bush", "Trash Can", "Mailbox", "CAUGHT!", "TRY AGAIN", "ESCAPED!", "NEXT",
                                 "SPACE TO RUN", "then tap a card to hide"})
            EXPECT_TRUE(labelTerms.count(term)) << term;
        // World texts, where a level has any, follow the language like labels.
        for (const std::string& text : worldTexts) EXPECT_FALSE(terms.count(text) && terms[text] != text) << text;
    }
}

} // namespace
