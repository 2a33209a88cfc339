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
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/cmake/wine-run;${LOCKVANE_WINEPREFIX}")
endif()

include(GoogleTest)

# lockvane_add_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2])
# Natively every gtest case is its own ctest test; under Wine one process per
# test program, since each Wine start costs far more than the cases inside it.
function(lockvane_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} lockvane_case_names GTest::gmock GTest::gtest_main)
  lockvane_headers(${name} PRIVATE)
  lockvane_warnings(${name})
  if (CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    # The test programs share one prefix (so one registry) and one display;
    # run them one at a time so that none sees another's windows or keys.
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS "win32;${T_LABELS}"
      RESOURCE_LOCK lockvane_shared_wineprefix)
  else()
    # The case names alone: with its values gtest would add the bytes of
    # each case's row to the name.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES TIMEOUT 120 LABELS "native;${T_LABELS}")
  endif()
endfunction()
