#include "app/Paths.h"

#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/data/DataLimits.h"

namespace hs::app {
namespace fs = std::filesystem;

namespace {

bool Usable(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p / "scenes", ec);
}

// The folder of the running program, or empty where the system does not say.
fs::path ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

bool Within(const fs::path& p, const fs::path& dir) {
    std::error_code ec;
    fs::path rel = fs::weakly_canonical(p, ec).lexically_relative(fs::weakly_canonical(dir, ec));
    return !ec && !rel.empty() && *rel.begin() != "..";
}

} // namespace

std::vector<fs::path> DataDirCandidates(const fs::path& exeDir) {
    std::vector<fs::path> r;
    // An installed copy carries its data beside itself, wherever its prefix was put.
    if (!exeDir.empty()) r.push_back((exeDir / HS_DATA_DIR_FROM_BIN).lexically_normal());
    // The checkout's data serves only the programs of its build tree, so an installed copy never
    // reads a checkout that happens to be present.
    if (!exeDir.empty() && Within(exeDir, HS_BUILD_TREE_DIR)) r.emplace_back(HS_SOURCE_DATA_DIR);
    r.emplace_back(HS_INSTALL_DATA_DIR);
    return r;
}

fs::path FindDataDir(const std::string& option, std::string& error) {
    if (!option.empty()) {
        if (Usable(option)) return fs::absolute(option);
        error = "--data-dir: '" + option + "' has no scenes folder";
        return {};
    }
    std::vector<fs::path> candidates = DataDirCandidates(ExecutableDir());
    std::string looked;
    for (const fs::path& c : candidates) {
        if (Usable(c)) return c;
        looked += (looked.empty() ? "" : ", ") + c.string();
    }
    error = "no data folder found (looked in " + looked + "); pass --data-dir";
    return {};
}

fs::path StateDir(const std::string& option) {
    std::error_code ec;
    auto made = [&](const fs::path& dir) {
        fs::create_directories(dir, ec);
        if (!ec && !fs::is_directory(dir, ec)) ec = std::make_error_code(std::errc::not_a_directory);
        return !ec;
    };
    if (!option.empty()) return made(option) ? fs::path(option) : fs::path();
    fs::path home;
    if (const char* h = std::getenv("HOME"); h && *h) home = fs::path(h) / ".local" / "state" / "hideseek";
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        fs::path dir = fs::path(xdg) / "hideseek";
        if (made(dir)) return dir;
        // A variable that cannot be used is said, or the log would vanish without a word.
        std::string reason = ec.message();
        bool fallback = !home.empty() && made(home);
        Log::Warning("XDG_STATE_HOME '", EchoText(xdg, limits::kStringBytes), "' cannot hold the state folder (", reason, "); ",
                     fallback ? "using " + EchoText(home.string(), limits::kStringBytes) : std::string("nothing is kept"));
        return fallback ? home : fs::path();
    }
    if (!home.empty() && made(home)) return home;
    return {};
}

fs::path ProgressPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "hideseek" / "progress.json";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "hideseek" / "progress.json";
    return {};
}

} // namespace hs::app
