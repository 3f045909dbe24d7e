# Every library comes from the distribution's packages (scripts/install-deps installs them).
# The web build gets the same libraries built for the browser by scripts/web instead.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED)
find_package(OpenAL REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
# glTF models: Debian ships the loader compiled, with its JSON and image readers inside.
pkg_check_modules(TINYGLTF REQUIRED IMPORTED_TARGET tinygltf)

# Recast/Detour ship neither a CMake config nor a .pc file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  find_library(${lib}_LIBRARY ${lib} REQUIRED)
  add_library(Recast::${lib} UNKNOWN IMPORTED)
  set_target_properties(Recast::${lib} PROPERTIES
    IMPORTED_LOCATION "${${lib}_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}")
endforeach()

if(TARGET SDL2::SDL2)
  set(HS_SDL2 SDL2::SDL2)
else()
  set(HS_SDL2 ${SDL2_LIBRARIES})
endif()

# What the engine links, and the sources that belong to the other platform.
set(HS_ENGINE_LIBS
  nlohmann_json::nlohmann_json
  PkgConfig::BULLET Recast::Recast Recast::Detour Recast::DetourCrowd
  OpenAL::OpenAL PkgConfig::SNDFILE
  ${HS_SDL2} PkgConfig::EPOXY PkgConfig::STB Freetype::Freetype Fontconfig::Fontconfig
  PkgConfig::TINYGLTF Threads::Threads)
set(HS_ENGINE_OTHER_PLATFORM "Web\\.cpp$")
