# The Windows cross-build (cmake/mingw-w64.cmake): GoogleTest compiled from
# Debian's sources (there is no mingw package of it), and the layers that
# QBRANS links. Included by the top CMakeLists.txt before its warning flags,
# so GoogleTest's own sources keep their warnings to themselves.
set(QV_GTEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest sources (Debian's googletest)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# (it names its targets GTest::gtest, GTest::gmock ... itself)
add_subdirectory(${QV_GTEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The C library's reentrant time functions (localtime_r, gmtime_r) under
# their POSIX names.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS)
# Windows 10 and later: the console's font calls, the POSIX rename of a file
# another handle has open.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00)

# zlib linked in (the static archive, not the import library of a DLL the
# Windows machine would lack).
set(ZLIB_USE_STATIC_LIBS ON)

# Header-only libraries of the host (nlohmann's JSON), without the host's
# other headers.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/host-headers)
file(CREATE_LINK /usr/include/nlohmann ${CMAKE_BINARY_DIR}/host-headers/nlohmann SYMBOLIC)
include_directories(SYSTEM ${CMAKE_BINARY_DIR}/host-headers)

# What CI builds and runs of the cross-build: QBRANS and the tests of the
# layers (each library's WINDOWS_TESTS joins it, ctest -L windows runs them).
add_custom_target(qv_windows_checks)

# The benchmarks, the fuzzers and the Linux programs are not part of it.
set(QV_BENCH OFF CACHE BOOL "" FORCE)
set(QV_FUZZ OFF CACHE BOOL "" FORCE)
set(QV_WINDOWS_LAYERS
  platform/value platform/formula platform/automation platform/os platform/crypto platform/net platform/sheet
  platform/table platform/term
  core ui output entity/record entity scripts business reference parties accounting definable
  programs/startup programs/windows)
