# Installs the build into a fresh prefix as `make install` does, then checks that every file is
# where a desktop looks for it, that the install told the desktop of them, that the program is
# stripped, that the desktop entry hands the program a file, that it never becomes the program a
# desktop opens text files with, and that the desktop entry and the metainfo validate. An install
# into a staging folder (DESTDIR) tells no desktop.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --strip
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(desktop_entry "${PREFIX}/share/applications/${APP_ID}.desktop")
set(metainfo "${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml")
foreach(installed "${PREFIX}/bin/quorvane" "${desktop_entry}" "${metainfo}"
                  "${PREFIX}/share/icons/hicolor/scalable/apps/${APP_ID}.svg" "${PREFIX}/share/quorvane/spells.txt"
                  "${PREFIX}/share/man/man1/quorvane.1.gz"
                  # The desktop database and the icon cache, brought up to date by the install.
                  "${PREFIX}/share/applications/mimeinfo.cache" "${PREFIX}/share/icons/hicolor/icon-theme.cache")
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
if(NOT exec STREQUAL "Exec=quorvane %f")
  message(FATAL_ERROR "${desktop_entry} takes no file: '${exec}'")
endif()

# The prefix ahead of the system's folders, as /usr/local/share is on Debian, where an editor
# claims plain text and no user or desktop has set a default: text files still open in the editor.
set(system "${PREFIX}/system")
set(nobody "${PREFIX}/no-one")
file(MAKE_DIRECTORY "${system}/share/applications" "${nobody}/data" "${nobody}/config")
file(WRITE "${system}/share/applications/some-editor.desktop"
     "[Desktop Entry]\nType=Application\nName=Some Editor\nExec=some-editor %f\nMimeType=text/plain;\n")
execute_process(COMMAND "${UPDATE_DESKTOP_DATABASE}" "${system}/share/applications" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "update-desktop-database failed: ${result}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=XDG_CURRENT_DESKTOP --unset=DESKTOP_SESSION
                        --unset=KDE_FULL_SESSION --unset=GNOME_DESKTOP_SESSION_ID "XDG_DATA_HOME=${nobody}/data"
                        "XDG_CONFIG_HOME=${nobody}/config" "XDG_CONFIG_DIRS=${nobody}/config"
                        "XDG_DATA_DIRS=${PREFIX}/share:${system}/share" "${XDG_MIME}" query default text/plain
                OUTPUT_VARIABLE default_program OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT default_program STREQUAL "some-editor.desktop")
  message(FATAL_ERROR "installed ahead of an editor, the default program for text files is '${default_program}'")
endif()

# Into a staging folder, every file goes under it, and no cache is made, neither there nor in the
# live prefix it stages for.
set(staging "${PREFIX}/staging")
set(live "${PREFIX}/live")
file(MAKE_DIRECTORY "${live}/share/applications" "${live}/share/icons/hicolor")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${staging}" "${CMAKE_COMMAND}" --install "${BUILD_DIR}"
                        --prefix "${live}" --strip
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0 OR NOT EXISTS "${staging}${live}/share/applications/${APP_ID}.desktop")
  message(FATAL_ERROR "cmake --install into the staging folder ${staging} failed: ${result}")
endif()
foreach(cache "${staging}${live}/share/applications/mimeinfo.cache" "${live}/share/applications/mimeinfo.cache"
              "${staging}${live}/share/icons/hicolor/icon-theme.cache" "${live}/share/icons/hicolor/icon-theme.cache")
  if(EXISTS "${cache}")
    message(FATAL_ERROR "an install into a staging folder made ${cache}")
  endif()
endforeach()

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
