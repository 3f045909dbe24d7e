/*
 * Builds GL programs from lists of source files and turns the drivers' messages into ones that
 * name a file and its own line. LinkProgram sends each stage through CompileStage, which hands the
 * driver the prelude followed by the files. A failed stage's log goes through PlaceShaderLog,
 * which reads the place in each message with ReadPlace and walks the files' line counts to find
 * where it fell. Linker messages are prefixed with the paths of both stages instead.
 */
#include "engine/render/Shader.h"

#include <algorithm>
#include <cctype>

#include "engine/platform/GL.h"

namespace hs {

namespace {

// Counts line ends, so a last line without one is not counted and would shift every file after it.
int LinesOf(std::string_view text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Reads the digits at `at`; false when there are none.
bool Number(std::string_view s, size_t& at, int& out) {
    // Nine digits at most keep `out` within an int; a tenth stays unread, and the caller's next
    // Skip fails on it.
    size_t start = at;
    out = 0;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])) && at - start < 9) out = out * 10 + (s[at++] - '0');
    return at > start;
}

// Moves `at` only on a match, so a caller can try another form from the same spot. Near the end
// substr comes back shorter and simply differs.
bool Skip(std::string_view s, size_t& at, std::string_view what) {
    if (s.substr(at, what.size()) != what) return false;
    at += what.size();
    return true;
}

// Both views point into other text, so a Place must not outlive the log line it was read from.
struct Place {
    int line = 0, column = -1;
    std::string_view severity;  // a prefix the message's place came after (ANGLE's "ERROR")
    std::string_view rest;      // the message after its place
};

bool ReadPlace(std::string_view s, Place& p) {
    size_t at = 0;
    int source = 0;
    // ANGLE and most others: `ERROR: 0:12: message`.
    for (std::string_view prefix : {"ERROR: ", "WARNING: "})
        if (Skip(s, at, prefix)) {
            p.severity = prefix.substr(0, prefix.size() - 2);
            if (!Number(s, at, source) || !Skip(s, at, ":") || !Number(s, at, p.line) || !Skip(s, at, ":")) return false;
            p.rest = s.substr(std::min(s.size(), at + (at < s.size() && s[at] == ' ')));
            return true;
        }
    if (!Number(s, at, source)) return false;
    if (Skip(s, at, ":")) {
        // Mesa: `0:12(3): message`.
        if (!Number(s, at, p.line) || !Skip(s, at, "(") || !Number(s, at, p.column) || !Skip(s, at, "):")) return false;
    } else {
        // NVIDIA: `0(12) : message`.
        if (!Skip(s, at, "(") || !Number(s, at, p.line) || !Skip(s, at, ")")) return false;
        // The space before the colon is optional, so the result is ignored.
        Skip(s, at, " ");
        if (!Skip(s, at, ":")) return false;
    }
    p.rest = s.substr(std::min(s.size(), at + (at < s.size() && s[at] == ' ')));
    return true;
}

// Returns the shader even when it failed to compile: the link then fails too, and LinkProgram does
// the cleaning up.
unsigned CompileStage(GLenum kind, ShaderFiles files, std::string& log) {
    const char* parts[8];
    int count = 0;
    parts[count++] = ShaderPrelude();
    for (const ShaderFile* f : files)
        if (count < 8) parts[count++] = f->source;
    unsigned s = glCreateShader(kind);
    // Without lengths the driver reads each part up to its terminating null.
    glShaderSource(s, count, parts, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[4096] = {};
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log += PlaceShaderLog(buf, LinesOf(ShaderPrelude()), files);
        if (!log.empty() && log.back() != '\n') log += '\n';
    }
    return s;
}

} // namespace

std::string PlaceShaderLog(std::string_view log, int preludeLines, ShaderFiles files) {
    std::string out;
    for (size_t start = 0; start < log.size();) {
        size_t end = std::min(log.find('\n', start), log.size());
        std::string_view line = log.substr(start, end - start);
        start = end + 1;
        Place p;
        if (!ReadPlace(line, p)) {
            out.append(line).append("\n");
            continue;
        }
        std::string_view path = "(prelude)";
        int at = p.line - preludeLines;
        if (at > 0) {
            path = {};
            for (const ShaderFile* f : files) {
                int n = LinesOf(f->source);
                if (at <= n) {
                    path = f->path;
                    break;
                }
                at -= n;
            }
        } else {
            // In the prelude the driver's number already is the right one, so the subtraction is
            // undone.
            at = p.line;
        }
        if (path.empty()) {  // past the files: told as the driver told it
            out.append(line).append("\n");
            continue;
        }
        out.append(path).append(":").append(std::to_string(at));
        if (p.column >= 0) out += ":" + std::to_string(p.column);
        out += ": ";
        if (!p.severity.empty()) out.append(p.severity).append(": ");
        out.append(p.rest).append("\n");
    }
    return out;
}

unsigned LinkProgram(ShaderFiles vertex, ShaderFiles fragment, std::string& log) {
    unsigned v = CompileStage(GL_VERTEX_SHADER, vertex, log), f = CompileStage(GL_FRAGMENT_SHADER, fragment, log);
    unsigned p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only marked here and lives on until its program is deleted.
    glDeleteShader(v);
    glDeleteShader(f);
    int ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[4096] = {};
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        std::string names;
        for (ShaderFiles stage : {vertex, fragment})
            for (const ShaderFile* file : stage) names += (names.empty() ? "" : ", ") + std::string(file->path);
        log += "linking " + names + ": " + buf;
        if (!log.empty() && log.back() != '\n') log += '\n';
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

} // namespace hs
