/*
 * Carries a file through Open, Write and Commit, keeping the first error, after which Write and
 * Commit return false. An fd_ of -1 means nothing is open, and a filled temp_ names a temporary
 * still to be removed. Discard clears both on reopening, on destruction and at the end of Commit,
 * so an abandoned write is cleaned up too.
 */
#include "app/FileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace hs::app {

FileWriter::~FileWriter() { Discard(); }

void FileWriter::Fail(const char* what, int err) {
    if (error_.empty()) error_ = std::string(what) + " (" + std::strerror(err) + ")";
}

void FileWriter::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

std::string ThroughLinks(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path p = path;
    std::error_code ec;
    // A bound on the hops, as the system has for a loop of links.
    for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
        fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        // A relative target counts from the folder holding the link: a/b pointing to c gives a/c.
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    return p.string();
}

bool FileWriter::Open(const std::string& path) {
    Discard();
    path_ = ThroughLinks(path);
    error_.clear();
    struct stat st {};
    // A path that does not exist yet fails stat and takes the temporary-file branch.
    if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            Fail("cannot be written", EISDIR);
            return false;
        }
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    } else {
        // Beside the target, so that the rename stays on one file system.
        temp_ = path_ + ".partial-XXXXXX";
        fd_ = ::mkstemp(temp_.data());
        // Cleared so that Discard does not unlink a name that was not created.
        if (fd_ < 0) temp_.clear();
        else ::fchmod(fd_, 0644);
    }
    if (fd_ < 0) {
        Fail("cannot be written", errno);
        return false;
    }
    return true;
}

bool FileWriter::Write(const void* data, size_t bytes) {
    if (!Ok() || fd_ < 0) return false;
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        ssize_t n = ::write(fd_, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail("cannot be written", n < 0 ? errno : ENOSPC);
            return false;
        }
        // write may take only part: after 60 of 100 bytes, the loop goes on with the other 40.
        p += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

bool FileWriter::Commit() {
    if (fd_ < 0) {
        if (Ok()) Fail("cannot be written", EBADF);
        Discard();
        return false;
    }
    // Flushed before the rename, so a crash should not leave the final name on unwritten data.
    if (Ok() && !temp_.empty() && ::fsync(fd_) != 0) Fail("cannot be written", errno);
    if (::close(fd_) != 0) Fail("cannot be written", errno);
    fd_ = -1;
    if (Ok() && !temp_.empty()) {
        if (::rename(temp_.c_str(), path_.c_str()) != 0) Fail("cannot be put in place", errno);
        else temp_.clear();
    }
    // After a successful rename temp_ is empty, so only a failed write's temporary is removed
    // here.
    Discard();
    return Ok();
}

bool WriteWholeFile(const std::string& path, const void* bytes, size_t size, std::string& error) {
    FileWriter w;
    bool ok = w.Open(path) && w.Write(bytes, size) && w.Commit();
    if (!ok) error = w.Error();
    return ok;
}

} // namespace hs::app
