#include "app/Check.h"

#include <iostream>

#include "app/LanguageCheck.h"
#include "app/LevelRules.h"
#include "engine/data/DataLoader.h"

namespace hs::app {

int RunCheck(const std::vector<std::string>& files, const std::string& dataDir, std::ostream& out) {
    DataLoader loader(dataDir);
    std::vector<std::string> problems, warnings;
    if (files.empty()) problems.push_back("--check: no file given");
    for (const std::string& f : files) {
        if (IsLanguageTable(f)) {
            CheckLanguageTable(f, dataDir, problems);
            continue;
        }
        // A level is played only when its file loads, so its rules are checked only then.
        if (loader.CheckFile(f, problems, &warnings)) CheckLevelFile(f, dataDir, problems);
    }
    for (const std::string& w : warnings) out << "warning: " << w << "\n";
    for (const std::string& p : problems) out << p << "\n";
    return problems.empty() ? 0 : 2;
}

int RunCheck(const std::vector<std::string>& files, const std::string& dataDir) {
    return RunCheck(files, dataDir, std::cerr);
}

} // namespace hs::app
