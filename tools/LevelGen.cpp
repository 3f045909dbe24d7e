// Makes the scene files of levels from their short level files (docs/levels.md).
//
//   level-gen [--data-dir DIR] [--base FILE] [--out DIR] [--check] LEVEL.level|FOLDER...
//   level-gen --base-from SCENE.json [--base FILE]
//
// Each level becomes OUT/<name>.json (OUT defaults to DIR/scenes, DIR to the data folder that
// holds the level's folder, FILE to DIR/levels/base.json). A folder stands for every .level
// file in it. With --check nothing is written: the command lists each scene that differs from
// what its level file makes and exits 1 if any does. --base-from cuts the base anew out of a
// scene of the first level's shape, for a change made to that scene instead of to the base.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/LevelRules.h"
#include "app/PictureRule.h"
#include "engine/core/SceneObject.h"

#include "LevelBase.h"
#include "engine/data/DataLimits.h"
#include "LevelFile.h"
#include "LevelScene.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary so that --check compares the bytes as they are on disk. An empty file succeeds
// with an empty `out`; false means it could not be opened.
bool ReadText(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

size_t CountObjects(const hs::levels::Json& list) {
    size_t n = 0;
    if (list.is_array())
        for (const auto& o : list) n += 1 + (o.contains("children") ? CountObjects(o["children"]) : 0);
    return n;
}

std::string BeyondTheLoader(const hs::levels::Json& scene, const std::string& text) {
    if (text.size() > hs::limits::kJsonFileBytes)
        return "the scene would be " + std::to_string(text.size()) + " bytes; the game reads at most " +
               std::to_string(hs::limits::kJsonFileBytes);
    if (size_t n = CountObjects(scene["objects"]); n > hs::limits::kObjectsPerFile)
        return "the scene would hold " + std::to_string(n) + " objects; the game reads at most " + std::to_string(hs::limits::kObjectsPerFile);
    return {};
}

// The line of the level file a prop of the scene comes from: its own clue or prop line, or for
// scenery the line of the stage whose picture it is in.
int LineOf(const hs::levels::LevelSpec& level, const hs::app::PictureProblem& p) {
    size_t k = static_cast<size_t>(p.stage - 1);
    if (k >= level.stages.size()) return 0;
    const auto& stage = level.stages[k];
    if (!p.propName.empty()) {
        const std::string& n = p.propName;
        for (const char* tag : {" Clue", " Prop"}) {
            size_t at = n.rfind(tag);
            size_t bar = n.rfind('_');
            if (at == std::string::npos || bar == std::string::npos || bar < at) continue;
            size_t owner = std::strtoul(n.c_str() + at + 5, nullptr, 10), j = std::strtoul(n.c_str() + bar + 1, nullptr, 10);
            if (owner >= 1 && owner <= level.stages.size() && j < level.stages[owner - 1].props.size())
                return level.stages[owner - 1].props[j].line;
        }
    }
    return stage.line;
}

// The level's rules, the picture's among them, checked on the scene just made; the picture's
// problems are told by the level file's lines.
bool CheckMade(const hs::levels::LevelSpec& level, const fs::path& target, const std::string& text, const fs::path& data,
               std::vector<std::string>& problems) {
    std::vector<std::string> rules;
    std::vector<hs::app::PictureProblem> picture;
    hs::app::CheckLevelText(target.string(), text, data.string(), rules, &picture);
    for (const std::string& r : rules) {
        bool told = false;
        for (const auto& p : picture) told = told || (r.size() >= p.message.size() && r.compare(r.size() - p.message.size(), std::string::npos, p.message) == 0);
        if (!told) problems.push_back(r);
    }
    for (const auto& p : picture) problems.push_back(level.file + ":" + std::to_string(LineOf(level, p)) + ": " + p.message);
    return problems.empty();
}

} // namespace

int main(int argc, char** argv) {
    std::string dataDir, baseFile, outDir, baseFrom;
    bool check = false;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                std::cerr << "level-gen: " << a << " needs a value\n";
                std::exit(2);
            }
            into = argv[++i];
        };
        if (a == "--data-dir") value(dataDir);
        else if (a == "--base") value(baseFile);
        else if (a == "--out") value(outDir);
        else if (a == "--base-from") value(baseFrom);
        else if (a == "--check") check = true;
        else if (a == "--help") {
            std::cout << "usage: level-gen [--data-dir DIR] [--base FILE] [--out DIR] [--check] LEVEL.level|FOLDER...\n"
                         "       level-gen --base-from SCENE.json [--base FILE]\n";
            return 0;
        } else if (a.rfind("--", 0) == 0) {
            std::cerr << "level-gen: unknown option '" << a << "'\n";
            return 2;
        } else inputs.emplace_back(a);
    }
    if (!baseFrom.empty()) {
        std::string text;
        fs::path target = baseFile.empty() ? fs::absolute(baseFrom).parent_path().parent_path() / "levels" / "base.json" : fs::path(baseFile);
        auto scene = ReadText(baseFrom, text) ? hs::levels::Json::parse(text, nullptr, false) : hs::levels::Json();
        if (!scene.is_object() || !scene.contains("objects")) {
            std::cerr << baseFrom << ": not a scene\n";
            return 2;
        }
        std::vector<std::string> problems;
        hs::levels::Json base = hs::levels::BaseFromScene(scene, problems);
        for (const std::string& p : problems) std::cerr << baseFrom << ": " << p << "\n";
        if (!problems.empty()) return 2;
        std::ofstream o(target, std::ios::binary | std::ios::trunc);
        o << base.dump(1, ' ', false) << "\n";
        if (!o) {
            std::cerr << target.string() << ": cannot be written\n";
            return 2;
        }
        std::cout << baseFrom << " -> " << target.string() << "\n";
        return 0;
    }
    std::vector<fs::path> files;
    for (const fs::path& in : inputs) {
        std::error_code ec;
        if (fs::is_directory(in, ec)) {
            std::vector<fs::path> found;
            for (const auto& e : fs::directory_iterator(in))
                if (e.path().extension() == ".level") found.push_back(e.path());
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        } else {
            files.push_back(in);
        }
    }
    if (files.empty()) {
        std::cerr << "level-gen: no level file given (try --help)\n";
        return 2;
    }
    int status = 0;
    for (const fs::path& file : files) {
        std::string text;
        if (!ReadText(file, text)) {
            std::cerr << file.string() << ": cannot be read\n";
            status = 2;
            continue;
        }
        fs::path data = dataDir.empty() ? fs::absolute(file).parent_path().parent_path() : fs::path(dataDir);
        fs::path base = baseFile.empty() ? data / "levels" / "base.json" : fs::path(baseFile);
        fs::path out = outDir.empty() ? data / "scenes" : fs::path(outDir);
        std::vector<std::string> problems;
        hs::levels::LevelSpec level;
        hs::levels::Json scene;
        std::string baseText;
        if (!ReadText(base, baseText)) {
            problems.push_back(base.string() + ": cannot be read (the base file of every level)");
        } else if (hs::levels::Parse(file.string(), text, level, problems)) {
            auto baseJson = hs::levels::Json::parse(baseText, nullptr, false);
            if (baseJson.is_discarded()) problems.push_back(base.string() + ": not JSON");
            else scene = hs::levels::BuildScene(level, baseJson, data.string(), problems);
        }
        if (!problems.empty()) {
            for (const std::string& p : problems) std::cerr << p << "\n";
            status = 2;
            continue;
        }
        fs::path target = out / (level.name + ".json");
        std::string made = hs::levels::SceneText(scene), existing;
        // The loader reads no bigger file and no more objects; no level inside the bounds comes
        // near either, but a scene it would refuse is never written.
        if (std::string why = BeyondTheLoader(scene, made); !why.empty()) problems.push_back(file.string() + ":0: " + why);
        if (!problems.empty() || !CheckMade(level, target, made, data, problems)) {
            for (const std::string& p : problems) std::cerr << p << "\n";
            status = 2;
            continue;
        }
        if (check) {
            if (!ReadText(target, existing) || existing != made) {
                std::cout << target.string() << ": out of date with " << file.string() << " (run level-gen " << file.string() << ")\n";
                if (status == 0) status = 1;
            }
            continue;
        }
        std::error_code ec;
        fs::create_directories(out, ec);
        std::ofstream o(target, std::ios::binary | std::ios::trunc);
        o << made;
        if (!o) {
            std::cerr << target.string() << ": cannot be written\n";
            status = 2;
            continue;
        }
        std::cout << file.string() << " -> " << target.string() << "\n";
    }
    return status;
}
