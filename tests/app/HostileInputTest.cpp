#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/RunApp.h"

namespace fs = std::filesystem;

namespace {

// Inputs that once crashed the game, hung it or were taken as fine, each kept as a row: what is
// given, the exit status and the first line the executable says. "{file}" in a row stands for
// its input's path; "[...]" in a line for a part left out of the comparison (a cut pointer).
struct Hostile {
    const char* name;
    const char* mode;  // "check": --check the file; "replay": --replay it; "run": a bot run with `extra`
    std::string text;  // the file's content ("" for no file of our own)
    std::vector<std::string> extra;
    int status;
    std::string line;
    int lines = 1;  // lines of stderr
    // Made in the row's folder before it runs: links, files the text cannot say.
    void (*prepare)(const fs::path& root) = nullptr;
    std::vector<std::string> env = {};  // "NAME=value" for the run; a row naming XDG_STATE_HOME gets no --state-dir
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }


std::string Nested(const std::string& open, const std::string& close, int depth, const std::string& inner = "") {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

std::string Scene(const std::string& object) { return R"({"objects": [)" + object + "]}"; }

// A PNG header claiming 16000×16000 pixels: all a reader looks at before it allocates them.
std::string HugePngHeader() {
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (uint32_t side : {16000u, 16000u})
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((side >> shift) & 0xFF);
    png += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
    return png;
}

std::string ManyObjects(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + R"({"name": "o"})";
    return Scene(s);
}

std::string PointerFlood(int n) {
    std::string s = R"({"dt":0.016,"pointers":[)";
    for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + (i % 2 ? R"(["up",270,130,0])" : R"(["down",270,130,0])");
    return s + "]}";
}

const std::string kHeader = R"({"format":"hideseek-input","version":1,"level":"Level1"})";

std::vector<Hostile> Rows() {
    return {
        // Crashes: numbers beyond double range, deep nesting, values navigation cannot take.
        {"NumberBeyondDoubleRange", "check", Scene(R"({"components": [{"type": "Light", "intensity": 1e400}]})"), {}, 2,
         "{file}: /objects/0/components/0/intensity: number 1e400 is beyond the range of numbers"},
        {"ChildrenNested30000Deep", "check", Scene(Nested(R"({"children": [)", "]}", 30000)), {}, 2,
         "{file}: /objects/0/children/0/children/0/[...]: lists and objects nested more than 64 deep"},
        {"ArraysNested100000DeepInAField", "check", Scene(R"({"tag": )" + Nested("[", "]", 100000) + "}"), {}, 2,
         "{file}: /objects/0/tag/0/0/0/[...]: lists and objects nested more than 64 deep"},
        {"PositionFarOut", "check", Scene(R"({"position": [0, 0, 1e19]})"), {}, 2,
         "{file}: /objects/0/position/2: value 1e+19 is beyond 10000, the bound of a position"},
        {"PositionBeyondFloatRange", "check", Scene(R"({"position": [0, 0, 1e39]})"), {}, 2,
         "{file}: /objects/0/position/2: value 1e+39 is beyond 10000, the bound of a position"},
        {"ScaleHuge", "check", Scene(R"({"scale": [1e6, 1, 1]})"), {}, 2,
         "{file}: /objects/0/scale/0: value 1000000.0 is beyond 1000, the bound of a scale"},
        {"ObstacleSizeHuge", "check",
         Scene(R"({"components": [{"type": "NavObstacle", "useColliderBounds": false, "size": [1e6, 3, 4]}]})"), {}, 2,
         "{file}: /objects/0/components/0/size/0: value 1000000.0 is beyond 100000, the bound of a vector component"},
        // Accepted before: cycles of templates, NUL bytes, forged and flooding lines.
        {"TemplateContainingItself", "check", "resources/Loop.json", {}, 2,
         "{file}: /components/0/prop: template \"Loop\" contains itself (resources/Loop.json > resources/Loop.json)"},
        {"TemplatesContainingEachOther", "check", "resources/Ping.json", {}, 2,
         "resources/Pong.json: /components/0/prop: template \"Ping\" contains itself "
         "(resources/Ping.json > resources/Pong.json > resources/Ping.json)",
         2},
        {"BytesAfterANul", "check", Scene(R"({"name": "a"})") + std::string(1, '\0') + "{\"more\": 1}", {}, 2,
         "{file}: /: line 1, column 29: a NUL byte; a data file is text"},
        {"NewlineInAValue", "check", Scene(R"({"components": [{"type": "No\nSuch: /: forged"}]})"), {}, 2,
         "{file}: /objects/0/components/0/type: unknown component type \"No\\nSuch: /: forged\""},
        {"LongValueEchoed", "check", Scene(R"({"components": [{"type": ")" + std::string(4000, 'x') + R"("}]})"), {}, 2,
         "{file}: /objects/0/components/0/type: unknown component type \"" + std::string(80, 'x') + "...\""},
        {"StringBeyondItsLength", "check", Scene(R"({"name": ")" + std::string(5000, 'x') + R"("})"), {}, 2,
         "{file}: /objects/0/name: a string of 5000 bytes, more than the 4096 a string may have"},
        {"SingleObjectTemplatePointer", "check", R"({"name": "Tree", "children": [{"position": [0, "up", 0]}]})", {}, 2,
         "{file}: /children/0/position/1: expected a number, got a string"},
        {"FileBeyondItsSize", "check", Scene(R"({"name": "a"})") + std::string(5u << 20, ' '), {}, 2,
         "{file}: /: cannot be read (5242908 bytes, more than the 4194304 a file may have)"},
        {"ImageBeyondItsSide", "check", Scene(R"({"components": [{"type": "Image", "sprite": "assets/huge.png"}]})"), {},
         2, "assets/huge.png: /: an image of 16000x16000 pixels, more than the 4096 a side may have", 2},
        {"TooManyObjects", "check", ManyObjects(10001), {}, 2, "{file}: /objects/10000: more than 10000 objects in one file"},
        // Tapes: mistyped headers, and files that are no files.
        {"TapeVersionAsText", "replay", R"({"format":"hideseek-input","version":"1"})", {}, 2,
         "hideseek: --replay {file}:1: /version: only version 1 is known"},
        {"TapeFormatNull", "replay", R"({"format":null,"version":1})", {}, 2,
         "hideseek: --replay {file}:1: /format: not a recorded input file"},
        {"TapeVersionFraction", "replay", R"({"format":"hideseek-input","version":1.5})", {}, 2,
         "hideseek: --replay {file}:1: /version: only version 1 is known"},
        {"TapeLevelEmpty", "replay", R"({"format":"hideseek-input","version":1,"level":""})", {}, 2,
         "hideseek: --replay {file}:1: /level: must be the name or path of a level"},
        {"TapeLevelNumber", "replay", R"({"format":"hideseek-input","version":1,"level":1})", {}, 2,
         "hideseek: --replay {file}:1: /level: must be the name or path of a level"},
        {"TapeLevelList", "replay", R"({"format":"hideseek-input","version":1,"level":["Level1"]})", {}, 2,
         "hideseek: --replay {file}:1: /level: must be the name or path of a level"},
        {"TapeIsAPipe", "replay", "", {}, 2, "hideseek: --replay {file}: not a regular file"},
        {"TapeFrameOf100000Pointers", "replay", kHeader + "\n" + PointerFlood(100000), {}, 2,
         "hideseek: --replay {file}:2: /pointers: more than 1000 events in one frame"},
        {"TapeIsADevice", "replay", "", {"/dev/zero"}, 2, "hideseek: --replay /dev/zero: not a regular file"},
        // Writes that fail are failures.
        {"RecordToAFullDisk", "run", "", {"--record", "/dev/full"}, 1,
         "hideseek: --record /dev/full: cannot be written (No space left on device)"},
        {"ScreenshotToAFullDisk", "run", "", {"--screenshot", "/dev/full"}, 1,
         "hideseek: --screenshot /dev/full: cannot be written (No space left on device)"},
    };
}

class HostileInput : public ::testing::TestWithParam<Hostile> {
protected:
    // A data folder per row: the rows run as processes side by side.
    void SetUp() override {
        root = fs::path(HS_TEST_BINARY_DIR) / "hostile-input" / GetParam().name;
        fs::remove_all(root);
        for (const char* d : {"data/resources", "data/assets", "data/scenes", "inputs", "state"}) fs::create_directories(root / d);
        auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; };
        const std::string prop = R"({"type": "PropInstance", "prop": ")";
        write(root / "data/resources/Loop.json", R"({"name": "Loop", "components": [)" + prop + R"(Loop"}]})");
        write(root / "data/resources/Ping.json", R"({"name": "Ping", "components": [)" + prop + R"(Pong"}]})");
        write(root / "data/resources/Pong.json", R"({"name": "Pong", "components": [)" + prop + R"(Ping"}]})");
        write(root / "data/assets/huge.png", HugePngHeader());
    }
    fs::path Root() const { return root; }
    fs::path root;
};

TEST_P(HostileInput, GetsItsExitStatusAndOneLine_NeverACrash) {
    const Hostile& h = GetParam();
    std::string mode = h.mode;
    std::string file;
    if (h.prepare) h.prepare(Root());
    // "{root}" in a row stands for its folder.
    auto rooted = [&](std::string s) {
        for (size_t at; (at = s.find("{root}")) != std::string::npos;) s.replace(at, 6, Root().string());
        return s;
    };
    std::vector<std::string> extra, env;
    for (const std::string& e : h.extra) extra.push_back(rooted(e));
    for (const std::string& e : h.env) env.push_back(rooted(e));
    // A row whose prepare made a whole data folder plays in it, not in the shipped one.
    bool ownData = fs::exists(Root() / "data" / "scenes" / "Level1.json");
    if (mode == "check" && h.text.rfind("resources/", 0) == 0) {
        file = (Root() / "data" / h.text).string();
    } else if (h.name == std::string("TapeIsAPipe")) {
        file = (Root() / "inputs" / "pipe").string();
        fs::remove(file);
        ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    } else if (!h.text.empty()) {
        file = (Root() / "inputs" / (std::string(h.name) + (mode == "check" ? ".json" : ".jsonl"))).string();
        std::ofstream(file, std::ios::binary) << h.text << (mode == "replay" ? "\n" : "");
    }
    std::vector<std::string> args{"--data-dir", mode == "check" || ownData ? (Root() / "data").string() : HS_TEST_DATA_DIR};
    if (std::none_of(env.begin(), env.end(), [](const std::string& e) { return e.rfind("XDG_STATE_HOME=", 0) == 0; }))
        args.insert(args.end(), {"--state-dir", (Root() / "state").string()});
    if (mode == "check") {
        args.insert(args.end(), {"--check", file});
    } else if (mode == "replay") {
        args.insert(args.end(), {"--headless", "--replay", extra.empty() ? file : extra[0]});
    } else {
        args.insert(args.end(), {"--headless", "--autoplay", "right", "--frames", "3"});
        args.insert(args.end(), extra.begin(), extra.end());
    }
    auto r = hs::test::RunApp(args, env);
    EXPECT_EQ(r.status, h.status) << r.err;

    std::string expected = rooted(h.line);
    for (size_t at; (at = expected.find("{file}")) != std::string::npos;) expected.replace(at, 6, file);
    std::string first = r.err.substr(0, r.err.find('\n'));
    size_t cut = expected.find("[...]");
    if (cut == std::string::npos) {
        EXPECT_EQ(first, expected);
    } else {
        std::string head = expected.substr(0, cut), tail = expected.substr(cut + 5);
        EXPECT_EQ(first.substr(0, head.size()), head) << first;
        EXPECT_TRUE(first.size() >= tail.size() && first.compare(first.size() - tail.size(), tail.size(), tail) == 0)
            << first;
        EXPECT_LT(first.size(), 400u) << "a deep pointer is cut, the message kept";
    }
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), h.lines) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Table, HostileInput, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Links out of the data folder, keys given twice, empty names, images cut short, and small
// options: each row's folder made ready by its prepare function. ---

const fs::path kShippedImage = fs::path(HS_TEST_DATA_DIR) / "assets" / "sprites" / "hydrant.png";

void Link(const fs::path& link, const fs::path& to) {
    fs::create_directories(link.parent_path());
    fs::remove(link);
    fs::create_symlink(to, link);
}

// Bytes no problem line may quote: the file a link out of the data folder leads to.
void BushLinkedOut(const fs::path& root) {
    fs::create_directories(root / "outside");
    std::ofstream(root / "outside" / "Bush.json") << "PRIVATE bytes of a file outside";
    Link(root / "data" / "resources" / "Bush.json", root / "outside" / "Bush.json");
}
void ImageLinkedOut(const fs::path& root) {
    fs::create_directories(root / "outside");
    fs::copy_file(kShippedImage, root / "outside" / "out.png", fs::copy_options::overwrite_existing);
    Link(root / "data" / "assets" / "out.png", root / "outside" / "out.png");
}
void FolderLinkedOut(const fs::path& root) {
    ImageLinkedOut(root);
    Link(root / "data" / "assets" / "elsewhere", root / "outside");
}
// The whole shipped data (hard links, else copies) with one of its files, `relative`, a link to
// a good copy outside: a link that would load and play is refused all the same.
void ShippedDataWithALinkOut(const fs::path& root, const fs::path& relative) {
    std::error_code ec;
    auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(HS_TEST_DATA_DIR, root / "data", options | fs::copy_options::create_hard_links, ec);
    if (ec) fs::copy(HS_TEST_DATA_DIR, root / "data", options);
    fs::create_directories(root / "outside");
    fs::copy_file(fs::path(HS_TEST_DATA_DIR) / relative, root / "outside" / relative.filename(), fs::copy_options::overwrite_existing);
    Link(root / "data" / relative, root / "outside" / relative.filename());
}
void ShippedDataWithBushLinkedOut(const fs::path& root) { ShippedDataWithALinkOut(root, "resources/Bush.json"); }
void ShippedDataWithFrenchLinkedOut(const fs::path& root) { ShippedDataWithALinkOut(root, "localisation/fr.json"); }
void ImageCutShort(const fs::path& root) {
    std::ifstream in(kShippedImage, std::ios::binary);
    std::string head(1000, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(root / "data" / "assets" / "cut.png", std::ios::binary) << head;
}
// Writes through links to files still to come, beside the row's folder.
void WritesLinked(const fs::path& root) {
    fs::create_directories(root / "outside");
    Link(root / "inputs" / "mix.wav", root / "outside" / "mix.wav");
    Link(root / "inputs" / "tape.jsonl", root / "outside" / "tape.jsonl");
}
void StateHomeAFile(const fs::path& root) { std::ofstream(root / "inputs" / "afile") << "a file, not a folder"; }

std::string Component(const std::string& json) { return Scene(R"({"components": [)" + json + "]}"); }

std::vector<Hostile> LinkAndNameRows() {
    const std::string leadsOut = " leads out of the data folder through a link";
    return {
        // Links in the data folder that lead out of it: refused before a byte is read.
        {"TemplateLinkedOutOfTheDataFolder", "check", Component(R"({"type": "PropInstance", "prop": "Bush"})"), {}, 2,
         "{file}: /objects/0/components/0/prop: template \"Bush\" (resources/Bush.json)" + leadsOut, 1, BushLinkedOut},
        {"ImageLinkedOutOfTheDataFolder", "check", Component(R"({"type": "Image", "sprite": "assets/out.png"})"), {}, 2,
         "{file}: /objects/0/components/0/sprite: asset \"assets/out.png\"" + leadsOut, 1, ImageLinkedOut},
        {"FolderLinkedOutOfTheDataFolder", "check", Component(R"({"type": "Image", "sprite": "assets/elsewhere/out.png"})"),
         {}, 2, "{file}: /objects/0/components/0/sprite: asset \"assets/elsewhere/out.png\"" + leadsOut, 1, FolderLinkedOut},
        {"GoodTemplateLinkedInFromOutside", "run", "", {}, 2,
         "scenes/Level1.json: /objects/[...]: template \"Bush\" (resources/Bush.json)" + leadsOut, 4,
         ShippedDataWithBushLinkedOut},
        {"LanguageTableLinkedInFromOutside", "run", "", {"--lang", "fr"}, 0,
         "{root}/data/localisation/fr.json: /:" + leadsOut, 1, ShippedDataWithFrenchLinkedOut},
        // A key given twice, empty names and a picture cut short once passed.
        {"KeyGivenTwice", "check", Scene(R"({"name": "a", "tag": "Player", "name": "b"})"), {}, 2,
         "{file}: /objects/0/name: the key \"name\" is given twice in one object"},
        {"EmptyAssetName", "check", Component(R"({"type": "Animator", "controller": ""})"), {}, 2,
         "{file}: /objects/0/components/0/controller: an empty asset name (no asset is written null)"},
        {"EmptyTemplateName", "check", Component(R"({"type": "PropInstance", "prop": ""})"), {}, 2,
         "{file}: /objects/0/components/0/prop: an empty template name (no template is written null)"},
        {"ImageCutShort", "check", Component(R"({"type": "Image", "sprite": "assets/cut.png"})"), {}, 2,
         "assets/cut.png: /: the image's pixels cannot be decoded (cut short)", 1, ImageCutShort},
        // Options: writes go through links, and a name or code that cannot be what it says is one line.
        {"AudioOutAndRecordThroughLinks", "run", "", {"--audio-out", "{root}/inputs/mix.wav", "--record", "{root}/inputs/tape.jsonl"},
         0, "", 0, WritesLinked},
        {"ScreenshotOfAnotherFormat", "run", "", {"--screenshot", "{root}/inputs/shot.jpg"}, 2,
         "hideseek: --screenshot: '{root}/inputs/shot.jpg' is not a .png file name"},
        {"VerifyAnEmptyName", "run", "", {"--verify", ""}, 2, "hideseek: --verify: an empty level name"},
        {"LanguageWithANewline", "run", "", {"--lang", "en\nforged: line"}, 2,
         "hideseek: --lang: 'en\\nforged: line' is not a language code"},
        {"StateHomeIsAFile", "run", "", {}, 0,
         "warning: XDG_STATE_HOME '{root}/inputs/afile' cannot hold the state folder (Not a directory); using "
         "{root}/home/.local/state/hideseek",
         1, StateHomeAFile, {"XDG_STATE_HOME={root}/inputs/afile", "HOME={root}/home"}},
    };
}

INSTANTIATE_TEST_SUITE_P(LinksAndNames, HostileInput, ::testing::ValuesIn(LinkAndNameRows()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
