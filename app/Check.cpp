#include "app/Check.h"

#include <stb_image.h>

#include <iostream>
#include <map>
#include <set>

#include "app/LanguageCheck.h"
#include "app/LevelRules.h"
#include "engine/data/DataLoader.h"
#include "engine/ui/Sprite.h"

namespace hs::app {

namespace {

// Loading reads an image's header only, and the renderer draws an image it cannot decode
// plain: a file cut short after its header would pass. --check decodes each image the checked
// files name, once.
void DecodeImages(const DataLoader& loader, std::set<std::string>& decoded, std::vector<std::string>& problems) {
    std::map<std::string, const Sprite*> images;  // in path order, so the lines are too
    loader.ForEachAsset([&](const Asset& a) {
        if (const auto* sprite = dynamic_cast<const Sprite*>(&a); sprite && !decoded.count(a.Path())) images[a.Path()] = sprite;
    });
    for (const auto& [path, sprite] : images) {
        decoded.insert(path);
        int w = 0, h = 0, channels = 0;
        if (stbi_uc* pixels = stbi_load(sprite->FullPath().c_str(), &w, &h, &channels, 4)) {
            stbi_image_free(pixels);
            continue;
        }
        std::string why = stbi_failure_reason() ? stbi_failure_reason() : "";
        if (why.empty()) why = "damaged";
        else if (why == "outofdata") why = "cut short";
        problems.push_back(path + ": /: the image's pixels cannot be decoded (" + why + ")");
    }
}

} // namespace

int RunCheck(const std::vector<std::string>& files, const std::string& dataDir, std::ostream& out) {
    DataLoader loader(dataDir);
    std::vector<std::string> problems, warnings;
    std::set<std::string> decoded;
    if (files.empty()) problems.push_back("--check: no file given");
    for (const std::string& f : files) {
        if (IsLanguageTable(f)) {
            CheckLanguageTable(f, dataDir, problems);
            continue;
        }
        // A level is played only when its file loads, so its rules are checked only then.
        if (loader.CheckFile(f, problems, &warnings)) CheckLevelFile(f, dataDir, problems);
        DecodeImages(loader, decoded, problems);
    }
    for (const std::string& w : warnings) out << "warning: " << w << "\n";
    for (const std::string& p : problems) out << p << "\n";
    return problems.empty() ? 0 : 2;
}

int RunCheck(const std::vector<std::string>& files, const std::string& dataDir) {
    return RunCheck(files, dataDir, std::cerr);
}

} // namespace hs::app
