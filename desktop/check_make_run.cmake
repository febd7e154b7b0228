# `make run` without a display stops at once with one line that says so, before it installs or
# builds anything.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                        make --no-print-directory -C "${SOURCE_DIR}" run
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(STRIP "${output}${errors}" said)
string(REGEX MATCHALL "\n" breaks "${said}")
list(LENGTH breaks break_count)
if(result EQUAL 0 OR NOT break_count EQUAL 0 OR NOT said MATCHES "make run needs a display")
  message(FATAL_ERROR "make run without a display ended with ${result}, saying:\n${said}")
endif()
