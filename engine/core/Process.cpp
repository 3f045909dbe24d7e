/*
 * Asks the system whether a process still exists, and uses the answer to delete files whose names
 * carry the id of one that is gone.
 */
#include "engine/core/Process.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace hs {

long CurrentProcessId() { return static_cast<long>(::getpid()); }

bool ProcessAlive(long pid) {
    if (pid <= 0) return true;
    // Signal 0 delivers nothing and only checks the target; a refusal for lack of permission still
    // proves it exists.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

int RemoveOrphanedTemporaries(const std::filesystem::path& dir, const std::function<long(const std::string&)>& pidOf) {
    namespace fs = std::filesystem;
    std::error_code ec;
    int removed = 0;
    for (const auto& e : fs::directory_iterator(dir.empty() ? fs::path(".") : dir, ec)) {
        long pid = pidOf(e.path().filename().string());
        if (pid > 0 && pid != CurrentProcessId() && !ProcessAlive(pid) && fs::remove(e.path(), ec)) ++removed;
    }
    return removed;
}

} // namespace hs
