/*
 * Loads a whole regular file into a string, refusing one larger than the caller's limit. The file
 * is opened first and then examined through its descriptor, so the type and size checks concern
 * the very file that is read. On failure `bytes` is empty and `error` holds the reason; only a
 * nonexistent path counts as Missing.
 */
#include "engine/core/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace hs {

FileRead ReadBoundedFile(const std::string& path, size_t maxBytes, const char* what, std::string& bytes,
                         std::string& error) {
    bytes.clear();
    error.clear();
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before the
    // regular-file check could refuse it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) {
            error = "no such file";
            return FileRead::Missing;
        }
        error = std::string("cannot be read (") + std::strerror(errno) + ")";
        return FileRead::Refused;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::string("cannot be read (") + std::strerror(errno) + ")";
        return FileRead::Refused;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
        return FileRead::Refused;
    }
    auto tooLarge = [&](unsigned long long size) {
        error = std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) + " " + what + " may have";
        return FileRead::Refused;
    };
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) return tooLarge(static_cast<unsigned long long>(st.st_size));
    // The size is a hint; the bound holds for a file that grows while it is read.
    bytes.resize(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
        // A full buffer must grow before the next read: a zero-length read returns 0 and would
        // pass for end of file.
        if (got == bytes.size()) {
            if (got > maxBytes) {
                bytes.clear();
                return tooLarge(got);
            }
            // Capped one byte past the limit, so filling it proves excess. With maxBytes 10000, a
            // full 101-byte buffer grows to 4298, then 10001.
            bytes.resize(std::min(maxBytes + 1, 2 * got + 4096));
        }
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot be read (") + std::strerror(errno) + ")";
            bytes.clear();
            return FileRead::Refused;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return FileRead::Read;
}

} // namespace hs
