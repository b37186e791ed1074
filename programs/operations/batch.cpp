// The unattended batch of the operations program (see batch.h).
#include "programs/operations/batch.h"

#include "core/by_name.h"
#include "core/core_state.h"
#include "core/paths.h"
#include "entity/record/run_tables.h"
#include "platform/os/textfile.h"
#include "platform/value/text.h"
#include "scripts/packages/package_import.h"
#include "scripts/packages/package_log.h"
#include "scripts/packages/package_menu.h"
#include "scripts/store/command_store.h"
#include "scripts/store/hooks.h"

namespace qv::operations {

namespace {

// Runs the stored command without a person, either once or as a chain in which the user command
// "IMPEXP" picks each next step. The command lives in the Runtime's BatchState, where the setter
// upper-cases it; runBatch reads it again before every step, so whatever "IMPEXP" stored there
// steers the loop. Each step is framed by an opening and a closing log record. Failures are
// reported through the host and remembered in the final answer.
constexpr const char* kCodes[] = {"INOMM", "ENOMM", "ITRAN", "ETRAN", "IFAC_", "EFAC_",
                                  "IINC_", "EINC_", "EFURF", "EFACF", "ELOTF"};

struct BatchState {
  std::string command;
};

BatchState& batch(Runtime& rt) {
  return rt.ext<BatchState>();
}

std::string logText(const std::string& command) {
  if (command.rfind('E', 0) == 0) return "Export: " + command;
  if (command.rfind('I', 0) == 0) return "Import: " + command;
  return command;
}

enum class Step { Done, Failed, NoLog };

// One step: its records and its action.
Step step(Runtime& rt, const BatchHost& host, const std::string& command) {
  Runtime::Frame frame(rt, "M_IMPEXP");
  rt.declarePrivate("X_OPER", Value::chr("O"));
  // The opening record comes before the action, so an import or export that cannot be logged is
  // not started.
  if (!packages::logOpening(rt, logText(command))) {
    host.error("Jurnalul de operatii nu poate fi scris: " + command);
    return Step::NoLog;
  }
  bool ok = true;
  packages::PackageAction action = packages::packageAction(command);
  // A command without an action of its own is still logged and counts as done.
  if (command.rfind(kChainCommand, 0) != 0 && !action.function.empty()) {
    if (!rt.registry().find(action.function)) {
      host.error("Comanda " + command + ": " + action.function + " nu exista in acest program !");
      ok = false;
    } else {
      Value done = callByNameRequired(rt, action.function, {Value::chr(command)});
      // Only a logical .T. is success; NIL or a number returned by the function fails the step.
      ok = done.isLogical() && done.logical();
      if (!ok) host.error("Comanda " + command + " nu s-a incheiat cu succes.");
    }
  }
  // Reached after a failed action too, so its record is closed and the next step starts with no
  // table open.
  packages::logClosing(rt);
  coreState(rt).areas.closeAll();
  return ok ? Step::Done : Step::Failed;
}

bool chain(Runtime& rt, const BatchHost& host) {
  if (scripts::gcmdExec(rt, kChainCommand)) return true;
  host.error(std::string("Comanda ") + kChainCommand + " nu s-a incheiat cu succes.");
  return false;
}

}  // namespace

std::string impExpCommand(Runtime& rt) {
  return batch(rt).command;
}

void setImpExpCommand(Runtime& rt, const std::string& command) {
  batch(rt).command = upperAscii(command);
}

bool isImpExpCommand(const std::string& command) {
  // The empty text is a prefix of every code and would otherwise match below.
  if (command.empty()) return false;
  if (command.rfind(kChainCommand, 0) == 0) return true;
  // "ENOMM12" is cut to "ENOMM" and matches; "ENO" matches as the beginning of a code; "EFACT"
  // matches none.
  const std::string head = command.substr(0, 5);
  for (const char* code : kCodes)
    if (std::string(code).rfind(head, 0) == 0) return true;
  return false;
}

std::optional<std::string> batchPassword(Runtime& rt, std::string* why) {
  const std::string file = envValue("H_PASSFILE");
  if (file.empty()) {
    *why = "Baza de date cere parola: fisierul ei nu este numit (H_PASSFILE) !";
    return std::nullopt;
  }
  Env& env = runEnv(rt);
  FileInfo info;
  if (!env.stat(file, &info).ok() || !info.isFile()) {
    *why = "Fisierul parolei (H_PASSFILE) nu exista !";
    return std::nullopt;
  }
  // Any right of the group or of others refuses the file: 0600 passes, 0644 leaves 044.
  if ((info.mode & 077) != 0) {
    *why = "Fisierul parolei (H_PASSFILE) poate fi citit si de altii decat proprietarul !";
    return std::nullopt;
  }
  std::string text;
  if (!readWholeFile(env, file, &text).ok()) {
    *why = "Fisierul parolei (H_PASSFILE) nu poate fi citit !";
    return std::nullopt;
  }
  // Without a line end the search gives npos and the whole text is taken. Blanks are kept, and an
  // empty file gives an empty password, not nullopt.
  return text.substr(0, text.find_first_of("\r\n"));
}

bool runBatch(Runtime& rt, const BatchHost& host) {
  // Every message of a package run, and the store's word on a command it
  // lacks, goes to the error output, never a window; an import's outcome
  // also goes to the operations log.
  packages::packageHooks(rt).tell = host.error;
  scripts::commandStoreHooks(rt).message = host.error;
  // The hook holds rt and host by reference, so both must live as long as it can be called.
  packages::packageHooks(rt).report = [&rt, &host](const std::string& line) {
    (host.say ? host.say : host.error)(line);
    (void)packages::logPair(rt, line);
  };
  std::string command = impExpCommand(rt);
  if (!isImpExpCommand(command)) {
    if (scripts::gcmdExec(rt, command)) return true;
    host.error("Comanda " + command + " nu s-a incheiat cu succes.");
    return false;
  }
  const bool chained = scripts::hookDefined(rt, kChainCommand);
  bool ok = true;
  if (chained) ok = chain(rt, host) && ok;
  while (!(command = impExpCommand(rt)).empty()) {
    if (host.stopRequested && host.stopRequested()) {
      host.error("Lantul de comenzi oprit la cerere inainte de " + command);
      return false;
    }
    const Step done = step(rt, host, command);
    if (done == Step::NoLog) return false;
    // One failure keeps ok false to the end, though the chain goes on.
    ok = done == Step::Done && ok;
    // Without "IMPEXP" nothing here changes the stored command, and the loop would repeat the same
    // step.
    if (!chained) break;
    // chain stands before ok so that it runs after a failure too; with the operands swapped it
    // would be skipped, the command would stay the same and the failed step would repeat.
    ok = chain(rt, host) && ok;
  }
  return ok;
}

}  // namespace qv::operations
