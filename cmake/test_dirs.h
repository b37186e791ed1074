// Included into every unit-test program: the source and build folders come from the environment
// ctest gives each test, so a test object is the same in every build tree (and the compiler cache
// serves all of them). Run by hand, a test program finds them as ctest would: QV_SOURCE_DIR and
// QV_BINARY_DIR, or the current folder.
#pragma once

#include <cstdlib>

inline const char* qvTestDir(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? value : ".";
}
