// The global hot keys of the operations program and the two windows it
// owns behind them: the information window (F7, X_GETINFO) and the notes
// (Ctrl F1, XNOTITE).
//
// Layer: programs. Every other key reaches its subsystem by name through
// the formula registry (H_SUMCOL, H_CONTCOL, X_VIEWCOL, OP_CSCH, X_DEZVOPT,
// H_PRINT, H_CALCULATOR, H_CALENDAR): a subsystem not registered in this
// program makes its key do nothing.
//
// Guarantees:
//  1. F5, F7 and Ctrl F1 never open their window twice: a second press
//     while it is open beeps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "programs/startup/edition.h"
#include "ui/toolkit/toolkit.h"

namespace qv::operations {

struct HotKeyHost {
  Runtime* rt = nullptr;
  ui::Toolkit* tk = nullptr;
  EditionHooks* ed = nullptr;
  std::function<void()> temporaryMonth;  // F6
  const bool* inMainMenu = nullptr;      // the main-menu flag, for Ctrl F5
  std::function<std::string()> dbVersion;
  std::string notesDir;  // the directory of the applications table
  bool notesWritable = false;
};

// Installs the keys of the table below that the edition has
// (EditionHooks::hotKey); host must outlive the run.
void installHotKeys(HotKeyHost& host);

// The lines of the information window.
std::vector<std::string> infoLines(const HotKeyHost& host);
// X_GETINFO: the information window.
void xGetInfo(HotKeyHost& host);
// XNOTITE: the notes of the database, edited or (read-only run) viewed.
void xNotite(HotKeyHost& host);

inline constexpr const char* kInfoTitle = "INFORMATII";

}  // namespace qv::operations
