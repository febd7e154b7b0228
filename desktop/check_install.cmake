# Installs the build into a fresh prefix, then checks that every file is where a desktop looks for
# it and that the desktop entry and the metainfo validate.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(desktop_entry "${PREFIX}/share/applications/${APP_ID}.desktop")
set(metainfo "${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml")
foreach(installed "${PREFIX}/bin/quorvane" "${desktop_entry}" "${metainfo}"
                  "${PREFIX}/share/icons/hicolor/scalable/apps/${APP_ID}.svg")
  if(NOT EXISTS "${installed}")
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

# X11 docks match a window to its entry by its WM_CLASS, which Qt takes from the executable's name.
file(STRINGS "${desktop_entry}" wm_class REGEX "^StartupWMClass=")
if(NOT wm_class STREQUAL "StartupWMClass=quorvane")
  message(FATAL_ERROR "${desktop_entry} does not name the executable as StartupWMClass: '${wm_class}'")
endif()

execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${desktop_entry}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "desktop-file-validate rejects ${desktop_entry}")
endif()
execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net "${metainfo}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "appstreamcli rejects ${metainfo}")
endif()
