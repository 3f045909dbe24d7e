# Shader files compiled into the program: each file under a target's shader folder becomes one
# ShaderFile constant (engine/render/Shader.h) named after the file (scene.vert -> kSceneVert),
# holding its path from the source root, for the compilers' messages, and its text as written.
# The step runs the host's cmake in script mode, so the desktop and the web build share it.
#
#   hs_embed_shaders(<target> <header> <namespace> <files>...)
# writes <build>/embedded/<header>.h and .cpp and adds the .cpp to <target>;
# `#include "<header>.h"` then reaches the constants as <namespace>::kName.
#
# Run as a script (-P) it is the step itself, given OUT, NAMESPACE and ROOT and the files after --.

if(CMAKE_SCRIPT_MODE_FILE)
  set(files)
  set(after FALSE)
  math(EXPR last "${CMAKE_ARGC} - 1")
  foreach(i RANGE ${last})
    if(after)
      list(APPEND files "${CMAKE_ARGV${i}}")
    elseif("${CMAKE_ARGV${i}}" STREQUAL "--")
      set(after TRUE)
    endif()
  endforeach()
  get_filename_component(header_name "${OUT}" NAME)
  set(h "// Made by cmake/EmbedShaders.cmake from the shader files; edit those instead.\n#pragma once\n#include \"engine/render/Shader.h\"\n\nnamespace ${NAMESPACE} {\n")
  set(cpp "// Made by cmake/EmbedShaders.cmake from the shader files; edit those instead.\n#include \"${HEADER}.h\"\n\nnamespace ${NAMESPACE} {\n")
  foreach(f ${files})
    get_filename_component(name "${f}" NAME)
    string(REGEX REPLACE "[^A-Za-z0-9]+" ";" words "${name}")
    set(symbol "k")
    foreach(w ${words})
      string(SUBSTRING "${w}" 0 1 first)
      string(SUBSTRING "${w}" 1 -1 rest)
      string(TOUPPER "${first}" first)
      string(APPEND symbol "${first}${rest}")
    endforeach()
    file(READ "${f}" text)
    if(text MATCHES "\\)hs_glsl\"")
      message(FATAL_ERROR "${f}: holds the text that ends the embedded string, )hs_glsl\"")
    endif()
    # Line numbers are counted across the pieces of a stage, so every piece ends its last line.
    if(NOT text MATCHES "\n$")
      string(APPEND text "\n")
    endif()
    file(RELATIVE_PATH path "${ROOT}" "${f}")
    string(APPEND h "extern const ShaderFile ${symbol};  // ${path}\n")
    string(APPEND cpp "const ShaderFile ${symbol}{\"${path}\", R\"hs_glsl(${text})hs_glsl\"};\n")
  endforeach()
  string(APPEND h "\n} // namespace ${NAMESPACE}\n")
  string(APPEND cpp "\n} // namespace ${NAMESPACE}\n")
  # Written only when changed, so an edit that leaves the text alone rebuilds nothing.
  foreach(kind h cpp)
    set(old "")
    if(EXISTS "${OUT}.${kind}")
      file(READ "${OUT}.${kind}" old)
    endif()
    if(NOT old STREQUAL "${${kind}}")
      file(WRITE "${OUT}.${kind}" "${${kind}}")
    endif()
  endforeach()
  return()
endif()

set(HS_EMBED_SHADERS_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(hs_embed_shaders target header namespace)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/embedded/${header}")
  add_custom_command(OUTPUT "${out}.h" "${out}.cpp"
    COMMAND "${CMAKE_COMMAND}" "-DOUT=${out}" "-DHEADER=${header}" "-DNAMESPACE=${namespace}"
            "-DROOT=${PROJECT_SOURCE_DIR}" -P "${HS_EMBED_SHADERS_SCRIPT}" -- ${ARGN}
    DEPENDS ${ARGN} "${HS_EMBED_SHADERS_SCRIPT}"
    COMMENT "Embedding the shaders of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}.cpp" "${out}.h")
  target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_BINARY_DIR}/embedded")
endfunction()
