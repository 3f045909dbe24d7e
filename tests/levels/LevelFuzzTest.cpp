// The level fuzzer: random short level files inside the documented bounds must each become a
// scene the game loads and plays to every outcome, or be refused by one of the documented
// rules that bind values together; files just outside a bound must be refused with one line.
// A failure names the seed; HS_LEVEL_FUZZ_SEED=N replays it, HS_LEVEL_FUZZ_COUNT and
// HS_LEVEL_FUZZ_VERIFY change how many levels are drawn and how many of them are played.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "support/RunApp.h"
#include "support/ScratchData.h"

namespace fs = std::filesystem;

namespace {

long EnvNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// Every template with a card picture, and the settings.
const std::vector<std::string> kKinds = {"Barrel", "Bench",  "Buoy",     "Bush",         "Crate",     "Hydrant", "Lamp Post",
                                         "Mailbox", "Pine",  "Rock",     "Snowman",      "Traffic Cone", "Trash Can", "Tree"};
const std::vector<std::string> kColours = {"red", "blue", "green", "yellow", "purple"};
const std::vector<std::string> kSettings = {"street", "park", "harbour", "night", "winter"};

class Draw {
public:
    explicit Draw(unsigned seed) : rng_(seed) {}
    double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(double p) { return Real(0, 1) < p; }
    // Mostly near the low end, where the trouble is, sometimes anywhere up to the top, and
    // now and then the bound itself.
    double Bounded(double lo, double hi, double near) {
        double r = Real(0, 1);
        if (r < 0.12) return lo;
        if (r < 0.18) return hi;
        if (r < 0.8) return std::round(Real(lo, std::min(hi, near)) * 10) / 10;
        return std::round(Real(lo, hi) * 10) / 10;
    }

    // A short level file; its clues stand behind the spot, where no leg runs.
    std::string Level() {
        std::ostringstream f;
        f << "setting " << kSettings[static_cast<size_t>(Int(0, 4))] << "\n";
        if (Chance(0.5)) f << "hide " << Bounded(1, 30, 6) << "\n";
        if (Chance(0.25)) f << "runner " << Bounded(0.5, 20, 8) << "\n";
        if (Chance(0.25)) f << "seeker " << Bounded(0.5, 20, 10) << " " << Bounded(0.5, 20, 4) << "\n";
        f << "escape " << Bounded(10, 200, 40) << "\n";
        int stages = Chance(0.8) ? Int(1, 4) : Int(5, 8);
        int cards = Int(2, 6);
        for (int k = 0; k < stages; ++k) {
            f << "stage " << Bounded(8, 200, 30) << "\n";
            double t = Real(0, 1);
            if (t < 0.3) f << "  turn " << (Chance(0.5) ? "left" : "right") << "\n";
            else if (t < 0.5) f << "  turn " << (Chance(0.2) ? (Chance(0.5) ? -135 : 135) : std::round(Real(-135, 135))) << "\n";
            if (Chance(0.2)) f << "  hide " << Bounded(1, 30, 6) << "\n";
            // The twists: now and then a seeker that looks twice, a stage of one kind in colours.
            if (Chance(0.2)) f << "  twist second-look\n";
            std::vector<std::string> pool = kKinds;
            std::shuffle(pool.begin(), pool.end(), rng_);
            bool coloured = cards <= static_cast<int>(kColours.size()) && Chance(0.15);
            if (coloured) std::fill(pool.begin(), pool.begin() + cards, Chance(0.5) ? "Rock" : "Snowman");
            f << "  cards ";
            for (int c = 0; c < cards; ++c) f << (c ? ", " : "") << pool[static_cast<size_t>(c)];
            if (coloured) {
                std::vector<std::string> colours = kColours;
                std::shuffle(colours.begin(), colours.end(), rng_);
                f << "\n  colours ";
                for (int c = 0; c < cards; ++c) f << (c ? ", " : "") << colours[static_cast<size_t>(c)];
            }
            int right = Int(1, cards);
            f << "\n  right " << right << "\n";
            const std::string& kind = pool[static_cast<size_t>(right - 1)];
            // Two clues the hide shot frames by the spot, now and then a third further off.
            f << "  clue " << kind << " 3.4 -3\n  clue " << kind << " 3.6 3\n";
            if (Chance(0.3)) f << "  clue " << kind << " " << std::round(Real(1, 5) * 10) / 10 << " " << -std::round(Real(2, 6) * 10) / 10 << "\n";
            // Now and then a prop of a kind no card of the stage shows, further off.
            if (Chance(0.2)) f << "  prop " << pool[static_cast<size_t>(cards)] << " " << std::round(Real(4, 12)) << " " << -std::round(Real(4, 12)) << "\n";
        }
        return f.str();
    }

private:
    std::mt19937 rng_;
};

// The rules that bind values together (docs/levels.md, "Bounds"): a level inside every single
// bound may still break one of these, and level-gen says which. Empty: no such rule.
std::string DocumentedRule(const std::string& line) {
    static const std::vector<std::pair<std::string, std::regex>> rules = {
        {"the route keeps clear of itself", std::regex(".*: .* comes [0-9.]+ m from .*; legs that do not meet keep .*")},
        {"a runner trigger lies on its own leg", std::regex(".*: .* runs [0-9.]+ m from .*, which only its own leg may cross")},
        {"room for the seeker at each stage", std::regex(".*: stage [0-9]+: no room for the seeker .*")},
        {"the seeker gets clear in time", std::regex(".*: stage [0-9]+: the seeker, at .* m/s, is not .*")},
        {"room to turn back", std::regex(".*: escape: no room on the last leg .*")},
        {"the ground's extent", std::regex(".*: the level's ground would be .*")},
        {"the picture rule", std::regex(".*: stage [0-9]+: .*hide shot.*")},
    };
    for (const auto& [name, rule] : rules)
        if (std::regex_match(line, rule)) return name;
    return {};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(l);
    return out;
}

TEST(LevelFuzz, RandomLevelsInsideTheBounds_AreMadeCheckedAndPlayToEachOutcome) {
    const unsigned seed = static_cast<unsigned>(EnvNumber("HS_LEVEL_FUZZ_SEED", std::random_device{}()));
    const long count = EnvNumber("HS_LEVEL_FUZZ_COUNT", 300), verify = EnvNumber("HS_LEVEL_FUZZ_VERIFY", 5);
    const std::string replay = "seed " + std::to_string(seed) + " (replay with HS_LEVEL_FUZZ_SEED=" + std::to_string(seed) + ")";
    std::cout << "level fuzzer: " << replay << "\n";
    fs::path dir = hs::test::ScratchDataDir("level-fuzz-" + std::to_string(seed));
    fs::create_directories(dir / "levels");
    Draw draw(seed);
    for (long i = 0; i < count; ++i) std::ofstream(dir / "levels" / ("Fuzz" + std::to_string(i) + ".level")) << draw.Level();

    auto made = hs::test::RunProgram(HS_LEVELGEN_PATH, {"--data-dir", dir.string(), "--base", HS_TEST_DATA_DIR "/levels/base.json",
                                                        (dir / "levels").string()});
    // Files refused, each counted once under the rule of its first line.
    std::map<std::string, int> refusals;
    std::set<std::string> refused;
    for (const std::string& l : Lines(made.err)) {
        std::string rule = DocumentedRule(l);
        EXPECT_FALSE(rule.empty()) << replay << ": level-gen refused a level inside the bounds for no documented rule:\n" << l;
        if (refused.insert(l.substr(0, l.find(".level:"))).second) ++refusals[rule];
    }
    std::vector<std::string> scenes, names;
    for (long i = 0; i < count; ++i) {
        std::string name = "Fuzz" + std::to_string(i);
        if (fs::exists(dir / "scenes" / (name + ".json"))) {
            scenes.push_back((dir / "scenes" / (name + ".json")).string());
            names.push_back(name);
        }
    }
    std::cout << "level fuzzer: " << count << " drawn, " << scenes.size() << " generated, " << count - static_cast<long>(scenes.size())
              << " refused by a rule that binds values together:";
    for (const auto& [what, n] : refusals) std::cout << " " << what << " " << n << ";";
    std::cout << "\n";
    ASSERT_FALSE(scenes.empty()) << replay;
    // Most levels drawn must make scenes: a generator refusing nearly everything proves nothing.
    EXPECT_GE(scenes.size() * 2, static_cast<size_t>(count)) << replay;

    std::vector<std::string> check = {"--data-dir", dir.string(), "--check"};
    check.insert(check.end(), scenes.begin(), scenes.end());
    auto checked = hs::test::RunApp(check);
    EXPECT_EQ(checked.status, 0) << replay << ": --check refuses scenes level-gen wrote:\n" << checked.out << checked.err;

    // Playing takes longer than checking: a sample, spread over the drawn levels.
    std::vector<std::string> played = {"--data-dir", dir.string(), "--verify"};
    size_t step = std::max<size_t>(1, names.size() / static_cast<size_t>(std::max(1L, verify)));
    for (size_t i = 0; i < names.size() && played.size() < 3 + static_cast<size_t>(verify); i += step) played.push_back(names[i]);
    auto run = hs::test::RunApp(played);
    size_t failed = 0;
    for (const std::string& l : Lines(run.out))
        if (l.find("[FAILED]") != std::string::npos || l.find("broken") != std::string::npos) {
            ++failed;
            std::string name = l.substr(0, l.find(':'));
            std::ifstream in(dir / "levels" / (name + ".level"));
            std::stringstream text;
            text << in.rdbuf();
            ADD_FAILURE() << replay << ": " << l << "\n" << name << ".level:\n" << text.str();
        }
    EXPECT_EQ(run.status, 0) << replay << "\n" << run.err;
    std::cout << "level fuzzer: " << played.size() - 3 << " verified, " << failed << " failed\n";
}

// The test levels of docs/levels.md's table of bounds, each at an end of one or more bounds:
// made, checked and played to every outcome.
TEST(LevelFuzz, TheTestLevelAtEachEndOfEveryBound_IsMadeCheckedAndPlays) {
    fs::path dir = hs::test::ScratchDataDir("level-bound-ends");
    auto made = hs::test::RunProgram(HS_LEVELGEN_PATH, {"--data-dir", dir.string(), "--base", HS_TEST_DATA_DIR "/levels/base.json",
                                                        HS_TEST_FIXTURE_DIR "/levels/bounds"});
    ASSERT_EQ(made.status, 0) << made.err;
    std::vector<std::string> check = {"--data-dir", dir.string(), "--check"}, verify = {"--data-dir", dir.string(), "--verify"};
    for (const auto& e : fs::directory_iterator(HS_TEST_FIXTURE_DIR "/levels/bounds")) {
        check.push_back((dir / "scenes" / (e.path().stem().string() + ".json")).string());
        verify.push_back(e.path().stem().string());
    }
    ASSERT_EQ(verify.size(), 3u + 7u) << "the table of bounds names seven test levels";
    auto checked = hs::test::RunApp(check);
    EXPECT_EQ(checked.status, 0) << checked.err;
    auto played = hs::test::RunApp(verify);
    EXPECT_EQ(played.status, 0) << played.out << played.err;
}

// Just outside each bound, level-gen refuses the file with one line naming the file and the line.
TEST(LevelFuzz, FilesJustOutsideABound_AreRefusedWithOneLine) {
    const std::string stage = "stage 20\n  cards Bush, Rock\n  right 1\n  clue Bush 3.4 -3\n  clue Bush 3.6 3\n";
    auto stages = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += stage;
        return s;
    };
    struct Case {
        const char* what;
        std::string text;
        int line;
    };
    const std::vector<Case> cases = {
        {"hide below 1", "hide 0.99\nescape 20\n" + stage, 1},
        {"hide above 30", "hide 30.01\nescape 20\n" + stage, 1},
        {"stage hide above 30", "escape 20\nstage 20\n  hide 30.5\n  cards Bush, Rock\n  right 1\n  clue Bush 3.4 -3\n", 3},
        {"escape below 10", "escape 9.9\n" + stage, 1},
        {"escape above 200", "escape 200.1\n" + stage, 1},
        {"leg below 8", "escape 20\nstage 7.9\n  cards Bush, Rock\n  right 1\n  clue Bush 3.4 -3\n", 2},
        {"leg above 200", "escape 20\nstage 200.5\n  cards Bush, Rock\n  right 1\n  clue Bush 3.4 -3\n", 2},
        {"turn beyond -135", "escape 20\nstage 20\n  turn -135.5\n  cards Bush, Rock\n  right 1\n  clue Bush 3.4 -3\n", 3},
        {"turn beyond 135", "escape 20\nstage 20\n  turn 136\n  cards Bush, Rock\n  right 1\n  clue Bush 3.4 -3\n", 3},
        {"no stage", "escape 20\n", 0},
        {"nine stages", "escape 20\n" + stages(9), 42},
        {"one card", "escape 20\nstage 20\n  cards Bush\n  right 1\n  clue Bush 3.4 -3\n", 3},
        {"seven cards", "escape 20\nstage 20\n  cards Bush, Rock, Crate, Barrel, Pine, Tree, Bench\n  right 1\n  clue Bush 3.4 -3\n", 3},
        {"right card 0", "escape 20\nstage 20\n  cards Bush, Rock\n  right 0\n  clue Bush 3.4 -3\n", 4},
        {"right card past the row", "escape 20\nstage 20\n  cards Bush, Rock\n  right 3\n  clue Bush 3.4 -3\n", 4},
        {"runner below 0.5", "runner 0.4\nescape 20\n" + stage, 1},
        {"runner above 20", "runner 20.5\nescape 20\n" + stage, 1},
        {"seeker below 0.5", "seeker 0.4 2\nescape 20\n" + stage, 1},
        {"seeker above 20", "seeker 5 21\nescape 20\n" + stage, 1},
        {"a prop beyond 30 m", "escape 20\nstage 20\n  cards Bush, Rock\n  right 1\n  clue Bush 30 3\n", 5},
        {"no clue", "escape 20\nstage 20\n  cards Bush, Rock\n  right 1\n", 2},
        {"an unknown setting", "setting moon\nescape 20\n" + stage, 1},
    };
    fs::path dir = hs::test::ScratchDataDir("level-bounds");
    for (const Case& c : cases) {
        fs::path file = dir / "Edge.level";
        std::ofstream(file, std::ios::trunc) << c.text;
        auto r = hs::test::RunProgram(HS_LEVELGEN_PATH, {"--data-dir", dir.string(), "--base", HS_TEST_DATA_DIR "/levels/base.json", file.string()});
        EXPECT_EQ(r.status, 2) << c.what;
        auto lines = Lines(r.err);
        ASSERT_EQ(lines.size(), 1u) << c.what << ":\n" << r.err;
        EXPECT_EQ(lines[0].rfind(file.string() + ":" + std::to_string(c.line) + ": ", 0), 0u) << c.what << ": " << lines[0];
        EXPECT_FALSE(fs::exists(dir / "scenes" / "Edge.json")) << c.what;
    }
    // A name with a NUL byte in it is refused the same way; a byte-order mark some editors put
    // at the start of a file is no fault at all.
    fs::path file = dir / "Edge.level";
    std::ofstream(file, std::ios::trunc) << std::string("name Ed\0ge\nescape 20\n", 21) << stage;
    auto nul = hs::test::RunProgram(HS_LEVELGEN_PATH, {"--data-dir", dir.string(), "--base", HS_TEST_DATA_DIR "/levels/base.json", file.string()});
    EXPECT_EQ(nul.status, 2);
    EXPECT_EQ(Lines(nul.err), std::vector<std::string>{file.string() + ":1: a control character (byte 0x00) in the line"});
    std::ofstream(file, std::ios::trunc) << "\xEF\xBB\xBFname Bom\nescape 20\n" << stage;
    auto bom = hs::test::RunProgram(HS_LEVELGEN_PATH, {"--data-dir", dir.string(), "--base", HS_TEST_DATA_DIR "/levels/base.json", file.string()});
    EXPECT_EQ(bom.status, 0) << bom.err;
    EXPECT_TRUE(fs::exists(dir / "scenes" / "Bom.json"));
}

} // namespace
