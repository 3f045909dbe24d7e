#pragma once
// The one place that picks the OpenGL flavour: desktop GL 3.3 core through libepoxy, or
// WebGL 2 (OpenGL ES 3.0) in a browser. Every file that calls GL includes this instead of a
// loader header, and every shader is compiled with ShaderPrelude() in front of its body.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
// The loader's header must come before any SDL GL header.
#include <epoxy/gl.h>
#endif

namespace hs {

// The version line (and for ES the default precisions) the shader bodies are written against:
// GLSL 3.30 core and GLSL ES 3.00 accept the same bodies.
constexpr const char* ShaderPrelude() {
#if defined(__EMSCRIPTEN__)
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
#else
    return "#version 330 core\n";
#endif
}

} // namespace hs
