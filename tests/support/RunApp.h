#pragma once
// Runs the built executable with arguments and captures its exit status and output.
#include <string>
#include <vector>

namespace hs::test {

struct AppResult {
    int status = -1;
    std::string out;  // stdout
    std::string err;  // stderr
};

// `env` entries are NAME=VALUE, or a NAME alone to take it out of the program's environment.
AppResult RunApp(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
// Any built program of the project, as RunApp runs the game.
AppResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env = {});

} // namespace hs::test
