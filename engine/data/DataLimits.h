#pragma once
// The bounds every data file is read within, and the reading of JSON text under them. No real
// level comes near any of these; a file past one is refused with one line naming the file, the
// JSON pointer and the bound, before it can cost much memory or time. docs/data-format.md lists
// them for level authors.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace hs {

namespace limits {
// Bytes of one scene, template, asset or language file.
inline constexpr size_t kJsonFileBytes = 4u << 20;
// Bytes of one sound or image file.
inline constexpr size_t kMediaFileBytes = 32u << 20;
// Pixels of an image's longer side.
inline constexpr int kImageSide = 4096;
// Scene objects in one scene or template file, children included.
inline constexpr size_t kObjectsPerFile = 10000;
// Lists and objects inside one another.
inline constexpr int kNestingDepth = 64;
// Bytes of one string or key.
inline constexpr size_t kStringBytes = 4096;
// Largest magnitude of a position coordinate (metres), a scale factor and any other vector
// component (sizes, offsets, extents) read from data.
inline constexpr double kPosition = 1e4;
inline constexpr double kScale = 1e3;
inline constexpr double kVector = 1e5;
// Bytes of a file's text quoted back in a problem, and of one problem line.
inline constexpr size_t kEchoBytes = 80;
inline constexpr size_t kProblemLineBytes = 400;
// Bytes of a JSON pointer in a problem line: deep ones are cut so that the message stays.
inline constexpr size_t kPointerBytes = 200;
} // namespace limits

// `text` as it may appear inside a problem line: control characters escaped (\n, \t, \xHH),
// cut at a character boundary after limits::kEchoBytes with "..." marking the cut.
std::string EchoText(std::string_view text, size_t maxBytes = limits::kEchoBytes);
// One key as a JSON pointer segment ("~" and "/" escaped).
std::string PointerSegment(const std::string& key);
// A problem line with control characters escaped and cut to limits::kProblemLineBytes, so no
// file can forge a line or flood the terminal. A leading \x01 (the loader's own marker) stays.
std::string ProblemLine(std::string_view line);

// Reads a regular file of at most `maxBytes`; false with `error` set ("no such file", "is not
// a regular file", "is larger than ... bytes") otherwise.
bool ReadDataFile(const std::string& path, size_t maxBytes, std::string& text, std::string& error);

// Whether `path`, with every link in it followed, lies outside `folder` (whose own links are
// followed too): a data folder's file or subfolder that is a link to elsewhere would let a name
// reach any file. False for a path that does not exist; the read that follows says so.
bool LeadsOutOf(const std::string& folder, const std::string& path);
// What is said of such a file, after its name; it is never read.
inline constexpr const char* kLeadsOutMessage = "leads out of the data folder through a link";

// Parses JSON text within the limits above. On a problem appends one line and returns false:
// "file: /: line L, column C: ..." for a syntax error or a NUL byte, "file: /json/pointer: ..."
// for a number beyond double range, nesting, a string or a file past its bound.
bool ParseJsonText(const std::string& file, const std::string& text, nlohmann::json& out,
                   std::vector<std::string>& problems);

} // namespace hs
