# The Windows cross-build (cmake/mingw-w64.cmake): GoogleTest compiled from
# Debian's sources (there is no mingw package of it), and the layers that
# QBRANS links. Included by the top CMakeLists.txt before its warning flags,
# so GoogleTest's own sources keep their warnings to themselves.
set(QV_GTEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest sources (Debian's googletest)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# (it names its targets GTest::gtest, GTest::gmock ... itself)
add_subdirectory(${QV_GTEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The benchmarks, the fuzzers and the Linux programs are not part of it.
set(QV_BENCH OFF CACHE BOOL "" FORCE)
set(QV_FUZZ OFF CACHE BOOL "" FORCE)
set(QV_WINDOWS_LAYERS platform/value platform/formula platform/os platform/table)
