#pragma once
// Writes a file so that it only ever appears whole: into a temporary file beside it, renamed
// over the path once every byte is written and flushed. A write that fails (a full disk, a
// missing folder) leaves nothing behind. Paths that are not plain files (a device, a pipe) are
// written in place, since there is nothing to rename over; a link is written through.
#include <cstddef>
#include <string>

namespace hs::app {

class FileWriter {
public:
    FileWriter() = default;
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    bool Open(const std::string& path);
    // False from the first failed write on; the rest is not written.
    bool Write(const void* data, size_t bytes);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Flushes, closes and puts the file in place. False (the temporary removed) when any write
    // or this failed.
    bool Commit();
    bool Ok() const { return error_.empty(); }
    // One line without the path: "cannot be written (No space left on device)".
    const std::string& Error() const { return error_; }

private:
    void Fail(const char* what, int err);
    void Discard();

    std::string path_, temp_;
    int fd_ = -1;
    std::string error_;
};

// The path a write to `path` lands on: where its links lead, a link followed to the file it
// names (which need not exist yet). A file written in place of a link would leave the link's
// target as it was and the link gone.
std::string ThroughLinks(const std::string& path);

// The whole of `bytes` as the file at `path`, through a FileWriter.
bool WriteWholeFile(const std::string& path, const void* bytes, size_t size, std::string& error);

} // namespace hs::app
