# `make install` as a user runs it, into a fresh build folder and a fresh prefix: it builds the
# program and what is installed with it and nothing else, no test and no benchmark, and the
# program it installs runs.
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=MAKEFLAGS --unset=MFLAGS
                        make --no-print-directory -C "${SOURCE_DIR}" install "BUILD_DIR=${WORK}/build"
                        "PREFIX=${WORK}/prefix" JOBS=4
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make install failed: ${result}\n${output}")
endif()

file(GLOB_RECURSE compiled_for_tests LIST_DIRECTORIES false "${WORK}/build/tests/*.o" "${WORK}/build/bench/*.o")
if(compiled_for_tests)
  list(GET compiled_for_tests 0 first)
  message(FATAL_ERROR "make install compiled tests or benchmarks, such as ${first}")
endif()

execute_process(COMMAND "${WORK}/prefix/bin/quorvane" --version RESULT_VARIABLE result OUTPUT_VARIABLE version)
if(NOT result EQUAL 0 OR NOT version MATCHES "^quorvane [0-9]")
  message(FATAL_ERROR "the installed program, asked its version, ended with ${result}, saying '${version}'")
endif()
