// File tools of the screens: removing a directory tree and the program's
// name from the application table.
//
// Layer: scripts, over the core's paths, safe erase and tables.
//
// Guarantees (X_DELTREE):
//  1. A symbolic link inside the tree is removed as a link: the walk never
//     enters or deletes what it points to, so nothing outside the tree goes.
//  2. A path naming a file (or a link) is not a tree: false, nothing removed.
//  3. The first entry that cannot be removed stops the walk with false; what
//     was not yet reached stays.
//  4. The data directory, any folder above it and the root are refused
//     with "X_DELTREE() -directorul contine baza de date: " + the folder;
//     nothing is removed.
//  5. In the Windows build a read-only file loses its read-only attribute
//     before it is erased.
#pragma once

#include <optional>
#include <string>

#include "platform/formula/runtime.h"

namespace qv::scripts {

// X_DELTREE: true when the directory tree is gone (or never existed).
bool deleteTree(Runtime& rt, const std::string& path);

// X_NUMEPROGRAM: the trimmed NAME of the application record (of the current
// application code H_APPLCODE) whose EXE_FILE, reduced to its leading letters
// and lower-cased, equals the running program's name reduced the same way;
// nullopt when none. `program` defaults to the running program's file.
std::optional<std::string> programName(Runtime& rt, const std::string& program = "");

}  // namespace qv::scripts
