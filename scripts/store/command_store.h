// The command store: the user commands of table gcmd, the active command with
// its stack of enclosing commands, the confirmation before a run and the
// listing of a code family.
//
// Layer: scripts, over core (catalogue, tables), ui (confirmation, messages)
// and the script interpreter (interpreter.h).
//
// Guarantees:
//  1. A command is usable when DESCH is true and APLIC is empty or holds the
//     running application's code H_APPLCODE; codes are compared exactly,
//     upper case, blank-padded to 6.
//  2. The text of a command is read when it is made active: edits made by
//     another workstation apply from the next activation.
//  3. Making a command active while another one is pushes the other's eight
//     fields (S_COD S_NUME S_EXPL S_CMD S_SECT S_CMDSECT S_FEREXC S_MESAST);
//     ending it pops them back, so the enclosing command resumes with its own
//     section, confirmation and wait settings. A failed activation leaves the
//     enclosing command active.
//  4. The table is opened read-only and shared for each look-up and closed
//     again; no work area of the caller changes.
//  5. Without a gcmd table in the catalogue, GCMD_BEGIN takes the caller's
//     name, explanations and text, so the callers' built-in defaults run.
//
// Contents
//   GcmdRecord, ListedCommand         a row of gcmd; a row of GCMD_LIST
//   ActiveCommand, CommandState       the active command and its stack
//   CommandStoreHooks                 confirmation, wait message, key watch
//   look-ups                          commandTableDefined readCommand findUsableCommand
//   GCMD_*                            gcmdBegin gcmdRun gcmdEnd gcmdExec gcmdExSect
//                                     gcmdGetSection gcmdGetCmd gcmdDescr gcmdEsc gcmdList
//   VF_GCMD                           vfGcmd
//   padCode, kMissingCommand, tellMissingCommand
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/value/value.h"

namespace qv::scripts {

inline constexpr std::string_view kMissingCommand = " - comanda generala inexistenta sau inchisa !";
inline constexpr std::string_view kGetCmdParam = "parametru gcmd_GetCmd()";
inline constexpr std::string_view kWhenNotLogical =
    "Variabila gcmd_OF10_when setata in sectiunea WHEN nu este de tip logic!";
inline constexpr std::string_view kConfirmQuestion = "Executati ?";

// One row of table gcmd.
struct GcmdRecord {
  std::string code;                         // COD, as stored (blank-padded to 6)
  std::string name;                         // NUME
  std::string applications;                 // APLIC
  std::array<std::string, 4> explanations;  // EXPL1..EXPL4
  bool open = false;                        // DESCH
  std::string text;                         // CMD
  long updates = 0;                         // NB_UPD
};

// One entry of GCMD_LIST: kind "e" (whole text) or "w" (WHEN + EXECUTE).
struct ListedCommand {
  std::string code, name;
  std::array<std::string, 4> explanations;  // right-trimmed
  std::string kind;
  std::string text;  // without a gcmd table: the caller's default text
  // {code, name, {e1, e2, e3, e4}, kind}; without a table {code, name, text}.
  Value toValue() const;
};

// The active command (module state). `confirm`: "" none, "D" always ask,
// "E" ask only when an explanation line is not empty.
struct ActiveCommand {
  std::string code, name;
  std::array<std::string, 4> explanations;
  std::string text;         // the whole script text
  std::string section;      // current section name ("" = whole text)
  std::string sectionText;  // its text
  int sectionLine = 0;      // line breaks before its header
  std::string confirm;
  bool waitMessage = false;
};

// The store's state of one run (a Runtime extension).
struct CommandState {
  std::optional<ActiveCommand> active;
  std::vector<ActiveCommand> stack;  // enclosing commands, innermost last
  bool interrupt = true;             // GCMD_ESC: Esc interrupts a running script
};
CommandState& commandState(Runtime& rt);

// How the store reaches the screen. Unset members use the toolkit attached
// to the runtime (none attached: no confirmation is asked and Esc is not
// seen; messages go to the core's message hook).
struct CommandStoreHooks {
  // Asks "Executati ?" under the explanation lines; true for " Da ".
  std::function<bool(const std::string& title, const std::vector<std::string>& lines)> confirm;
  // Shows (true) or removes (false) the wait message on the message line.
  std::function<void(bool on)> waitMessage;
  // The key-watch hook: "+" when a script starts, "|" when it ended.
  std::function<void(std::string_view state)> keyWatch;
  // A message the user must see.
  std::function<void(const std::string& text)> message;
};
CommandStoreHooks& commandStoreHooks(Runtime& rt);

// ---- Look-ups ----------------------------------------------------------------
// Upper-cases and blank-pads a code to 6 characters (longer codes are kept).
std::string padCode(std::string_view code);
// True when the catalogue names a gcmd table (FIL_GCMD not empty).
bool commandTableDefined(Runtime& rt);
// Every row of gcmd in code order (empty without a table or when it cannot
// be read).
std::vector<GcmdRecord> readCommands(Runtime& rt);
// Whether a row is usable by the running application (guarantee 1).
bool usable(Runtime& rt, const GcmdRecord& r);
// The usable command with exactly this code (padded), or nullopt.
std::optional<GcmdRecord> findUsableCommand(Runtime& rt, std::string_view code);

// ---- GCMD_* ------------------------------------------------------------------
struct BeginRequest {
  std::string code;
  std::optional<std::string> name;                         // defaults without a table
  std::optional<std::array<std::string, 4>> explanations;  // default: four empty lines
  std::optional<std::string> text;                         // default: empty
  Value confirm;      // .F./NIL none, .T. or "D" always, "E" with explanations
  bool wait = false;  // the wait message during the run
};
// GCMD_BEGIN: true when the command is active.
bool gcmdBegin(Runtime& rt, const BeginRequest& req);
// GCMD_RUN: runs the section ("" = the whole text) of the active command;
// *endCode receives the interpreter's end code.
bool gcmdRun(Runtime& rt, const std::string& section = "", std::string* endCode = nullptr);
// GCMD_END.
void gcmdEnd(Runtime& rt);
// The trimmed upper-case code + kMissingCommand, through the store's message
// hook, else on the screen, else as the core message.
void tellMissingCommand(Runtime& rt, const std::string& code);
// GCMD_EXEC: BEGIN + RUN + END; a missing or closed command shows
// code + kMissingCommand and answers false.
bool gcmdExec(Runtime& rt, const std::string& code, const std::string& section = "",
              std::string* endCode = nullptr);
// GCMD_EXSECT: true for ""; else whether the active command has a non-empty
// section of that name.
bool gcmdExSect(Runtime& rt, const std::string& section);
// GCMD_GETSECTION: the section's text ("" when absent), its line number.
std::string gcmdGetSection(Runtime& rt, const std::string& section, int* line = nullptr);
// GCMD_GETCMD: the text of a usable command; ends the run (level 1) when
// there is none or the code is not a text.
std::string gcmdGetCmd(Runtime& rt, const Value& code);
// GCMD_DESCR: {code, name, section} of the active command (NIL when none).
Value gcmdDescr(Runtime& rt);
// GCMD_ESC: the interrupt flag, set when `set` is given.
bool gcmdEsc(Runtime& rt, std::optional<bool> set = std::nullopt);
// GCMD_LIST (see ListedCommand). A WHEN section leaving GCMD_OF10_WHEN
// non-logical ends the run (level 2).
struct ListDefaults {
  std::string code, name, text;
};
std::vector<ListedCommand> gcmdList(Runtime& rt, const std::string& prefix,
                                    const ListDefaults& defaults = {});
// VF_GCMD: the key look-up of the entity pattern; name and counter of the
// found row. Matches the code as a prefix.
bool vfGcmd(Runtime& rt, const std::string& code, std::string* name = nullptr,
            long* counter = nullptr);

// RAII: ends the active command begun by a successful gcmdBegin.
class ActiveGuard {
 public:
  ActiveGuard(Runtime& rt, bool begun) : rt_(rt), begun_(begun) {}
  ~ActiveGuard() {
    if (begun_) gcmdEnd(rt_);
  }
  ActiveGuard(const ActiveGuard&) = delete;
  ActiveGuard& operator=(const ActiveGuard&) = delete;

 private:
  Runtime& rt_;
  bool begun_;
};

}  // namespace qv::scripts
