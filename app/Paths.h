#pragma once
// Where the program reads its data and writes its state. Nothing is written outside the XDG
// directories: analytics, logs and the play command's screenshots go under the state directory.
#include <filesystem>
#include <string>
#include <vector>

namespace hs::app {

// The data folder: the option's value, else the first of DataDirCandidates that holds a scenes
// folder. Empty with `error` set, naming every place looked in, when none does.
std::filesystem::path FindDataDir(const std::string& option, std::string& error);

// Where a program in `exeDir` looks for its data, in order: the installed layout beside it
// (<prefix>/bin/../share/hideseek), the source tree's data for a program of the build tree,
// then the prefix the build was configured for.
std::vector<std::filesystem::path> DataDirCandidates(const std::filesystem::path& exeDir);

// $XDG_STATE_HOME/hideseek, else ~/.local/state/hideseek; the option overrides both.
// Created on demand; empty when it cannot be created. A state home where the folder cannot be
// made (a file, a folder without write access) is warned of once, and the home's is used.
std::filesystem::path StateDir(const std::string& option);

// $XDG_DATA_HOME/hideseek/progress.json, else ~/.local/share/hideseek/progress.json: the
// player's campaign progress. Nothing is created here; empty when neither variable helps.
std::filesystem::path ProgressPath();

} // namespace hs::app
