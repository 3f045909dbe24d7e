/*
 * Runs a program as a child process with its output sent to two temporary files, waits for it to
 * end, then reads both back. Files, unlike pipes, cannot fill up and stall the child while the
 * parent only waits.
 */
#include "support/RunApp.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace hs::test {
namespace {

std::string Slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace

AppResult RunApp(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    return RunProgram(HS_APP_PATH, args, env);
}

AppResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env) {
    AppResult r;
    char outTemplate[] = "/tmp/hs-app-out-XXXXXX";
    char errTemplate[] = "/tmp/hs-app-err-XXXXXX";
    int outFd = mkstemp(outTemplate);
    int errFd = mkstemp(errTemplate);
    if (outFd < 0 || errFd < 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        for (const auto& e : env) {
            // putenv keeps the pointer instead of copying the string; `env` stays alive until
            // execv replaces the process.
            if (e.find('=') == std::string::npos) unsetenv(e.c_str());
            else putenv(const_cast<char*>(e.c_str()));
        }
        std::vector<char*> argv;
        std::string app = program;
        argv.push_back(app.data());
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(app.c_str(), argv.data());
        // Reached only when execv fails; _exit leaves without running the exit handlers inherited
        // from the test program.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(outFd);
    close(errFd);
    // A death by signal is folded into the status as a shell does it: SIGSEGV, 11, gives 139.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = Slurp(outTemplate);
    r.err = Slurp(errTemplate);
    unlink(outTemplate);
    unlink(errTemplate);
    return r;
}

} // namespace hs::test
