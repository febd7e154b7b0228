# Run at the end of an install. Into a live prefix, it brings the desktop entries' database and the
# icon cache of that prefix up to date, where their tools are installed, so that a desktop finds the
# program at once. An install into a staging folder (DESTDIR), as a package's, leaves that to the
# system it is unpacked on, whose own tools do it there.
if("$ENV{DESTDIR}" STREQUAL "")
  find_program(UPDATE_DESKTOP_DATABASE update-desktop-database)
  if(UPDATE_DESKTOP_DATABASE)
    execute_process(COMMAND "${UPDATE_DESKTOP_DATABASE}" -q "${CMAKE_INSTALL_PREFIX}/${QUORVANE_DATADIR}/applications")
  endif()
  find_program(UPDATE_ICON_CACHE NAMES gtk-update-icon-cache gtk4-update-icon-cache)
  if(UPDATE_ICON_CACHE)
    # A prefix of its own has no theme index; the cache is made all the same.
    execute_process(COMMAND "${UPDATE_ICON_CACHE}" -q -t -f "${CMAKE_INSTALL_PREFIX}/${QUORVANE_DATADIR}/icons/hicolor")
  endif()
endif()
