#pragma once
// Where the program reads its data and writes its state. Nothing is written outside the XDG
// directories: analytics, logs and the play command's screenshots go under the state directory.
#include <filesystem>
#include <string>

namespace hs::app {

// The data folder: the option's value, else the source tree's (a build run from the checkout),
// else the installed one. Empty with `error` set when none holds a scenes folder.
std::filesystem::path FindDataDir(const std::string& option, std::string& error);

// $XDG_STATE_HOME/hideseek, else ~/.local/state/hideseek; the option overrides both.
// Created on demand; empty when it cannot be created.
std::filesystem::path StateDir(const std::string& option);

// $XDG_DATA_HOME/hideseek/progress.json, else ~/.local/share/hideseek/progress.json: the
// player's campaign progress. Nothing is created here; empty when neither variable helps.
std::filesystem::path ProgressPath();

} // namespace hs::app
