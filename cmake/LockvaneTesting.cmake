# GoogleTest comes from Debian's googletest sources, built with whatever
# toolchain this configuration uses, so the win32 tests link a Windows gtest.
set(LOCKVANE_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest source tree")
if (NOT TARGET GTest::gtest_main)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${LOCKVANE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

if (CMAKE_CROSSCOMPILING)
  # Tests run under Wine in a prefix private to this build folder, named
  # where the rest of the Wine environment is set.
  file(STRINGS "${PROJECT_SOURCE_DIR}/scripts/lib/wine-env.sh" prefix_line
       REGEX "^LOCKVANE_TEST_WINEPREFIX=")
  string(REGEX REPLACE "^[^=]*=" "" prefix_name "${prefix_line}")
  set(LOCKVANE_WINEPREFIX "${CMAKE_BINARY_DIR}/${prefix_name}")
  set(LOCKVANE_WINE_RUN "${PROJECT_SOURCE_DIR}/cmake/wine-run")
  set(CMAKE_CROSSCOMPILING_EMULATOR "${LOCKVANE_WINE_RUN};${LOCKVANE_WINEPREFIX}")
endif()

include(GoogleTest)

# Every test has a time bound of its own, far below ctest's default of
# 1500 s, so that a test that hangs (a retry without end) fails within a
# minute or so rather than holding the whole run. A test that needs longer
# says so; tests/time_bounds.py fails on a test with no bound or a bound above
# LOCKVANE_TEST_TIMEOUT_LIMIT.
set(LOCKVANE_TEST_TIMEOUT 60)
set(LOCKVANE_TEST_TIMEOUT_LIMIT 600)

# lockvane_add_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2] [TIMEOUT seconds])
# Natively every gtest case is its own ctest test; under Wine one process per
# test program, since each Wine start costs far more than the cases inside it.
# TIMEOUT bounds each ctest test, so a case natively and a program under Wine.
function(lockvane_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if (NOT T_TIMEOUT)
    set(T_TIMEOUT ${LOCKVANE_TEST_TIMEOUT})
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} lockvane_case_names GTest::gmock GTest::gtest_main)
  lockvane_headers(${name} PRIVATE)
  lockvane_warnings(${name})
  if (CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    # The test programs share one prefix (so one registry) and one display;
    # run them one at a time so that none sees another's windows or keys.
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "win32;${T_LABELS}"
      RESOURCE_LOCK lockvane_shared_wineprefix FIXTURES_REQUIRED lockvane_shared_wineprefix)
  else()
    # The case names alone: with its values gtest would add the bytes of
    # each case's row to the name.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "native;${T_LABELS}")
  endif()
endfunction()

# lockvane_add_command_test(name TIMEOUT seconds COMMAND command [args...]
#                           [LABELS l1 l2] [PROPERTIES name value ...])
# A test that is a command (a script, a runner) rather than a test program;
# it has to say its time bound.
function(lockvane_add_command_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "COMMAND;LABELS;PROPERTIES" ${ARGN})
  if (NOT T_TIMEOUT)
    message(FATAL_ERROR "lockvane_add_command_test(${name}): say the test's TIMEOUT")
  endif()
  add_test(NAME ${name} COMMAND ${T_COMMAND})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}" ${T_PROPERTIES})
endfunction()

if (CMAKE_CROSSCOMPILING)
  # The shared prefix is booted, and its Wine server started, once before
  # the tests that use it: no test's own bound has to cover a first boot of
  # Wine, and no test waits seconds for a server that it started to end.
  lockvane_add_command_test(win32_wineprefix_start
    TIMEOUT 300
    COMMAND ${LOCKVANE_WINE_RUN} ${LOCKVANE_WINEPREFIX} --serve
    LABELS win32
    PROPERTIES FIXTURES_SETUP lockvane_shared_wineprefix)
  lockvane_add_command_test(win32_wineprefix_stop
    TIMEOUT 60
    COMMAND ${LOCKVANE_WINE_RUN} ${LOCKVANE_WINEPREFIX} --stop
    LABELS win32
    PROPERTIES FIXTURES_CLEANUP lockvane_shared_wineprefix)
endif()
