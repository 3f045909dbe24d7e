/*
 * Runs the game's executable on damaged, oversized or forged input and compares its exit status
 * and its stderr with a table. There are two harnesses: HostileInput takes rows of plain data and
 * writes the input itself, while HostileState takes rows whose function prepares the files and
 * returns the command line. Both give each row a folder named after it, emptied before use.
 * Placeholders in the expected line are filled in only once the paths are known, and the number of
 * lines is checked as well, so additional output fails a row too.
 */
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
    // Serves as the test's name, the row's folder and the stem of its input file, so it must be
    // unique and made of characters gtest allows in a name.
    const char* name;
    const char* mode;  // "check": --check the file; "replay": --replay it; "run": a bot run with `extra`
    std::string text;  // the file's content ("" for no file of our own)
    // For "run" these options go after the standard ones. For "replay" only the first is used, as
    // the tape's path in place of a file written here. A "check" row does not read them.
    std::vector<std::string> extra;
    int status;
    // Compared with the first line of stderr only; an empty string demands that this line is
    // empty.
    std::string line;
    int lines = 1;  // lines of stderr
    // Made in the row's folder before it runs: links, files the text cannot say.
    void (*prepare)(const fs::path& root) = nullptr;
    std::vector<std::string> env = {};  // "NAME=value" for the run; a row naming XDG_STATE_HOME gets no --state-dir
};

// gtest finds this by argument-dependent lookup and prints the row's name when a test fails, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }


// Repeats whole strings, not characters, and closes as often as it opens, so the text stays
// balanced and its depth is the only thing wrong with it. Nested("[", "]", 3, "1") gives [[[1]]].
std::string Nested(const std::string& open, const std::string& close, int depth, const std::string& inner = "") {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// Adds 13 bytes before the object and 2 after it, which the expected messages depend on. With the
// 13 bytes of {"name": "a"} the text is 28 bytes long: a NUL put after it stands at column 29, and
// 5 << 20 spaces after it make 5242880 + 28 = 5242908 bytes.
std::string Scene(const std::string& object) { return R"({"objects": [)" + object + "]}"; }

// A PNG header claiming 16000×16000 pixels: all a reader looks at before it allocates them.
std::string HugePngHeader() {
    std::string png = "\x89PNG\r\n\x1a\n";
    // The explicit length is needed because the literal starts with a NUL, at which the plain
    // constructor would stop. The four bytes are the chunk's length, 13, high byte first.
    png += std::string("\0\0\0\x0d", 4) + "IHDR";
    // Width, then height, each as four bytes with the highest first, as PNG stores them: 16000 is
    // 0x3E80 and gives 00 00 3E 80.
    for (uint32_t side : {16000u, 16000u})
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((side >> shift) & 0xFF);
    // Lengths are given again because of the NULs. The last four bytes stand where the chunk's
    // checksum goes.
    png += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
    return png;
}

// A comma goes before each object but the first. With 10001 objects the last has index 10000,
// which is the index the expected message names.
std::string ManyObjects(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + R"({"name": "o"})";
    return Scene(s);
}

// One frame on one line, its events alternating: even indexes press and odd ones release at the
// same point, so an even n leaves no pointer down.
std::string PointerFlood(int n) {
    std::string s = R"({"dt":0.016,"pointers":[)";
    for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + (i % 2 ? R"(["up",270,130,0])" : R"(["down",270,130,0])");
    return s + "]}";
}

const std::string kHeader = R"({"format":"hideseek-input","version":1,"level":"Level1"})";

std::vector<Hostile> Rows() {
    // Values follow the order of Hostile's fields: name, mode, text, extra, status, line, then
    // lines where it is not 1. A text that starts with "resources/" is not content but the path of
    // a template that SetUp has written. Where two lines are expected, only the first is compared
    // by its words.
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
        // Models: a shipped one cut short, and a .gltf reaching out of its folder.
        {"ModelCutShort", "check", Scene(R"({"components": [{"type": "ModelRenderer", "model": "assets/cut.glb"}]})"), {}, 2,
         "assets/cut.glb: /: Invalid glTF binary", 2},
        {"ModelBufferOutsideItsFolder", "check",
         Scene(R"({"components": [{"type": "ModelRenderer", "model": "assets/outside.gltf"}]})"), {}, 2,
         "assets/outside.gltf: /: buffers[0] names \"../../etc/passwd\", outside the model's folder", 2},
    };
}

// SetUp builds a small data folder that "check" rows use in place of the shipped one. It holds the
// same files for each row, whether the row needs them or not, so a row can name them without
// preparing anything.
class HostileInput : public ::testing::TestWithParam<Hostile> {
protected:
    // A data folder per row: the rows run as processes side by side.
    void SetUp() override {
        root = fs::path(HS_TEST_BINARY_DIR) / "hostile-input" / GetParam().name;
        fs::remove_all(root);
        // The folders must exist before the writes below: an ofstream does not create them, and a
        // failed open would go unnoticed here.
        for (const char* d : {"data/resources", "data/assets", "data/scenes", "inputs", "state"}) fs::create_directories(root / d);
        auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; };
        // An opening left unfinished on purpose: each use adds the template's name and the closing
        // brackets. Loop names itself, while Ping names Pong and Pong names Ping, which gives the
        // cycles of length one and two.
        const std::string prop = R"({"type": "PropInstance", "prop": ")";
        write(root / "data/resources/Loop.json", R"({"name": "Loop", "components": [)" + prop + R"(Loop"}]})");
        write(root / "data/resources/Ping.json", R"({"name": "Ping", "components": [)" + prop + R"(Pong"}]})");
        write(root / "data/resources/Pong.json", R"({"name": "Pong", "components": [)" + prop + R"(Ping"}]})");
        write(root / "data/assets/huge.png", HugePngHeader());
        // Opened in binary and read through istreambuf_iterator, which skips no whitespace, so the
        // 300 bytes kept below are exactly the first 300 of the shipped model.
        std::ifstream runner(HS_TEST_DATA_DIR "/assets/models/runner.glb", std::ios::binary);
        write(root / "data/assets/cut.glb", std::string(std::istreambuf_iterator<char>(runner), {}).substr(0, 300));
        write(root / "data/assets/outside.gltf", R"({"asset": {"version": "2.0"}, "buffers": [{"uri": "../../etc/passwd", "byteLength": 9}]})");
    }
    fs::path Root() const { return root; }
    fs::path root;
};

// Takes a row through five steps: prepare its folder, write its input, build the command line for
// its mode, run the executable, and compare status, first line and number of lines. The checks
// after the run are EXPECTs, so one failing does not hide the others.
TEST_P(HostileInput, GetsItsExitStatusAndOneLine_NeverACrash) {
    const Hostile& h = GetParam();
    std::string mode = h.mode;
    std::string file;
    // Runs after SetUp, whose folders the prepare functions write into, and before the look at
    // data/scenes/Level1.json below, which depends on what they made.
    if (h.prepare) h.prepare(Root());
    // "{root}" in a row stands for its folder.
    auto rooted = [&](std::string s) {
        // Searches from the start after each replacement until none is left, so it ends only
        // because the folder's path does not itself contain "{root}". The 6 is the length of that
        // placeholder.
        for (size_t at; (at = s.find("{root}")) != std::string::npos;) s.replace(at, 6, Root().string());
        return s;
    };
    std::vector<std::string> extra, env;
    for (const std::string& e : h.extra) extra.push_back(rooted(e));
    for (const std::string& e : h.env) env.push_back(rooted(e));
    // A row whose prepare made a whole data folder plays in it, not in the shipped one.
    bool ownData = fs::exists(Root() / "data" / "scenes" / "Level1.json");
    // Here the text is a path inside the row's data folder. The template must be checked where it
    // lies, since the expected chain names it as resources/Loop.json or resources/Ping.json.
    if (mode == "check" && h.text.rfind("resources/", 0) == 0) {
        file = (Root() / "data" / h.text).string();
    } else if (h.name == std::string("TapeIsAPipe")) {
        file = (Root() / "inputs" / "pipe").string();
        // mkfifo fails on a path that already exists. Nothing here ever opens the pipe for
        // writing, so a plain blocking open by the reader would wait for ever; the row asks for a
        // refusal instead.
        fs::remove(file);
        ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    } else if (!h.text.empty()) {
        file = (Root() / "inputs" / (std::string(h.name) + (mode == "check" ? ".json" : ".jsonl"))).string();
        // The stream is a temporary and is closed at the end of this statement, so the whole
        // content is on disk before the executable starts. A tape gets a newline to end its last
        // line.
        std::ofstream(file, std::ios::binary) << h.text << (mode == "replay" ? "\n" : "");
    }
    // "check" rows read the folder SetUp made. Replays and bot runs need a playable level, so they
    // take the shipped data unless the row's own folder has Level1.json.
    std::vector<std::string> args{"--data-dir", mode == "check" || ownData ? (Root() / "data").string() : HS_TEST_DATA_DIR};
    if (std::none_of(env.begin(), env.end(), [](const std::string& e) { return e.rfind("XDG_STATE_HOME=", 0) == 0; }))
        args.insert(args.end(), {"--state-dir", (Root() / "state").string()});
    if (mode == "check") {
        args.insert(args.end(), {"--check", file});
    } else if (mode == "replay") {
        args.insert(args.end(), {"--headless", "--replay", extra.empty() ? file : extra[0]});
    } else {
        // A short bot run, long enough to reach the option under test. The row's options come
        // after these.
        args.insert(args.end(), {"--headless", "--autoplay", "right", "--frames", "3"});
        args.insert(args.end(), extra.begin(), extra.end());
    }
    auto r = hs::test::RunApp(args, env);
    EXPECT_EQ(r.status, h.status) << r.err;

    // "{root}" is filled in first and "{file}" in the loop below. Rows without an input leave
    // `file` empty and so must not use "{file}" in their line.
    std::string expected = rooted(h.line);
    for (size_t at; (at = expected.find("{file}")) != std::string::npos;) expected.replace(at, 6, file);
    // Without a newline find gives npos, and substr then takes the whole of stderr, which also
    // covers empty output.
    std::string first = r.err.substr(0, r.err.find('\n'));
    size_t cut = expected.find("[...]");
    if (cut == std::string::npos) {
        EXPECT_EQ(first, expected);
    } else {
        // The text before the mark must begin the line and the text after it must end it; 5 is the
        // length of "[...]". For "/objects/0/tag/0/0/0/[...]: lists" the head ends in a slash and
        // the tail starts at the colon.
        std::string head = expected.substr(0, cut), tail = expected.substr(cut + 5);
        EXPECT_EQ(first.substr(0, head.size()), head) << first;
        EXPECT_TRUE(first.size() >= tail.size() && first.compare(first.size() - tail.size(), tail.size(), tail) == 0)
            << first;
        // A full pointer into 30000 levels of "/children/0", 11 characters each, would take 330000
        // characters. The limit counts the whole line, the path of the file included.
        EXPECT_LT(first.size(), 400u) << "a deep pointer is cut, the message kept";
    }
    // Counts newline characters, so a last line without one is not counted.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), h.lines) << r.err;
}

// The lambda names each test after its row, where gtest would otherwise number them; a failing row
// can then be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Table, HostileInput, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Links out of the data folder, keys given twice, empty names, images cut short, and small
// options: each row's folder made ready by its prepare function. ---

const fs::path kShippedImage = fs::path(HS_TEST_DATA_DIR) / "assets" / "sprites" / "hydrant.png";

// Makes the link's folder and clears its place first, because create_symlink fails on an existing
// name. fs::remove takes away a link or a name and never what a link leads to, so the target is
// untouched. The target itself need not exist.
void Link(const fs::path& link, const fs::path& to) {
    fs::create_directories(link.parent_path());
    fs::remove(link);
    fs::create_symlink(to, link);
}

// Bytes no problem line may quote: the file a link out of the data folder leads to.
void BushLinkedOut(const fs::path& root) {
    fs::create_directories(root / "outside");
    // The text is not JSON and the expected line is compared whole, so neither a parse error nor a
    // quoted piece of this text would pass.
    std::ofstream(root / "outside" / "Bush.json") << "PRIVATE bytes of a file outside";
    Link(root / "data" / "resources" / "Bush.json", root / "outside" / "Bush.json");
}
// The image outside is a good copy of a shipped one, which leaves the link as the only reason to
// refuse it.
void ImageLinkedOut(const fs::path& root) {
    fs::create_directories(root / "outside");
    fs::copy_file(kShippedImage, root / "outside" / "out.png", fs::copy_options::overwrite_existing);
    Link(root / "data" / "assets" / "out.png", root / "outside" / "out.png");
}
// Calls ImageLinkedOut for the picture it puts in the outside folder, then links the folder. In
// assets/elsewhere/out.png the last part is a plain file and only the folder before it is a link,
// so looking at the file alone would not find the way out.
void FolderLinkedOut(const fs::path& root) {
    ImageLinkedOut(root);
    Link(root / "data" / "assets" / "elsewhere", root / "outside");
}
// The whole shipped data (hard links, else copies) with one of its files, `relative`, a link to
// a good copy outside: a link that would load and play is refused all the same.
void ShippedDataWithALinkOut(const fs::path& root, const fs::path& relative) {
    std::error_code ec;
    // SetUp has already made the data folder and some files in it, so the copy has to merge into
    // what is there.
    auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    // Hard links cannot cross file systems. That error lands in `ec` and leads to the plain copy
    // below, which has no error code and so throws when it fails.
    fs::copy(HS_TEST_DATA_DIR, root / "data", options | fs::copy_options::create_hard_links, ec);
    if (ec) fs::copy(HS_TEST_DATA_DIR, root / "data", options);
    fs::create_directories(root / "outside");
    // Only the file's name is kept outside: resources/Bush.json becomes outside/Bush.json.
    fs::copy_file(fs::path(HS_TEST_DATA_DIR) / relative, root / "outside" / relative.filename(), fs::copy_options::overwrite_existing);
    // Link removes the name in the row's folder before it makes the symbolic link. Where that name
    // was a hard link the shipped file keeps its content; writing through the name would have
    // changed it.
    Link(root / "data" / relative, root / "outside" / relative.filename());
}
// Hostile::prepare is a plain function pointer that takes only the root, so the file to link is
// fixed by a named function for each case. The copied data includes Level1.json, which makes the
// test play in this folder.
void ShippedDataWithBushLinkedOut(const fs::path& root) { ShippedDataWithALinkOut(root, "resources/Bush.json"); }
void ShippedDataWithFrenchLinkedOut(const fs::path& root) { ShippedDataWithALinkOut(root, "localisation/fr.json"); }
// The first 1000 bytes keep the PNG signature and the header, so the size can still be read and
// the fault appears only when the pixels are decoded.
void ImageCutShort(const fs::path& root) {
    std::ifstream in(kShippedImage, std::ios::binary);
    std::string head(1000, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(root / "data" / "assets" / "cut.png", std::ios::binary) << head;
}
// Writes through links to files still to come, beside the row's folder.
void WritesLinked(const fs::path& root) {
    // Makes only the folder of the targets. Both links dangle until the run creates the files
    // behind them.
    fs::create_directories(root / "outside");
    Link(root / "inputs" / "mix.wav", root / "outside" / "mix.wav");
    Link(root / "inputs" / "tape.jsonl", root / "outside" / "tape.jsonl");
}
// A path that goes on below a plain file fails with "Not a directory", the reason the expected
// warning quotes.
void StateHomeAFile(const fs::path& root) { std::ofstream(root / "inputs" / "afile") << "a file, not a folder"; }

// Wraps one component in one object, so pointers in the expected lines start with
// /objects/0/components/0.
std::string Component(const std::string& json) { return Scene(R"({"components": [)" + json + "]}"); }

// Uses the later fields of Hostile too: lines, prepare and env. Status 2 marks input that is
// refused, while status 0 with one line marks a warning after which the run goes on. An empty line
// with 0 lines asks for a run that says nothing at all.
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

// A second table for the same test body. The row's folder depends on the row's name alone and not
// on the table's, so a name used in both tables would make two tests share, and empty, one folder.
INSTANTIATE_TEST_SUITE_P(LinksAndNames, HostileInput, ::testing::ValuesIn(LinkAndNameRows()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Files the game keeps for itself (navigation caches, the progress file, tapes), campaigns and
// services that data can break, and runs stopped by a signal: each row prepares its files, runs
// the game (a window on a private X server where it says so) and names the exit status and the
// line that must be among what the game said, with how many lines it said in all (but the line
// of a window run on a machine without a sound card, which the machine decides). "{cache}",
// "{progress}" and "{file}" stand for the row's file; "[...]" for a part left out.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>

#include "app/InputTape.h"
#include "support/PrivateXServer.h"

namespace {

// What a row's prepare function hands to the test body: the command line, the environment and how
// to end the run. The defaults describe a run without a window that is left to finish by itself.
struct Prepared {
    std::vector<std::string> args, env;
    std::map<std::string, std::string> names;  // placeholder -> path
    // Zero means no signal, and `ready` is then unused. Otherwise `ready` goes to the runner along
    // with the signal, to tell when the run has got far enough to be stopped.
    int signal = 0;
    std::function<bool()> ready;
    bool window = false;
};

// Fills in only what most rows need. Callers set signal, ready or window on the result.
Prepared Run(std::vector<std::string> args, std::map<std::string, std::string> names = {}, std::vector<std::string> env = {}) {
    Prepared p;
    p.args = std::move(args);
    p.names = std::move(names);
    p.env = std::move(env);
    return p;
}

// The functions are std::function so that rows can give lambdas in place. `line` may be any line
// of the output, not just the first, and `after` looks at the files once the run is over.
struct StateRow {
    const char* name;
    std::function<Prepared(const fs::path& root)> prepare;
    int status;
    std::string line;
    int lines = 1;
    std::function<void(const fs::path& root)> after = {};
};
void PrintTo(const StateRow& r, std::ostream* os) { *os << r.name; }

// Creates missing parent folders and replaces the content. An existing file is truncated in place,
// so all hard links to it would change with it.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}
// Returns an empty string for a file that cannot be opened, so a missing file and an empty one
// look the same to the caller.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// Growing a file by resize_file fills it with zeros without writing them, so a huge file costs
// little time and, where the file system supports holes, little disk. 100u << 20 gives the
// 104857600 bytes of the expected lines.
void Sparse(const fs::path& p, size_t bytes) {
    Write(p, "");
    fs::resize_file(p, bytes);
}
// Gives the id of a process that has just ended. waitpid reaps the child, so the id no longer
// names even a zombie. The child leaves through _exit, which skips exit handlers and stream
// buffers inherited from the test process.
long DeadPid() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}
// Finds names that contain `part` anywhere, in whatever order the folder gives them. A folder that
// does not exist yet yields an empty list through `ec` instead of an exception, which lets the
// `ready` functions ask before the game has created it.
std::vector<std::string> Named(const fs::path& dir, const std::string& part) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().find(part) != std::string::npos) found.push_back(e.path().filename().string());
    return found;
}

// The navigation cache a headless run of the first level keeps in `state`.
fs::path MakeCache(const fs::path& state) {
    // The result is not looked at: if the run kept no cache, the iterator below throws on a
    // missing folder, or an empty path comes back.
    hs::test::RunApp({"--headless", "--frames", "2", "--state-dir", state.string()});
    for (const auto& e : fs::directory_iterator(state / "navmesh"))
        if (e.path().extension() == ".bin") return e.path();
    return {};
}

// Starts the game once to get a genuine cache, lets `spoil` damage it, and returns a second run
// with the same options and state folder, so that it meets the damaged cache.
Prepared CacheRun(const fs::path& root, const std::function<void(const fs::path&)>& spoil) {
    fs::path cache = MakeCache(root / "state");
    spoil(cache);
    return Run({"--headless", "--frames", "2", "--state-dir", (root / "state").string()}, {{"{cache}", cache.string()}});
}

// A player's window run of the campaign, with the progress file as `spoil` leaves it.
Prepared ProgressRun(const fs::path& root, const std::function<void(const fs::path&)>& spoil) {
    // This path has to agree with the XDG_DATA_HOME set below: the game's folder in it is
    // "hideseek".
    fs::path file = root / "home" / "hideseek" / "progress.json";
    fs::create_directories(file.parent_path());
    // Called once the folder exists, because symlink and mkfifo do not create parents, and while
    // the file itself does not, because both fail on an existing name.
    spoil(file);
    Prepared p = Run({"--frames", "3", "--windowed", "--state-dir", (root / "state").string()}, {{"{progress}", file.string()}},
                     {"XDG_DATA_HOME=" + (root / "home").string()});
    p.window = true;
    return p;
}

// The shipped data folder, copied, with `change` made to it.
fs::path DataWith(const fs::path& root, const std::string& file, const std::function<void(std::string&)>& change) {
    fs::path data = root / "data-copy";
    // Real copies and not hard links, because Write below truncates the file in place and would
    // otherwise change the shipped data. The target must not exist yet, which holds because the
    // test empties its root first.
    fs::copy(HS_TEST_DATA_DIR, data, fs::copy_options::recursive);
    std::string text = Read(data / file);
    change(text);
    Write(data / file, text);
    return data;
}

// Changes the first occurrence only and returns the text as it was when there is none. A row whose
// search text no longer matches the shipped file therefore runs on good data and fails on its
// expected line. Spacing counts, since this is a plain text search.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Prepares a recording run to be stopped by `signal`. Rows expect 128 plus the signal's number as
// the status: SIGTERM is 15 and gives 143, SIGINT is 2 and gives 130.
Prepared StoppedRun(const fs::path& root, int signal, std::vector<std::string> args) {
    fs::path out = root / "out";
    fs::create_directories(out);
    // So many frames that the run is not expected to end before the signal arrives. These options
    // follow the ones the row gave.
    args.insert(args.end(), {"--state-dir", (root / "state").string(), "--frames", "100000000", "--record", (out / "tape.jsonl").string()});
    Prepared p = Run(args);
    p.signal = signal;
    // Once frames are being recorded.
    p.ready = [out] {
        // The recording shows up under a temporary name until it is complete, so the growth of
        // that file tells how far the run has got.
        auto partial = Named(out, ".partial-");
        std::error_code ec;
        // `ec` is tested after the size on purpose: when file_size fails it returns the largest
        // value, which would pass the comparison. That happens if the temporary vanishes between
        // the listing and this call.
        return !partial.empty() && fs::file_size(out / partial[0], ec) > 1000 && !ec;
    };
    return p;
}

// A tape under its final name is not enough. It must be readable by the game's own reader and hold
// at least one frame, and no temporary may remain beside it.
void StoppedRunLeftAWholeTape(const fs::path& root) {
    EXPECT_TRUE(Named(root / "out", ".partial-").empty()) << "no temporary left";
    std::string error;
    auto tape = hs::app::ReadTape((root / "out" / "tape.jsonl").string(), error);
    // A failed ASSERT returns from this function, which keeps the line below from dereferencing an
    // empty result.
    ASSERT_TRUE(tape) << error;
    EXPECT_GT(tape->FrameCount(), 0u);
}

// The end of each line about a refused cache: the run goes on with a new mesh, which is why those
// rows expect status 0.
const std::string kRebuilt = "; the mesh is built again";

std::vector<StateRow> StateRows() {
    using P = const fs::path&;
    // Values follow StateRow's order: name, prepare, status, line, then lines and `after` where
    // the defaults do not fit. A lambda runs only when its own test does, so building the table
    // touches no files.
    return {
        // The navigation cache: forged with its checksum made again, or no file at all.
        {"NavCachePolygonCountForged",
         [](P root) {
             return CacheRun(root, [](const fs::path& cache) {
                 // Works on a copy in memory, so the cache is rewritten once, with count and
                 // checksum already matching.
                 std::string f = Read(cache);
                 int32_t polys = 65536;
                 // The count sits at byte 32 + 24 = 56. memcpy is used because a position in a
                 // string has no promised alignment for an int32_t.
                 std::memcpy(f.data() + 32 + 24, &polys, 4);
                 uint64_t h = 1469598103934665603ull;
                 // Covers the bytes from 32 to the end, the changed count at 56 among them, so it
                 // must run after the change. The cast keeps bytes above 127 from being
                 // sign-extended before the XOR.
                 for (size_t i = 32; i < f.size(); ++i) h = (h ^ static_cast<unsigned char>(f[i])) * 1099511628211ull;
                 // The checksum is stored at bytes 16 to 23, ahead of the range it covers, so
                 // writing it does not alter its own value.
                 std::memcpy(f.data() + 16, &h, 8);
                 Write(cache, f);
             });
         },
         0, "navigation cache {cache}: damaged (tile polygon count 65536: the cache's header says [...])" + kRebuilt, 1,
         [](P root) { EXPECT_EQ(hs::test::RunApp({"--headless", "--frames", "2", "--state-dir", (root / "state").string()}).err, "")
                          << "the forged cache was replaced by the rebuilt mesh"; }},
        {"NavCacheLinkToDevZero", [](P root) { return CacheRun(root, [](const fs::path& c) { fs::remove(c); fs::create_symlink("/dev/zero", c); }); },
         0, "navigation cache {cache}: not a regular file" + kRebuilt},
        {"NavCacheIsAFifo", [](P root) { return CacheRun(root, [](const fs::path& c) { fs::remove(c); mkfifo(c.c_str(), 0600); }); },
         0, "navigation cache {cache}: not a regular file" + kRebuilt},
        {"NavCacheOf100MB", [](P root) { return CacheRun(root, [](const fs::path& c) { Sparse(c, 100u << 20); }); },
         0, "navigation cache {cache}: 104857600 bytes, more than the 67108896 a navigation cache may have" + kRebuilt},
        {"NavCacheTemporaryOfADeadWriter",
         [](P root) {
             // A temporary is named after the cache with its writer's process id in between, as in
             // <cache>.123.part. The id used here belongs to a process that has ended, so nobody
             // will finish the file, and the run is expected to remove it silently.
             return CacheRun(root, [](const fs::path& c) { Write(c.string() + "." + std::to_string(DeadPid()) + ".part", "half"); });
         },
         0, "", 0, [](P root) { EXPECT_TRUE(Named(root / "state" / "navmesh", ".part").empty()); }},
        // The progress file of a player's window run.
        {"ProgressLinkToDevZero", [](P root) { return ProgressRun(root, [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }); },
         0, "{progress}: not a regular file; the damaged progress is kept as progress.json.bad and the campaign starts from level 1"},
        {"ProgressIsAFifo", [](P root) { return ProgressRun(root, [](const fs::path& f) { mkfifo(f.c_str(), 0600); }); },
         0, "{progress}: not a regular file; the damaged progress is kept as progress.json.bad and the campaign starts from level 1"},
        {"ProgressOf100MB", [](P root) { return ProgressRun(root, [](const fs::path& f) { Sparse(f, 100u << 20); }); },
         0, "{progress}: 104857600 bytes, more than the 1048576 a progress file may have; the damaged progress is kept as "
            "progress.json.bad and the campaign starts from level 1"},
        {"ProgressSecondDamagedFile",
         [](P root) {
             return ProgressRun(root, [](const fs::path& f) {
                 // Takes the name progress.json.bad in advance, so the damaged file has to go to
                 // progress.json.bad.2. The check after the run makes sure that the first one was
                 // not overwritten.
                 Write(f.string() + ".bad", "the first");
                 Write(f, "{\"reached\": ");
             });
         },
         0, "{progress}: not JSON; the damaged progress is kept as progress.json.bad.2 and the campaign starts from level 1", 1,
         [](P root) { EXPECT_EQ(Read(root / "home" / "hideseek" / "progress.json.bad"), "the first"); }},
        {"ProgressReachedPastTheEnd",
         [](P root) { return ProgressRun(root, [](const fs::path& f) { Write(f, R"({"reached": 25, "won": ["Level1", "Level2"]})"); }); },
         0, "{progress}: the progress points at level 25, which the campaign of 24 levels no longer has; it starts at level 3 "
            "(Level3), the first not won, and every win is kept"},
        {"ProgressReached999999",
         [](P root) { return ProgressRun(root, [](const fs::path& f) { Write(f, R"({"reached": 999999, "won": ["Level1"]})"); }); },
         0, "{progress}: the progress points at level 999999, which the campaign of 24 levels no longer has; it starts at level 2 "
            "(Level2), the first not won, and every win is kept"},
        // Campaign levels named by nothing, or with a NUL inside.
        {"CampaignLevelEmpty",
         [](P root) {
             // The quotes are part of the search, so "Level2" does not match inside "Level20". It
             // is the second entry of the list, hence /levels/1 in the expected line.
             fs::path data = DataWith(root, "assets/data/Campaign.json", [](std::string& t) { t = Replace(t, "\"Level2\"", "\"\""); });
             return Run({"--data-dir", data.string(), "--headless", "--campaign"});
         },
         2, "hideseek: --campaign: assets/data/Campaign.json: /levels/1: an empty level name; each level is named by its scene"},
        {"CampaignLevelWithANul",
         [](P root) {
             fs::path data = DataWith(root, "assets/data/Campaign.json",
                                      [](std::string& t) { t = Replace(t, "\"Level2\"", "\"assets/sprites/bush.png\\u0000\""); });
             return Run({"--data-dir", data.string(), "--headless", "--campaign"});
         },
         2, "hideseek: --campaign: assets/data/Campaign.json: /levels/1: the level name \"assets/sprites/bush.png\\x00\" holds a NUL byte"},
        {"CampaignLevelEmptyChecked",
         [](P root) {
             // The same damage as in CampaignLevelEmpty, but found by --check, which names the
             // file by the path it was given instead of by its option.
             fs::path data = DataWith(root, "assets/data/Campaign.json", [](std::string& t) { t = Replace(t, "\"Level2\"", "\"\""); });
             return Run({"--data-dir", data.string(), "--check", (data / "assets/data/Campaign.json").string()},
                        {{"{file}", (data / "assets/data/Campaign.json").string()}});
         },
         2, "{file}: /levels/1: an empty level name; each level is named by its scene"},
        // A service whose resource is refused ends the run.
        {"SoundManagerWithABadMixer",
         [](P root) {
             // Points the sound manager at another mixer. Two lines are expected: the problem with
             // the resource, and then the refusal to run without the service.
             fs::path data = DataWith(root, "resources/SYS Audio Manager.json", [](std::string& t) {
                 t = Replace(t, "\"audioMixer\": \"assets/audio/Main Mixer.json\"", "\"audioMixer\": \"assets/audio/No Mixer.json\"");
             });
             return Run({"--data-dir", data.string(), "--headless", "--autoplay", "right", "--expect", "escaped"});
         },
         2, "hideseek: resource 'SYS Audio Manager' was refused (its problems are listed above); the game cannot run without its AudioManager", 2},
        // Tapes that are no plain files, or too large.
        {"TapeLinkToDevZero",
         [](P root) {
             fs::path t = root / "inputs" / "tape.jsonl";
             // The link can be made at once because the test body creates the inputs folder before
             // it calls prepare.
             fs::create_symlink("/dev/zero", t);
             return Run({"--headless", "--replay", t.string()}, {{"{file}", t.string()}});
         },
         2, "hideseek: --replay {file}: not a regular file"},
        {"TapeOf100MB",
         [](P root) {
             fs::path t = root / "inputs" / "tape.jsonl";
             // The size alone should get this tape refused; its content is nothing but zeros.
             Sparse(t, 100u << 20);
             return Run({"--headless", "--replay", t.string()}, {{"{file}", t.string()}});
         },
         2, "hideseek: --replay {file}: 104857600 bytes, more than the 67108864 a tape may have"},
        // Stopped runs end cleanly, their tape whole and no temporary left; a killed run's
        // temporaries go at the next start.
        {"NoDisplayRunStoppedBySigterm", [](P root) { return StoppedRun(root, SIGTERM, {}); }, 143, "hideseek: stopped by SIGTERM", 2,
         StoppedRunLeftAWholeTape},
        {"NoDisplayRunStoppedBySigint", [](P root) { return StoppedRun(root, SIGINT, {}); }, 130, "hideseek: stopped by SIGINT", 2,
         StoppedRunLeftAWholeTape},
        {"HeadlessRunStoppedBySigterm",
         [](P root) {
             // Nothing is recorded here, so the growth of a tape cannot show progress and `ready`
             // watches for the cache file instead.
             Prepared p = Run({"--headless", "--frames", "100000000", "--state-dir", (root / "state").string()});
             p.signal = SIGTERM;
             // Once the level is loaded: its navigation mesh has been kept.
             p.ready = [state = root / "state" / "navmesh"] { return !Named(state, ".bin").empty(); };
             return p;
         },
         143, "hideseek: stopped by SIGTERM"},
        {"WindowRunStoppedBySigterm",
         [](P root) {
             // The same stopped recording as above, but in a window, so the test body must supply
             // a display as well.
             Prepared p = StoppedRun(root, SIGTERM, {"--windowed", "--level", "Level1"});
             p.window = true;
             return p;
         },
         143, "hideseek: stopped by SIGTERM", 1, StoppedRunLeftAWholeTape},
        {"RecordTemporariesOfKilledRuns",
         [](P root) {
             fs::path out = root / "out";
             // Two kinds of leftovers: this name carries the id of an ended process, the next one
             // has no id to look up. The second is therefore given an age of two hours below.
             Write(out / ("tape.jsonl.partial-" + std::to_string(DeadPid()) + "-abcdef"), "killed");
             Write(out / "tape.jsonl.partial-abcdef", "an older build's");
             // Set after the write, since writing stamps the file with the present time.
             fs::last_write_time(out / "tape.jsonl.partial-abcdef", fs::file_time_type::clock::now() - std::chrono::hours(2));
             return Run({"--headless", "--frames", "3", "--record", (out / "tape.jsonl").string()});
         },
         0, "", 0, [](P root) { EXPECT_EQ(Named(root / "out", "partial"), std::vector<std::string>{}); }},
    };
}

// Has no set-up of its own: the test body makes the folder, because prepare needs it and decides
// whether a window is wanted.
class HostileState : public ::testing::TestWithParam<StateRow> {};

// Prepares the row, starts an X server if asked, runs or stops the game, and then looks for the
// expected line among all lines said. `after` comes last, when the process has ended and its files
// are final.
TEST_P(HostileState, GetsItsExitStatusAndOneLine_NeverACrashOrAHang) {
    const StateRow& row = GetParam();
    fs::path root = fs::path(HS_TEST_BINARY_DIR) / "hostile-state" / row.name;
    // Prepare functions count on an empty folder: creating links, pipes and the data copy fails on
    // names left by an earlier run.
    fs::remove_all(root);
    fs::create_directories(root / "inputs");
    Prepared p = row.prepare(root);
    // Declared out here so that the server lives until the test ends and outlasts the game that
    // draws on it.
    std::unique_ptr<hs::test::PrivateXServer> x;
    if (p.window) {
        x = std::make_unique<hs::test::PrivateXServer>();
        // GTEST_SKIP returns from the test, so without a server the game is not started and the
        // row counts as skipped, not failed.
        if (!x->Running()) GTEST_SKIP() << "no X server could be started (Xvfb missing)";
        x->UseForVideo();
        p.env.push_back("DISPLAY=" + x->Name());
    }
    auto r = p.signal ? hs::test::RunAppSignalled(p.args, p.env, p.signal, p.ready) : hs::test::RunApp(p.args, p.env);
    EXPECT_EQ(r.status, row.status) << r.err;
    std::string expected = row.line;
    // Replaces each placeholder wherever it occurs. The search restarts from the beginning each
    // time, so a path must not contain its own placeholder.
    for (const auto& [name, path] : p.names)
        for (size_t at; (at = expected.find(name)) != std::string::npos;) expected.replace(at, name.size(), path);
    std::vector<std::string> lines;
    // Splits at newlines and keeps empty lines; text after the last newline is dropped. The line
    // about a missing sound device is left out, so that the count is the same on machines with and
    // without one.
    for (size_t at = 0, nl; (nl = r.err.find('\n', at)) != std::string::npos; at = nl + 1)
        if (std::string l = r.err.substr(at, nl - at); l != "audio: no sound device could be opened; sound is mixed offscreen")
            lines.push_back(l);
    size_t cut = expected.find("[...]");
    // With no line expected this starts as true, and the count of lines below is what then demands
    // silence.
    bool found = expected.empty();
    for (const std::string& l : lines) {
        if (cut == std::string::npos) found = found || l == expected;
        else {
            std::string head = expected.substr(0, cut), tail = expected.substr(cut + 5);
            // The length check keeps head and tail from sharing characters: with head "ab" and
            // tail "bc" the line "abc" is refused, since 3 is less than 2 + 2.
            found = found || (l.rfind(head, 0) == 0 && l.size() >= head.size() + tail.size() &&
                              l.compare(l.size() - tail.size(), tail.size(), tail) == 0);
        }
    }
    EXPECT_TRUE(found) << "expected the line\n  " << expected << "\ngot\n" << r.err;
    EXPECT_EQ(static_cast<int>(lines.size()), row.lines) << r.err;
    // Reached even when the checks above have failed, since they are EXPECTs, so one run shows
    // both what was said and what was left on disk.
    if (row.after) row.after(root);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileState, ::testing::ValuesIn(StateRows()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
