#pragma once
// Shaders as files: every shader's text lives in a file of its own under engine/render/shaders/,
// compiled into the program by the build (cmake/EmbedShaders.cmake) as a ShaderFile constant of
// engine/render/shaders/Embedded.h. A stage is built from one or more files, compiled after
// the platform's prelude (ShaderPrelude in engine/platform/GL.h) in the order given; what the
// compilers report is told against the files' own names and lines.
#include <initializer_list>
#include <string>
#include <string_view>

namespace hs {

struct ShaderFile {
    const char* path;    // from the source root, as the messages name it
    const char* source;  // its text, every line ended
};

// The files of one stage, in the order they are compiled after the prelude.
using ShaderFiles = std::initializer_list<const ShaderFile*>;

// Compiles and links a program; 0 with the compilers' and the linker's messages added to
// `log` when any step fails, each message's place told as `path:line`.
unsigned LinkProgram(ShaderFiles vertex, ShaderFiles fragment, std::string& log);

// A compiler's log with each message's place in the concatenated source (after a prelude of
// `preludeLines` lines) told as the file and line it came from. The places are read in the
// forms the drivers write them: `0:12(3): error` (Mesa), `ERROR: 0:12: ...` (ANGLE, WebGL and
// most others), `0(12) : error` (NVIDIA); other lines are kept as they are.
std::string PlaceShaderLog(std::string_view log, int preludeLines, ShaderFiles files);

} // namespace hs
