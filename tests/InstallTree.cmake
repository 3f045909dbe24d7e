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

# The installed copy, moved to another prefix and started from elsewhere, plays the level from
# the data beside it rather than from the checkout it was built from.
set(MOVED ${PREFIX}-moved)
file(REMOVE_RECURSE ${MOVED} ${PREFIX}-state)
file(COPY ${PREFIX}/ DESTINATION ${MOVED} USE_SOURCE_PERMISSIONS)
file(MAKE_DIRECTORY ${PREFIX}-state)
execute_process(COMMAND ${MOVED}/bin/hideseek --headless --autoplay right --verbose --state-dir ${PREFIX}-state
  WORKING_DIRECTORY ${PREFIX}-state RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed copy failed (${rc}): ${err}")
endif()
string(FIND "${err}" "data folder: ${MOVED}/share/hideseek" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed copy did not name its own data folder:\n${err}")
endif()
string(FIND "${out}" "outcome: escaped" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed copy did not play the level to its end:\n${out}")
endif()
file(REMOVE_RECURSE ${MOVED} ${PREFIX}-state)
