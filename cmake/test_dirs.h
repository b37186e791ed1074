// Included into every unit-test program: the source folder comes from the environment ctest gives
// each test, so a test object is the same in every build tree (and the compiler cache serves all of
// them). Run by hand, a test program reads QV_SOURCE_DIR as ctest sets it, else the current folder.
#pragma once

#include <cstdlib>

inline const char* qvTestDir(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? value : ".";
}
