# Installs the build into a fresh prefix as `make install` does, then checks that every file is
# where a desktop looks for it, that the program is stripped, that the desktop entry hands the
# program a file of the types it names, and that the desktop entry and the metainfo validate.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --strip
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(desktop_entry "${PREFIX}/share/applications/${APP_ID}.desktop")
set(metainfo "${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml")
foreach(installed "${PREFIX}/bin/quorvane" "${desktop_entry}" "${metainfo}"
                  "${PREFIX}/share/icons/hicolor/scalable/apps/${APP_ID}.svg" "${PREFIX}/share/quorvane/spells.txt")
  if(NOT EXISTS "${installed}")
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

# X11 docks match a window to its entry by its WM_CLASS, which Qt takes from the executable's name.
file(STRINGS "${desktop_entry}" wm_class REGEX "^StartupWMClass=")
if(NOT wm_class STREQUAL "StartupWMClass=quorvane")
  message(FATAL_ERROR "${desktop_entry} does not name the executable as StartupWMClass: '${wm_class}'")
endif()

execute_process(COMMAND "${READELF}" --section-headers "${PREFIX}/bin/quorvane" OUTPUT_VARIABLE sections
                RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR sections MATCHES "[.]symtab|[.]debug_")
  message(FATAL_ERROR "${PREFIX}/bin/quorvane is not stripped")
endif()

# A file manager's "Open with" passes the file in place of %f.
file(STRINGS "${desktop_entry}" exec REGEX "^Exec=")
file(STRINGS "${desktop_entry}" mime_types REGEX "^MimeType=")
if(NOT exec STREQUAL "Exec=quorvane %f" OR NOT mime_types MATCHES "text/plain")
  message(FATAL_ERROR "${desktop_entry} takes no file of the types it opens: '${exec}', '${mime_types}'")
endif()

# A file manager's launch: the Exec line run as a desktop runs it, with the installed program on
# the PATH and a spell list for %f. Once the list is loaded without asking, the program keeps its
# folder in its settings; the program is then ended.
set(launch_home "${PREFIX}/launch")
file(MAKE_DIRECTORY "${launch_home}/config" "${launch_home}/list")
file(COPY_FILE "${PREFIX}/share/quorvane/spells.txt" "${launch_home}/list/spells.txt")
string(REGEX REPLACE "^Exec=" "" command_line "${exec}")
string(REPLACE "%f" "${launch_home}/list/spells.txt" command_line "${command_line}")
separate_arguments(command_line UNIX_COMMAND "${command_line}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PATH=${PREFIX}/bin:$ENV{PATH}" "HOME=${launch_home}"
                        "XDG_CONFIG_HOME=${launch_home}/config" QT_QPA_PLATFORM=offscreen ${command_line}
                TIMEOUT 5 OUTPUT_QUIET ERROR_QUIET)
set(kept "${launch_home}/config/quorvane/quorvane.conf")
if(EXISTS "${kept}")
  file(STRINGS "${kept}" last_folder REGEX "^lastListFolder=")
endif()
if(NOT last_folder STREQUAL "lastListFolder=${launch_home}/list")
  message(FATAL_ERROR "launched as the desktop entry says, with a file, the program did not open it: '${last_folder}'")
endif()

execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${desktop_entry}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "desktop-file-validate rejects ${desktop_entry}")
endif()
execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net "${metainfo}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "appstreamcli rejects ${metainfo}")
endif()
