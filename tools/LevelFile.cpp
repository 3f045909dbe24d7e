/*
 * Reads a level's text file into a LevelSpec and collects every fault it finds instead of stopping
 * at the first. The text is taken line by line as a key and its value, and a line about a stage
 * applies to the last stage begun. Checks that need more than one line, such as the number of
 * cards or the right card, wait until the whole text is read. Both passes report through one
 * helper that names the current line, so the line must be set before a fault is raised.
 */
#include "LevelFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace hs::levels {
namespace {

// '\r' is in the set because lines are split at '\n' only, and a file with Windows line ends would
// otherwise leave one on every value.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The whole text must be a number: "5m", "inf" and "nan" are refused. `out` may be written even
// when the answer is false.
bool Number(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == 0 && std::isfinite(out);
}

// An empty item between commas is kept so that the caller can report it. A comma at the very end
// adds no item, so "Crate, Trash Can," gives two.
std::vector<std::string> CommaList(const std::string& s) {
    std::vector<std::string> items;
    std::string item;
    std::istringstream list(s);
    while (std::getline(list, item, ',')) items.push_back(Trim(item));
    return items;
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

} // namespace

const std::vector<ColourName>& Colours() {
    // Strong, far apart hues: a tint multiplies a prop's own colours, so each must still read
    // as itself over a brown crate or a grey can.
    static const std::vector<ColourName> c = {
        {"red", 0.95, 0.22, 0.2}, {"blue", 0.25, 0.45, 1.0}, {"green", 0.3, 0.85, 0.3},
        {"yellow", 1.0, 0.9, 0.2}, {"purple", 0.7, 0.35, 0.95}};
    return c;
}

// Case matters, and the empty name is not a colour.
bool IsColourName(const std::string& name) {
    for (const ColourName& c : Colours())
        if (c.name == name) return true;
    return false;
}

std::string ColourNames() {
    std::string s;
    for (const ColourName& c : Colours()) s += (s.empty() ? "" : ", ") + c.name;
    return s;
}

// The spec is filled as far as the text allows even when the result is false, so a caller must go
// by the result before using it.
bool Parse(const std::string& file, const std::string& text, LevelSpec& out, std::vector<std::string>& problems) {
    size_t before = problems.size();
    out = LevelSpec{};
    out.file = file;
    // The file's stem is the name unless a 'name' line replaces it.
    out.name = std::filesystem::path(file).stem().string();
    // A byte-order mark some editors write at the start is no part of the first key.
    std::istringstream in(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
    std::string raw;
    int line = 0;
    bool escapeSeen = false;
    int quiet = -1;  // a line already refused for a control character says nothing more
    auto fail = [&](const std::string& msg) {
        // A silenced line also stays silent in the checks after the loop, when one of them points
        // at it.
        if (line != quiet) problems.push_back(file + ":" + std::to_string(line) + ": " + msg);
    };
    // Writes `into` only when the value is within lo and hi, both included, so a refused value
    // leaves the default or the earlier one in place.
    auto positive = [&](const std::string& key, const std::string& v, double& into, double lo, double hi) {
        double d = 0;
        if (!Number(v, d) || d < lo || d > hi) {
            std::ostringstream m;
            m << key << ": '" << v << "' is not a number from " << lo << " to " << hi;
            fail(m.str());
            return false;
        }
        into = d;
        return true;
    };
    while (std::getline(in, raw)) {
        ++line;
        // Everything from the first '#' on is a remark, even in the middle of a value.
        std::string l = Trim(raw.substr(0, raw.find('#')));
        // A control character would end a name early or hide in a message; none belongs here.
        if (auto c = std::find_if(l.begin(), l.end(), [](char ch) { return (static_cast<unsigned char>(ch) < 0x20 && ch != '\t') || ch == 0x7f; });
            c != l.end()) {
            char m[80];
            std::snprintf(m, sizeof m, "a control character (byte 0x%02X) in the line", static_cast<unsigned>(static_cast<unsigned char>(*c)));
            fail(m);
            // Set after the message, which would otherwise be silenced as well.
            quiet = line;
            // Read on as if it were a letter, so that a stage line still starts its stage.
            std::replace_if(l.begin(), l.end(), [](char ch) { return (static_cast<unsigned char>(ch) < 0x20 && ch != '\t') || ch == 0x7f; }, '_');
        }
        if (l.empty()) continue;
        size_t sp = l.find_first_of(" \t");
        std::string key = l.substr(0, sp);
        std::string rest = sp == std::string::npos ? "" : Trim(l.substr(sp));
        // Fetched anew for each line, since adding a stage can move the others in memory.
        StageSpec* stage = out.stages.empty() ? nullptr : &out.stages.back();
        auto needStage = [&] {
            if (!stage) fail(key + ": belongs to a stage; write it after a 'stage' line");
            return stage != nullptr;
        };
        if (key == "name") {
            if (rest.empty() || rest.find_first_of(" /\\.") != std::string::npos) fail("name: a scene name of one word, without '/', '\\' or '.'");
            else out.name = rest;
        } else if (key == "setting") {
            out.setting = rest;
            out.settingLine = line;
        } else if (key == "hide") {
            double d = 0;
            // Before the first stage the time is the whole level's; after it, it belongs to the
            // current stage alone.
            if (positive(key, rest, d, 1, 30)) (stage ? stage->hide : out.hide) = d;
        } else if (key == "runner") {
            positive(key, rest, out.runnerSpeed, 0.5, 20);
        } else if (key == "seeker") {
            auto w = Words(rest);
            if (w.size() != 2) fail("seeker: two speeds, running and walking, in m/s");
            else if (positive(key, w[0], out.seekerRun, 0.5, 20)) positive(key, w[1], out.seekerWalk, 0.5, 20);
        } else if (key == "escape") {
            escapeSeen = true;  // a bad value is its own fault, not a missing line
            positive(key, rest, out.escape, 10, 200);
            out.escapeLine = line;
        } else if (key == "stage") {
            StageSpec s;
            s.line = line;
            if (positive(key, rest, s.run, 8, 200)) {}
            // Added even when its length was refused, so that the lines below it are not blamed
            // for having no stage.
            out.stages.push_back(s);
        } else if (key == "turn") {
            if (!needStage()) continue;
            if (rest == "left") stage->turn = -90;
            else if (rest == "right") stage->turn = 90;
            else if (rest == "none") stage->turn = 0;
            else positive(key, rest, stage->turn, -135, 135);
        } else if (key == "cards") {
            if (!needStage()) continue;
            stage->cardsLine = line;
            stage->cards = CommaList(rest);
            for (const std::string& c : stage->cards)
                if (c.empty()) fail("cards: an empty card name (the list is separated by commas)");
        } else if (key == "right") {
            if (!needStage()) continue;
            stage->rightLine = line;
            double d = 0;
            // A value that is refused leaves d at 0, which is whole, so the next check adds no
            // second message. 2.5 passes the range and is refused there.
            if (positive(key, rest, d, 1, 6)) stage->right = static_cast<int>(d);
            if (d != std::floor(d)) fail("right: the number of a card, counted from 1");
        } else if (key == "hint") {
            if (!needStage()) continue;
            if (rest.empty()) fail("hint: the text to show over the stage's hide phase");
            // The stage itself is skipped, so a second hint in the same stage replaces the first.
            for (const StageSpec& s : out.stages)
                if (&s != stage && !s.hint.empty()) fail("hint: a level gives one stage a hint");
            stage->hint = rest;
        } else if (key == "twist") {
            if (!needStage()) continue;
            if (rest == "second-look") stage->secondLook = true;
            else fail("twist: '" + rest + "' is not a twist of a stage (second-look)");
        } else if (key == "colours") {
            if (!needStage()) continue;
            stage->coloursLine = line;
            stage->colours = CommaList(rest);
            for (const std::string& c : stage->colours)
                if (!IsColourName(c)) fail("colours: '" + c + "' is not one of " + ColourNames());
        } else if (key == "clue" || key == "prop" || key == "lookalike") {
            if (!needStage()) continue;
            // The kind may be several words; the last two to four words are numbers.
            auto w = Words(rest);
            PlacedProp p;
            p.clue = key == "clue";
            p.lookalike = key == "lookalike";
            p.line = line;
            // Keeps the line of the stage's first clue only.
            if (p.clue && !stage->cluesLine) stage->cluesLine = line;
            size_t numbers = 0;
            // Counts the numbers from the end of the line, four at most. "Trash Can 2 5 90" has
            // three, so the kind is "Trash Can", 2 to the right, 5 ahead, with a yaw of 90. In
            // "Barrel 7 1 2 3 4" the limit leaves the 7 to the name.
            while (numbers < w.size() && numbers < 4) {
                double d;
                if (!Number(w[w.size() - 1 - numbers], d)) break;
                ++numbers;
            }
            // When every word is a number, no template name is left.
            if (numbers < 2 || numbers == w.size()) {
                fail(key + ": a prop's template, then metres to the right and ahead of the spot (a yaw and a height may follow)");
                continue;
            }
            size_t first = w.size() - numbers;
            for (size_t i = 0; i < first; ++i) p.kind += (i ? " " : "") + w[i];
            Number(w[first], p.right);
            Number(w[first + 1], p.ahead);
            if (numbers >= 3) Number(w[first + 2], p.yaw);
            if (numbers == 4) Number(w[first + 3], p.up);
            // Measured along the ground, without the height: 18 and 24 make exactly 30 and pass. A
            // prop too far away is still added, so the later checks see it.
            if (std::hypot(p.right, p.ahead) > 30) fail(key + ": a prop stands within 30 m of its spot");
            stage->props.push_back(p);
        } else {
            fail("unknown key '" + key + "'");
        }
    }
    line = 0;
    if (out.stages.size() > 8) line = out.stages[8].line;  // the first stage too many
    if (out.stages.empty() || out.stages.size() > 8) fail("a level has 1 to 8 stages, not " + std::to_string(out.stages.size()));
    if (!escapeSeen) fail("escape: the length of the last leg is missing");
    for (size_t k = 0; k < out.stages.size(); ++k) {
        StageSpec& s = out.stages[k];
        std::string name = "stage " + std::to_string(k + 1);
        // Each fault names the line that holds it: the cards, the right card, else the stage.
        line = s.cardsLine ? s.cardsLine : s.line;
        if (s.cards.size() < 2 || s.cards.size() > 6) fail(name + ": 2 to 6 cards, not " + std::to_string(s.cards.size()));
        line = s.rightLine ? s.rightLine : s.line;
        if (!s.rightLine) fail(name + ": the right card is missing (a 'right' line)");
        else if (s.right >= 1 && s.right > static_cast<int>(s.cards.size()))
            fail(name + ": the right card must be one of its " + std::to_string(s.cards.size()) + " cards");
        line = s.cardsLine ? s.cardsLine : s.line;
        // One row of cards serves every stage of a level.
        if (k > 0 && s.cards.size() != out.stages.front().cards.size())
            fail(name + ": " + std::to_string(s.cards.size()) + " cards, but the level's row has " +
                 std::to_string(out.stages.front().cards.size()) + " (every stage has as many as stage 1)");
        bool coloured = !s.colours.empty();
        if (coloured && s.colours.size() != s.cards.size()) {
            line = s.coloursLine;
            fail(name + ": " + std::to_string(s.colours.size()) + " colours for " + std::to_string(s.cards.size()) + " cards (one per card)");
            // Without this, the names built below would read past the end of a colour list that is
            // too short.
            coloured = false;
        }
        line = s.cardsLine ? s.cardsLine : s.line;
        // A colour stage may offer one kind in several colours; no card may come twice.
        auto card = [&](size_t i) { return s.cards[i] + (coloured ? " (" + s.colours[i] + ")" : ""); };
        for (size_t a = 0; a < s.cards.size(); ++a)
            for (size_t b = a + 1; b < s.cards.size(); ++b)
                if (card(a) == card(b)) fail(name + ": card '" + card(a) + "' twice");
        for (const PlacedProp& p : s.props) {
            // Checked here because the cards and the right card may be written below the
            // lookalike.
            if (!p.lookalike) continue;
            line = p.line;
            bool wrong = false;
            // Cards are counted from 1, hence the + 1. In a colour stage the right card's kind can
            // also be a wrong card's, and a lookalike of that kind is then allowed.
            for (size_t c = 0; c < s.cards.size(); ++c) wrong = wrong || (static_cast<int>(c) + 1 != s.right && s.cards[c] == p.kind);
            if (!wrong) fail("lookalike: '" + p.kind + "' is none of the stage's wrong cards");
        }
    }
    // Only faults added by this call count, so one list can gather those of several files.
    return problems.size() == before;
}

} // namespace hs::levels
