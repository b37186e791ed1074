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
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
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
    endif()
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
  endif()
endfunction()

# Tests named Heavy* of a test executable get the ctest label "heavy" (ctest
# -L heavy / -LE heavy). The label is set when ctest reads the discovered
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
      set_tests_properties(\"\${CMAKE_MATCH_2}\" PROPERTIES LABELS heavy)
    endif()
  endforeach()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
