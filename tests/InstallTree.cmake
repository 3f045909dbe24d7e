# Installs into a scratch prefix and checks what a packager expects to find there.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(f
    bin/hideseek
    share/applications/io.github.hideseek.HideSeek.desktop
    share/metainfo/io.github.hideseek.HideSeek.metainfo.xml
    share/icons/hicolor/scalable/apps/io.github.hideseek.HideSeek.svg
    share/icons/hicolor/256x256/apps/io.github.hideseek.HideSeek.png
    share/hideseek/scenes)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "missing from the install tree: ${f}")
  endif()
endforeach()
