#pragma once
// Reading a file the program keeps for itself (the player's progress, a navigation cache, a
// recorded input tape) within a bound, and only when it is a plain file: a pipe in its place
// would block the start for ever, a device (a link to /dev/zero) never ends, and a huge file
// would be read whole before anything could refuse it. The file is opened without blocking and
// looked at through the open descriptor, so what is checked is what is read.
#include <cstddef>
#include <string>

namespace hs {

enum class FileRead {
    Read,     // `bytes` holds the whole file
    Missing,  // nothing at the path (a dangling link too); `error` says "no such file"
    Refused,  // there but not readable as asked; `error` is one line without the path
};

// `what` names the kind of file in the line about its size ("a tape", "a progress file").
FileRead ReadBoundedFile(const std::string& path, size_t maxBytes, const char* what, std::string& bytes,
                         std::string& error);

} // namespace hs
