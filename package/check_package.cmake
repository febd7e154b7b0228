# Builds the Debian package from the build as `make deb` does, into a folder of the test's own,
# and checks it: lintian reports no error and no warning, the package holds what a desktop and a
# user look for under /usr, and it depends on the libraries the program links.
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB packages "${WORK}/quorvane_*.deb")
list(LENGTH packages package_count)
if(NOT result EQUAL 0 OR NOT package_count EQUAL 1)
  message(FATAL_ERROR "cpack made no package: ${result}\n${output}")
endif()
list(GET packages 0 package)
get_filename_component(package_name "${package}" NAME)
if(NOT package_name MATCHES "^quorvane_${VERSION}_[a-z0-9]+[.]deb$")
  message(FATAL_ERROR "the package is named ${package_name}, not quorvane_${VERSION}_ARCH.deb")
endif()

execute_process(COMMAND "${DPKG_DEB}" --contents "${package}" OUTPUT_VARIABLE contents RESULT_VARIABLE result)
foreach(path usr/bin/quorvane usr/share/applications/${APP_ID}.desktop
             usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg usr/share/metainfo/${APP_ID}.metainfo.xml
             usr/share/man/man1/quorvane.1.gz usr/share/quorvane/spells.txt usr/share/doc/quorvane/copyright
             usr/share/doc/quorvane/changelog.gz)
  if(NOT contents MATCHES " [.]/${path}\n")
    message(FATAL_ERROR "the package holds no ${path}:\n${contents}")
  endif()
endforeach()
if(contents MATCHES "usr/local|mimeinfo[.]cache|icon-theme[.]cache")
  message(FATAL_ERROR "the package holds what only a live install makes, or a local prefix:\n${contents}")
endif()

execute_process(COMMAND "${DPKG_DEB}" --field "${package}" Depends OUTPUT_VARIABLE depends RESULT_VARIABLE result)
foreach(library libqt6widgets6 libqt6gui6 libqt6svg6 libqt6core6 libicu libstdc[+][+]6 libc6)
  if(NOT depends MATCHES "(^|, )${library}")
    message(FATAL_ERROR "the package does not depend on ${library}: ${depends}")
  endif()
endforeach()

# Lintian's informational notes may stay (docs/development.md says which, and why): the package
# uses the project's ordinary build flags, without Debian's hardening flags, and the sample spell
# list is data in /usr/share/quorvane.
execute_process(COMMAND "${LINTIAN}" --fail-on none "${package}" OUTPUT_VARIABLE said ERROR_VARIABLE said
                RESULT_VARIABLE result)
string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" complaints "${said}")
if(NOT result EQUAL 0 OR complaints)
  message(FATAL_ERROR "lintian ended with ${result} and says of ${package_name}:\n${said}")
endif()
