// g++ 12 at -O2 follows the diagnostics build's parent fix-up of every json made from a string
// into its object branch and reports a map header outside the 32-byte string (-Warray-bounds).
// That branch never runs for a string; the warning is silenced for the library's code here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#include <nlohmann/json.hpp>
#pragma GCC diagnostic pop

#include "engine/data/DataLimits.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unordered_set>

namespace hs {

namespace {

using Json = nlohmann::json;

void AppendEscaped(std::string& out, unsigned char c) {
    switch (c) {
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default: {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    }
    }
}

// Escapes control characters and stops before `max` bytes of output, at the start of a
// character; "..." marks a cut.
std::string Tidy(std::string_view text, size_t max) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (out.size() >= max) {
            // Back to the first byte of the character the cut falls in.
            while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
            if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
            out += "...";
            return out;
        }
        if (c < 0x20 || c == 0x7F) AppendEscaped(out, c);
        else out += static_cast<char>(c);
    }
    return out;
}

// Builds the document through the library's own DOM builder while keeping the pointer of the
// value being read, so a bound that is passed is reported where it is passed; parsing stops
// there, before the rest of the file costs anything.
class BoundedReader {
public:
    BoundedReader(std::string file, Json& out) : file_(std::move(file)), dom_(out, false) {}

    bool null() { return Value() && dom_.null(); }
    bool boolean(bool v) { return Value() && dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return Value() && dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return Value() && dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return Value() && dom_.number_float(v, s); }
    bool string(Json::string_t& v) { return FitsString(v, "string") && Value() && dom_.string(v); }
    bool binary(Json::binary_t& v) { return Value() && dom_.binary(v); }
    bool start_object(std::size_t n) { return Open(false) && dom_.start_object(n); }
    bool key(Json::string_t& k) {
        if (!FitsString(k, "key")) return false;
        Top().key = k;
        if (!FirstTime(Top(), k)) {
            Problem(Pointer(), "the key \"" + EchoText(k) + "\" is given twice in one object");
            return false;
        }
        return dom_.key(k);
    }
    bool end_object() { return Close() && dom_.end_object(); }
    bool start_array(std::size_t n) { return Open(true) && dom_.start_array(n); }
    bool end_array() { return Close() && dom_.end_array(); }
    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& e) {
        if (e.id == 406) {
            Problem(Pointer(), "number " + EchoText(token) + " is beyond the range of numbers");
        } else {
            // The library's message is "[json.exception.parse_error.101] parse error at line 3,
            // column 5: ..."; the part after the bracket is the useful one.
            std::string what = e.what();
            if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
            Problem("/", what);
        }
        return false;
    }

    const std::string& Error() const { return error_; }

private:
    struct Frame {
        bool array = false;
        size_t next = 0;  // in a list: the index of the value being read
        std::string key;  // in an object: the key of the value being read
        // The object's keys so far: a short list, and a hash set once it is long, so that an
        // object of a million keys is read in linear time.
        std::vector<std::string> keys;
        std::unordered_set<std::string> manyKeys;
    };

    // A second value for one key would silently replace the first: the later one is refused.
    static bool FirstTime(Frame& f, const std::string& k) {
        constexpr size_t kShortList = 16;
        if (f.keys.size() < kShortList) {
            if (std::find(f.keys.begin(), f.keys.end(), k) != f.keys.end()) return false;
            f.keys.push_back(k);
            return true;
        }
        if (f.manyKeys.empty()) f.manyKeys.insert(f.keys.begin(), f.keys.end());
        return f.manyKeys.insert(k).second;
    }

    Frame& Top() { return stack_[depth_ - 1]; }

    // A scalar value was read: the list it is in moves on.
    bool Value() {
        if (depth_ > 0 && Top().array) ++Top().next;
        return true;
    }
    bool Open(bool array) {
        if (depth_ >= static_cast<size_t>(limits::kNestingDepth)) {
            Problem(Pointer(), "lists and objects nested more than " + std::to_string(limits::kNestingDepth) + " deep");
            return false;
        }
        // Frames are kept for the next list or object at their depth, with their room.
        if (depth_ == stack_.size()) stack_.emplace_back();
        Frame& f = stack_[depth_++];
        f.array = array;
        f.next = 0;
        f.key.clear();
        f.keys.clear();
        if (!f.manyKeys.empty()) f.manyKeys = {};  // clearing would cost its buckets each time
        return true;
    }
    bool Close() {
        --depth_;
        return Value();
    }
    bool FitsString(const std::string& s, const char* what) {
        if (s.size() <= limits::kStringBytes) return true;
        Problem(Pointer(), std::string("a ") + what + " of " + std::to_string(s.size()) + " bytes, more than the " +
                               std::to_string(limits::kStringBytes) + " a string may have");
        return false;
    }
    std::string Pointer() const {
        std::string r;
        for (size_t i = 0; i < depth_; ++i) {
            const Frame& f = stack_[i];
            r += '/';
            r += f.array ? std::to_string(f.next) : PointerSegment(f.key);
        }
        return r.empty() ? "/" : r;
    }
    void Problem(const std::string& pointer, const std::string& message) {
        if (error_.empty()) error_ = file_ + ": " + EchoText(pointer, limits::kPointerBytes) + ": " + message;
    }

    std::string file_;
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::vector<Frame> stack_;
    size_t depth_ = 0;  // frames of stack_ in use
    std::string error_;
};

} // namespace

std::string EchoText(std::string_view text, size_t maxBytes) { return Tidy(text, maxBytes); }

std::string PointerSegment(const std::string& s) {
    std::string r;
    for (char ch : s) {
        if (ch == '~') r += "~0";
        else if (ch == '/') r += "~1";
        else r += ch;
    }
    return r;
}

std::string ProblemLine(std::string_view line) {
    if (!line.empty() && line[0] == '\x01') return "\x01" + Tidy(line.substr(1), limits::kProblemLineBytes);
    return Tidy(line, limits::kProblemLineBytes);
}

bool ReadDataFile(const std::string& path, size_t maxBytes, std::string& text, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        error = "no such file";
        return false;
    }
    // A pipe would block and a device never end: only plain files are data.
    if (!fs::is_regular_file(status)) {
        error = "not a regular file";
        return false;
    }
    auto size = fs::file_size(path, ec);
    if (ec) {
        error = "cannot be read";
        return false;
    }
    if (size > maxBytes) {
        error = std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) + " a file may have";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    text.assign(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // A file that grew since is read only up to the size it had.
    text.resize(static_cast<size_t>(in.gcount()));
    return true;
}

bool LeadsOutOf(const std::string& folder, const std::string& path) {
    auto real = [](const std::string& p) {
        std::string r;
        if (char* resolved = ::realpath(p.c_str(), nullptr)) {
            r = resolved;
            std::free(resolved);
        }
        return r;
    };
    std::string file = real(path), root = real(folder);
    if (file.empty() || root.empty()) return false;
    if (root.back() != '/') root += '/';
    return file.compare(0, root.size(), root) != 0;
}

bool ParseJsonText(const std::string& file, const std::string& text, Json& out, std::vector<std::string>& problems) {
    if (text.size() > limits::kJsonFileBytes) {
        problems.push_back(ProblemLine(file + ": /: " + std::to_string(text.size()) + " bytes, more than the " +
                                       std::to_string(limits::kJsonFileBytes) + " a data file may have"));
        return false;
    }
    // The parser would stop at a NUL and ignore what follows; a data file is text throughout.
    if (size_t nul = text.find('\0'); nul != std::string::npos) {
        size_t line = 1, column = 1;
        for (size_t i = 0; i < nul; ++i) {
            if (text[i] == '\n') ++line, column = 1;
            else ++column;
        }
        problems.push_back(ProblemLine(file + ": /: line " + std::to_string(line) + ", column " +
                                       std::to_string(column) + ": a NUL byte; a data file is text"));
        return false;
    }
    Json doc;
    BoundedReader reader(file, doc);
    bool ok = Json::sax_parse(text, &reader) && reader.Error().empty();
    if (!ok) {
        problems.push_back(ProblemLine(reader.Error().empty() ? file + ": /: cannot be parsed" : reader.Error()));
        return false;
    }
    out = std::move(doc);
    return true;
}

} // namespace hs
