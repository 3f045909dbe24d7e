#include "app/Paths.h"

#include <cstdlib>
#include <system_error>

namespace hs::app {
namespace fs = std::filesystem;

fs::path FindDataDir(const std::string& option, std::string& error) {
    auto usable = [](const fs::path& p) {
        std::error_code ec;
        return fs::is_directory(p / "scenes", ec);
    };
    if (!option.empty()) {
        if (usable(option)) return fs::absolute(option);
        error = "--data-dir: '" + option + "' has no scenes folder";
        return {};
    }
    for (const char* candidate : {HS_SOURCE_DATA_DIR, HS_INSTALL_DATA_DIR})
        if (usable(candidate)) return candidate;
    error = std::string("no data folder found (looked in ") + HS_SOURCE_DATA_DIR + " and " + HS_INSTALL_DATA_DIR +
            "); pass --data-dir";
    return {};
}

fs::path StateDir(const std::string& option) {
    fs::path dir;
    if (!option.empty()) {
        dir = option;
    } else if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        dir = fs::path(xdg) / "hideseek";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        dir = fs::path(home) / ".local" / "state" / "hideseek";
    } else {
        return {};
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return {};
    return dir;
}

fs::path ProgressPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "hideseek" / "progress.json";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "hideseek" / "progress.json";
    return {};
}

} // namespace hs::app
