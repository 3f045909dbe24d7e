/*
 * Checks one translation table against what the game's data can show. CheckLanguageTable first
 * tests the table's own shape, then gathers the phrases that need a term: Collect walks the object
 * tree of each scene and also notes which wardrobe assets are used, and those assets are read
 * afterwards for their look names. Last, each gathered phrase is looked up in the table. Problems
 * are appended to the caller's list, and the check carries on past those that leave the terms
 * usable.
 */
#include "app/LanguageCheck.h"

#include <filesystem>
#include <map>
#include <set>

#include "engine/data/DataLimits.h"
#include "game/ui/UIPopTipItem.h"
#include "game/ui/UIWardrobe.h"

namespace hs::app {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// What the levels show that goes through the tables, each with what it is: card kinds from
// the hide phases' card names, headings and labels from the localised text labels, and the
// wardrobe's words; `wardrobes` gathers the wardrobe assets whose look names are shown.
void Collect(const Json& objects, std::map<std::string, std::string>& phrases, std::set<std::string>& wardrobes) {
    // Tested here, so callers may pass whatever "objects" or "children" holds.
    if (!objects.is_array()) return;
    for (const Json& o : objects) {
        if (!o.is_object()) continue;
        if (auto cs = o.find("components"); cs != o.end() && cs->is_array())
            for (const Json& c : *cs) {
                // value() throws on anything but an object, so other entries are passed over
                // first.
                if (!c.is_object()) continue;
                std::string type = c.value("type", std::string());
                // emplace keeps the first description of a phrase. One met as a card kind and
                // later as a label stays "a card kind" and is reported once.
                auto names = [&](const Json& list) {
                    if (list.is_array())
                        for (const Json& n : list)
                            if (n.is_string() && !n.get<std::string>().empty()) phrases.emplace(n.get<std::string>(), "a card kind");
                };
                if (type == "GameUIManager") {
                    for (const char* k : {"name_1", "name_2", "name_3"})
                        if (c.contains(k)) names(c[k]);
                    // The first three stages have name fields of their own; further stages keep
                    // theirs in this list, one object per stage.
                    if (auto later = c.find("laterStages"); later != c.end() && later->is_array())
                        for (const Json& s : *later)
                            if (s.is_object() && s.contains("names")) names(s["names"]);
                }
                if (type == "UIWardrobe") {
                    phrases.emplace(UIWardrobe::kWornTerm, "the wardrobe's mark of the look worn");
                    if (auto w = c.find("wardrobe"); w != c.end() && w->is_string()) wardrobes.insert(w->get<std::string>());
                }
                // A label without the flag needs no term, so its text is not collected.
                if ((type == "TextLabel" || type == "WorldText") && c.value("localise", false)) {
                    auto t = c.find("text");
                    if (t != c.end() && t->is_string() && !t->get<std::string>().empty())
                        phrases.emplace(t->get<std::string>(), "a heading or label");
                }
            }
        if (auto ch = o.find("children"); ch != o.end()) Collect(*ch, phrases, wardrobes);
    }
}

} // namespace

// Only the direct parent folder counts: "data/localisation/de.json" is a table,
// "data/localisation/old/de.json" is not.
bool IsLanguageTable(const std::string& path) {
    fs::path p(path);
    return p.extension() == ".json" && p.parent_path().filename() == "localisation";
}

void CheckLanguageTable(const std::string& path, const std::string& dataDir, std::vector<std::string>& problems) {
    std::string text, error;
    if (!ReadDataFile(path, limits::kJsonFileBytes, text, error)) {
        problems.push_back(path + ": " + error);
        return;
    }
    Json doc;
    // ParseJsonText is given the caller's list, so a parse failure adds nothing more here.
    if (!ParseJsonText(path, text, doc, problems)) return;
    const std::string language = fs::path(path).stem().string();
    auto fail = [&](const std::string& pointer, const std::string& m) { problems.push_back(ProblemLine(path + ": " + pointer + ": " + m)); };
    if (!doc.is_object()) {
        fail("", "a language table is an object with \"terms\"");
        return;
    }
    // A wrong or unknown key is reported and the check goes on, since the terms can still be
    // compared.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        if (key == "decimalSeparator" || key == "minusSign") {
            if (!it->is_string()) fail("/" + PointerSegment(key), "expected a text");
        } else if (key != "terms") {
            fail("/" + PointerSegment(key), "unknown key \"" + key + "\" of a language table (decimalSeparator, minusSign, terms)");
        }
    }
    auto terms = doc.find("terms");
    if (terms == doc.end() || !terms->is_object()) {
        // Without an object of terms each phrase would count as missing, so the check ends with
        // this one problem.
        fail("/terms", "a language table needs its terms, an object of texts");
        return;
    }
    for (auto it = terms->begin(); it != terms->end(); ++it)
        if (!it->is_string()) fail("/terms/" + PointerSegment(it.key()), "expected a text");
    // The level tip is needed whatever the scenes hold, so it is there from the start.
    std::map<std::string, std::string> phrases = {{UIPopTipItem::kLevelStartsTerm, "the level tip"}};
    std::set<std::string> wardrobes;
    std::error_code ec;
    // With `ec` given, a missing scenes folder yields no entries instead of an exception. Files in
    // its subfolders are not visited.
    for (const auto& e : fs::directory_iterator(fs::path(dataDir) / "scenes", ec)) {
        if (e.path().extension() != ".json") continue;
        std::string sceneText;
        std::vector<std::string> ignored;  // a broken scene is the scene's own check
        Json scene;
        if (!ReadDataFile(e.path().string(), limits::kJsonFileBytes, sceneText, error) ||
            !ParseJsonText(e.path().string(), sceneText, scene, ignored) || !scene.is_object())
            continue;
        if (scene.contains("objects")) Collect(scene["objects"], phrases, wardrobes);
    }
    // The set has each asset once, however many scenes use it. Its name is taken relative to the
    // data folder.
    for (const std::string& w : wardrobes) {
        std::string assetText;
        std::vector<std::string> ignored;  // a broken asset is the asset's own check
        Json asset;
        if (!ReadDataFile((fs::path(dataDir) / w).string(), limits::kJsonFileBytes, assetText, error) ||
            !ParseJsonText(w, assetText, asset, ignored) || !asset.is_object() || !asset.contains("looks") || !asset["looks"].is_array())
            continue;
        for (const Json& look : asset["looks"])
            if (look.is_object() && look.contains("name") && look["name"].is_string())
                phrases.emplace(look["name"].get<std::string>(), "a look of the wardrobe");
    }
    // Only presence is asked here; a term that is there but is no text was reported by the loop
    // over the terms.
    for (const auto& [phrase, what] : phrases)
        if (!terms->contains(phrase)) fail("/terms", language + " has no term for \"" + phrase + "\" (" + what + ")");
    // Looked at only when the term is there and is a text, so a missing tip gives one problem and
    // not two.
    if (const auto lt = terms->find(UIPopTipItem::kLevelStartsTerm); lt != terms->end() && lt->is_string() &&
                                                                     lt->get<std::string>().find("{n}") == std::string::npos)
        fail("/terms/" + PointerSegment(UIPopTipItem::kLevelStartsTerm), language + "'s level tip has no \"{n}\" for the level number");
}

} // namespace hs::app
