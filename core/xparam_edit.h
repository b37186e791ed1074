// The parameter editor (OP_XPARAM): view or change a sub-memo of the state
// table, also with an external editor, and save it under a record lock and
// the optimistic update counter NB_UPD.
//
// Layer: core. The memo window, the question and the external editor are
// reached through hooks that the user-interface layer installs.
//
// Guarantees:
//  1. A save that would overwrite another workstation's change is refused
//     ("Modificari de alt utilizator. MODIFICARE ABANDONATA !").
//  2. The save runs under the operations-log protocol.
//  3. The work file handed to the external editor is created for its user
//     only (mode 0600) and erased when the editor closes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/oplog.h"
#include "platform/os/env.h"

namespace qv {

struct ParamDraft {
  std::string descr;  // the whole memo DESCR as read
  double nbUpd = 0;   // NB_UPD as read
  std::string text;   // the sub-memo being edited
};

struct ParamEditHost {
  Env* env = nullptr;    // the run's Env (runEnv); the POSIX one when null
  std::string statPath;  // the state table file
  std::string tempDir;   // the temporary directory (ends with "/")
  std::string station;   // H_STATID
  std::string os;        // H_OS("l"): "linux_wp" or "windows_nt"
  OpLog* log = nullptr;  // the operations log (none: no logging)
  // The access gate for the operation on the sub-memo (X_ACCESTEST).
  std::function<bool(const std::string& op, const std::string& subMemo)> access;
  // The memo window: runs over text (read-only when view); returns the
  // result: 's' saved (Ctrl-W), 'x' abandoned (Esc), 'e' the F6 key.
  std::function<char(std::string& text, const std::string& title, bool view)> memoWindow;
  // The external editor (the agent on Linux); false and the error text on failure.
  std::function<bool(const std::vector<std::string>& command, const std::string& title,
                     std::string* error)>
      externalEditor;
  std::string editor = "NOTEPAD.EXE";                    // TIPURI_DOCUMENTE / FRM_EXT
  std::function<bool(const std::string& question)> ask;  // "D" / "N"
  std::function<void(const std::string&)> message;
  // The waiting rule of the record lock.
  std::function<bool(int attempt)> retry;
};

// Reads DESCR, NB_UPD and the sub-memo; false when the state table cannot be read.
bool paramDraftRead(const ParamEditHost& host, const std::string& subMemo, ParamDraft* draft);
// Saves the draft's text; false (with its message) when refused.
bool paramDraftSave(const ParamEditHost& host, const std::string& subMemo, const ParamDraft& draft);
// OP_XPARAM: "V" view or "E" edit of a sub-memo.
bool op_XParam(const ParamEditHost& host, const std::string& op, const std::string& subMemo,
               const std::string& title);

inline constexpr const char* kParamChangedElsewhere =
    "Modificari de alt utilizator. MODIFICARE ABANDONATA !";

}  // namespace qv
