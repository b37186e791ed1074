// The unattended batch of the operations program: one command named on the
// command line, or a chain of them driven by the user command "IMPEXP",
// each an import or export of a package or another user command.
//
// Layer: programs, over the command store, the package actions and the
// operations log.
//
// The command is kept upper case (M_IMPEXPC). An import/export command
// (M_ISIMPCMD) begins with "IMPEXP" or its first five characters equal one
// of the codes INOMM ENOMM ITRAN ETRAN IFAC_ EFAC_ IINC_ EINC_ EFURF EFACF
// ELOTF, a shorter command that begins one of them counting too; any other
// command is run as a user command and the batch ends.
//
// A step: X_OPER "O"; the log's opening record "Export: " / "Import: " +
// command, or the command alone, under a short lock (none written: the
// batch ends at once); the action of the code with the command; the closing
// record; every table closed; "IMPEXP", when it exists, run again to choose
// the next command ("" stops). Without "IMPEXP" one step is all.
//
// Guarantees:
//  1. The batch answers true only when every step ended well: a refused
//     document, an action this program lacks, a failed user command or a
//     missing log record count as failures; their messages go to the
//     host's error output.
//  2. An ending signal between two steps stops the chain; the run then ends
//     through its normal end.
//
// Contents: BatchHost, impExpCommand, setImpExpCommand, isImpExpCommand,
//           batchPassword, runBatch.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/formula/runtime.h"

namespace qv::operations {

inline constexpr char kChainCommand[] = "IMPEXP";

struct BatchHost {
  std::function<void(const std::string&)> error;  // a failure's message
  std::function<void(const std::string&)> say;    // a line of the outcome (none: error)
  std::function<bool()> stopRequested;            // an ending signal came
};

// M_IMPEXPC: the stored command; setImpExpCommand stores it upper-cased.
std::string impExpCommand(Runtime& rt);
void setImpExpCommand(Runtime& rt, const std::string& command);
// M_ISIMPCMD.
bool isImpExpCommand(const std::string& command);

// The password of a protected database for a run without a person: the
// first line of the file named by H_PASSFILE, which only its owner may read
// or write. nullopt and *why when there is none to take; the password is
// never written anywhere.
std::optional<std::string> batchPassword(Runtime& rt, std::string* why);

// The batch of the stored command; true when every step ended well.
bool runBatch(Runtime& rt, const BatchHost& host);

}  // namespace qv::operations
