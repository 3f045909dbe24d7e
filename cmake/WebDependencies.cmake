# The web build (emscripten): SDL2, Bullet and FreeType come from Debian's sources built for
# the browser by scripts/web into HS_WEB_PREFIX; OpenAL and WebGL 2 are the toolchain's own;
# Recast/Detour is the npm registry's web build, reached from the page (see web/navmesh.js).
set(HS_WEB_PREFIX "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "The web libraries' install prefix")
foreach(lib SDL2 BulletDynamics BulletCollision LinearMath freetype)
  if(NOT EXISTS "${HS_WEB_PREFIX}/lib/lib${lib}.a")
    message(FATAL_ERROR "${HS_WEB_PREFIX}/lib/lib${lib}.a is missing: build with 'bash scripts/web'")
  endif()
endforeach()

# The data loader and the hooks' error boundary rely on exceptions.
add_compile_options(-fwasm-exceptions)
# The toolchain's coroutines live under std::experimental (see web/include/coroutine).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
add_link_options(-fwasm-exceptions)

# The stb and glTF loader implementations (the desktop's libstb and libtinygltf ship them compiled).
add_library(hs_web_stb STATIC ${PROJECT_SOURCE_DIR}/web/src/StbImplementation.c
  ${PROJECT_SOURCE_DIR}/web/src/TinyGltfImplementation.cpp)
target_include_directories(hs_web_stb SYSTEM PUBLIC "${HS_WEB_PREFIX}/include" "${HS_WEB_PREFIX}/include/stb")

add_library(hs_web_platform INTERFACE)
target_include_directories(hs_web_platform SYSTEM INTERFACE
  ${PROJECT_SOURCE_DIR}/web/include
  "${HS_WEB_PREFIX}/include/SDL2" "${HS_WEB_PREFIX}/include/bullet" "${HS_WEB_PREFIX}/include/freetype2")
target_link_libraries(hs_web_platform INTERFACE hs_web_stb
  "${HS_WEB_PREFIX}/lib/libSDL2.a"
  "${HS_WEB_PREFIX}/lib/libBulletDynamics.a" "${HS_WEB_PREFIX}/lib/libBulletCollision.a"
  "${HS_WEB_PREFIX}/lib/libLinearMath.a"
  "${HS_WEB_PREFIX}/lib/libfreetype.a")
target_link_options(hs_web_platform INTERFACE -lopenal -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

set(HS_ENGINE_LIBS hs_web_platform)
# Desktop-only backends: libsndfile's reader and the Recast/Detour library linked in.
set(HS_ENGINE_OTHER_PLATFORM "/(SoundFile|NavMesh|GLSurface)\\.cpp$")

# Component types register themselves from static initialisers (see game/CMakeLists.txt); the
# web linker takes whole archives the GNU way but CMake does not know that of it.
foreach(lang C CXX)
  set(CMAKE_${lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
  set(CMAKE_${lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
endforeach()
