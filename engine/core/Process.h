#pragma once
// Temporary files named after the process that writes them ("progress.json.tmp.4242"), and the
// clean-up of those whose process is gone: a run killed before it could rename or remove its
// temporary (kill -9, a power cut) leaves it behind, and the next run that looks there takes
// it away. A temporary of a live process is left alone: it may still become its file.
#include <filesystem>
#include <functional>
#include <string>

namespace hs {

long CurrentProcessId();
// False only when no process of this id exists; one that cannot be asked counts as alive.
bool ProcessAlive(long pid);
// Removes each file in `dir` whose name `pidOf` reads a process id from (0: not a temporary)
// when that process is gone. Returns how many went.
int RemoveOrphanedTemporaries(const std::filesystem::path& dir, const std::function<long(const std::string&)>& pidOf);

} // namespace hs
