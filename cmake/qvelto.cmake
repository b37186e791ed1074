# ---- Time limits on a busy machine -------------------------------------------------
# QV_TIMEOUT_SCALE: one whole factor (1 to 8) for the time limits of the runs of
# the real programs and of the heavy suites. Taken from the environment when
# set there, else from the machine's load when the build is configured (`make
# test` configures first): 1 on a quiet machine, more when other work keeps the
# cores busy. The runs read it too (tools/tmux_checks.sh scales every wait).
if("$ENV{QV_TIMEOUT_SCALE}" MATCHES "^[1-9][0-9]*$")
  set(QV_TIMEOUT_SCALE $ENV{QV_TIMEOUT_SCALE})
else()
  set(QV_TIMEOUT_SCALE 1)
  if(EXISTS /proc/loadavg)
    file(READ /proc/loadavg qv_load)
    string(REGEX MATCH "^[0-9]+" qv_load "${qv_load}")
    cmake_host_system_information(RESULT qv_cores QUERY NUMBER_OF_LOGICAL_CORES)
    math(EXPR QV_TIMEOUT_SCALE "1 + 2 * ${qv_load} / ${qv_cores}")
  endif()
endif()
# Programs built with the sanitizers run two to three times slower.
if(QV_SANITIZE)
  math(EXPR QV_TIMEOUT_SCALE "${QV_TIMEOUT_SCALE} * 2")
endif()
if(QV_TIMEOUT_SCALE GREATER 8)
  set(QV_TIMEOUT_SCALE 8)
endif()
message(STATUS "Time limits of the program runs and heavy suites scaled by ${QV_TIMEOUT_SCALE}")
file(WRITE ${CMAKE_BINARY_DIR}/timeout_scale "${QV_TIMEOUT_SCALE}\n")

# qv_program_runs(): the tests of the current folder named *_e2e are runs of
# the real programs (under tmux, or as processes without a terminal). Each
# gets its time limit (TIMEOUT, 300 s when it set none) multiplied by
# QV_TIMEOUT_SCALE, the factor in its environment, the label "e2e", and one
# slot of the resource "program_runs", of which tools/run_tests.sh offers
# half the machine's cores (at least 2): `make test` never runs more of them
# side by side than the cores can serve. qv_library calls it at the end of
# its folder; a folder with runs and no library calls it itself, last.
function(qv_program_runs)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(t IN LISTS tests)
    if(NOT t MATCHES "_e2e$")
      continue()
    endif()
    get_test_property(${t} TIMEOUT limit)
    if(NOT limit)
      set(limit 300)
    endif()
    math(EXPR limit "${limit} * ${QV_TIMEOUT_SCALE}")
    set_property(TEST ${t} APPEND PROPERTY LABELS e2e)
    set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT "QV_TIMEOUT_SCALE=${QV_TIMEOUT_SCALE}")
    set_tests_properties(${t} PROPERTIES TIMEOUT ${limit} RESOURCE_GROUPS "program_runs:1")
  endforeach()
endfunction()

# qv_library(<name> [SUBDIRS dirs...] [DEPS libs...] [POSIX_ONLY files...]
#            [WINDOWS_ONLY files...] [WINDOWS_TESTS files...])
#   One static library per folder: every .cpp of the folder and of the subfolders it
#   names (a layer organised by role) except *_test.cpp, *_fuzz.cpp and *_main.cpp.
#   Tests (*_test.cpp) of those folders go into <name>_tests, run by ctest (unless QV_TESTS
#   is off: a build that only checks that the programs compile).
#   The platform layers name the sources of one operating system only: the
#   Windows cross-build (cmake/mingw-w64.cmake) leaves out POSIX_ONLY, every
#   other build WINDOWS_ONLY; its tests are the WINDOWS_TESTS, one ctest each
#   binary labelled "windows" (run under wine when the toolchain found it), all
#   built by the target qv_windows_checks.
function(qv_library name)
  cmake_parse_arguments(QV "" "" "SUBDIRS;DEPS;TEST_DEPS;LABELS;POSIX_ONLY;WINDOWS_ONLY;WINDOWS_TESTS"
                        ${ARGN})
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(sub IN LISTS QV_SUBDIRS)
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
  endforeach()
  list(TRANSFORM dirs APPEND "/*.cpp" OUTPUT_VARIABLE patterns)
  file(GLOB srcs CONFIGURE_DEPENDS ${patterns})
  list(FILTER srcs EXCLUDE REGEX "_(test|fuzz|main)\\.cpp$")
  if(WIN32)
    set(other_os ${QV_POSIX_ONLY})
  else()
    set(other_os ${QV_WINDOWS_ONLY})
  endif()
  list(TRANSFORM other_os PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  if(other_os)
    list(REMOVE_ITEM srcs ${other_os})
  endif()
  if(NOT srcs)  # a layer still made of headers only
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${QV_DEPS})
    return()
  endif()
  get_property(runs_scaled DIRECTORY PROPERTY QV_RUNS_SCALED)
  if(NOT runs_scaled)
    set_property(DIRECTORY PROPERTY QV_RUNS_SCALED ON)
    cmake_language(DEFER CALL qv_program_runs)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  # QV_UNITY_LIBS: the library's sources compiled QV_UNITY_BATCH to one unit, the
  # headers they share read once per group. Every build compiles this way (the
  # sanitizer, optimised and Windows builds alike), so two files of a folder
  # that give a local helper the same name collide in every build at once.
  if(QV_UNITY_LIBS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QV_UNITY_BATCH})
  endif()
  target_link_libraries(${name} PUBLIC ${QV_DEPS})
  list(TRANSFORM dirs APPEND "/*_test.cpp" OUTPUT_VARIABLE test_patterns)
  file(GLOB tests CONFIGURE_DEPENDS ${test_patterns})
  if(WIN32)
    set(tests ${QV_WINDOWS_TESTS})
    list(TRANSFORM tests PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  elseif(tests AND other_os)
    list(REMOVE_ITEM tests ${other_os})
  endif()
  if(tests AND QV_TESTS)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${QV_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    # The source folder is read from the environment, not compiled in (see cmake/test_dirs.h).
    target_compile_definitions(${name}_tests PRIVATE "QV_SOURCE_DIR=qvTestDir(\"QV_SOURCE_DIR\")")
    target_compile_options(${name}_tests PRIVATE -include ${CMAKE_SOURCE_DIR}/cmake/test_dirs.h)
    # QV_UNITY_TESTS: a library's test files compiled eight to one unit, so the
    # test framework's headers and ours are read once per group, not per file
    # (test files of a folder therefore keep their helpers' names apart).
    if(QV_UNITY_TESTS)
      set_target_properties(${name}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
    if(WIN32)
      add_test(NAME ${name}_tests COMMAND ${name}_tests)
      set_tests_properties(${name}_tests PROPERTIES LABELS windows
        ENVIRONMENT "QV_SOURCE_DIR=${CMAKE_SOURCE_DIR};WINEDEBUG=-all;WINEPREFIX=${CMAKE_BINARY_DIR}/wine")
      add_dependencies(qv_windows_checks ${name}_tests)
      return()
    endif()
    set(props ENVIRONMENT "QV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    if(QV_LABELS)
      list(APPEND props LABELS "${QV_LABELS}")
      if("heavy" IN_LIST QV_LABELS)
        list(APPEND props PROCESSORS 2)
      endif()
    endif()
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
  endif()
endfunction()

# Tests named Heavy* of a test executable get the ctest label "heavy" (ctest
# -L heavy / -LE heavy) and two processors of ctest's -j (they start several
# processes). The label is set when ctest reads the discovered
# tests, so new Heavy* tests get it too.
function(qv_heavy_labels target)
  if(NOT TARGET ${target})
    return()
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_heavy_labels.cmake)
  file(WRITE ${script} "
file(GLOB qv_lists \"${CMAKE_CURRENT_BINARY_DIR}/${target}*_tests.cmake\")
foreach(qv_list IN LISTS qv_lists)
  file(STRINGS \"\${qv_list}\" qv_lines REGEX \"^add_test\\\\(\\\\[=*\\\\[Heavy\")
  foreach(qv_line IN LISTS qv_lines)
    if(qv_line MATCHES \"^add_test\\\\(\\\\[(=*)\\\\[(Heavy[^]]*)\\\\]\")
      set_tests_properties(\"\${CMAKE_MATCH_2}\" PROPERTIES LABELS heavy PROCESSORS 2)
    endif()
  endforeach()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
