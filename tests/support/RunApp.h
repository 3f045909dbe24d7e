#pragma once
// Runs the built executable with arguments and captures its exit status and output.
#include <functional>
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
// Runs the game and sends it `signal` once `ready` says so (asked every 20 ms, for at most a
// minute; the signal goes then all the same).
AppResult RunAppSignalled(const std::vector<std::string>& args, const std::vector<std::string>& env, int signal,
                          const std::function<bool()>& ready);
// Any built program of the project, as RunApp runs the game.
AppResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env = {});

} // namespace hs::test
