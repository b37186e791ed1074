// The script interpreter: the line-based language of user commands, update
// packages and posting hooks, its run state, abandon and end codes.
//
// Layer: scripts, over the formula runtime (statements are run-time compiled
// expressions) and core (shutdown for structure errors, path checks).
//
// Language (statement reader: script_reader.h): "#DO" "#SDO" "#RETURN"
// "#WHILE" "#EXIT" "#LOOP" "#ENDDO" "#IF" "#ELSEIF" "#ELSE" "#ENDIF"
// "#EXECUTA" "#DECLARE", matched as an upper-case prefix in that order; any
// other statement is "#EXECUTA" of the whole statement; "#EOMODEL" ends the
// top-level text.
//
// Guarantees:
//  1. Every run gets fresh, empty V0..V9 (private to the run: its callees see
//     them, the caller never does) and its own frame stack; the caller's run
//     state, frames and loop flags are as they were when the run ends, however
//     it ends (normal end, Esc, ABANDON, an error unwinding).
//  2. The exit and loop flags are saved, cleared at the start of a run and
//     restored at its end: a stray "#EXIT" or "#LOOP" outside a loop cannot
//     silence the statements of the scripts that run after it.
//  3. Structure errors end the run of the program (level 2) through the
//     core's fatal-exit door with the texts below; the message names the line.
//  4. Esc (when the command store's interrupt flag is on) ends the run with
//     end code "C" after showing "Executie intrerupta".
//
// Contents
//   end codes, texts             kEnd* kInterrupted
//   ScriptOrigin                 {command code, section, section line}
//   RunState                     the eleven slots of PRG_EXEC_POBJ
//   AbandonSignal, abandon       ABANDON
//   prgExec                      PRG_EXEC
//   pComanda, hMb                PCOMANDA, H_MB
//   runPlace, runLine            PRG_EXEC_POBJ_PLACE, PRG_EXEC_POBJ_LINIA
//   InterpreterHooks             Esc poll, messages, closing all tables
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/value/value.h"

namespace qv::scripts {

// End codes of PRG_EXEC.
inline constexpr std::string_view kEndNormal = "R";       // normal end (or ABANDON without code)
inline constexpr std::string_view kEndInterrupted = "C";  // Esc
inline constexpr std::string_view kEndAbandoned = "A";    // ABANDON with "A"
inline constexpr std::string_view kEndOther = "";         // any other interruption
inline constexpr std::string_view kInterrupted = "Executie intrerupta";

// Where a text comes from: the command, its section and the section's line
// number in the command (added to line numbers in messages).
struct ScriptOrigin {
  std::string code;
  std::string section;
  int sectionLine = 0;
};

// The run state PRG_EXEC_POBJ (1-based slots as the scripts see them).
struct RunState {
  std::string text;                 // 1 the script text
  int line = 0;                     // 2 current line number (lines read so far)
  int lineCount = 0;                // 3 number of lines
  std::size_t position = 0;         // 4 read position in the text
  std::string statement;            // 6 text of the current statement
  int statementLine = 0;            // 7 its (last) line number
  std::string code;                 // 8 command code
  std::string section;              // 9 section name
  int sectionLine = 0;              // 10 section line in its command
  std::optional<std::string> file;  // 11 none: top level; "": "#SDO" text; path: "#DO"

  Value toValue() const;  // the eleven-slot array
  static RunState fromValue(const Value& v);
};

// Thrown by ABANDON (and by the interpreter on Esc); caught by the PRG_EXEC
// that runs the script.
class AbandonSignal : public std::exception {
 public:
  explicit AbandonSignal(std::string code) : code_(std::move(code)) {}
  const std::string& code() const { return code_; }
  const char* what() const noexcept override { return "ABANDON"; }

 private:
  std::string code_;
};

// ABANDON(flags, code): drops the frame stack; with "C" in the flags closes
// every table, selects work area 1 and clears the screen format; closes the
// message window; abandons the run with the code (default "R") by throwing
// AbandonSignal. Outside a run it does the closing and returns.
void abandon(Runtime& rt, const std::string& flags = "", const std::string& code = "R");

// PRG_EXEC: runs a script; true when it ended normally. *endCode receives
// the end code. A callback in GCMD_VOPT vets the text first: a non-empty
// answer ends the program (level 1) with it as the message.
bool prgExec(Runtime& rt, const std::string& text, std::string* endCode = nullptr,
             const ScriptOrigin& origin = {});

// PCOMANDA: evaluates the ";"-separated expressions of an argument as
// "#EXECUTA" does (nothing when skip); the last value.
Value pComanda(Runtime& rt, std::string_view argument, bool skip = false);
// H_MB: evaluates an expression text. Stored formulas call it too, so it
// reaches only the functions allowed in formulas.
Value hMb(Runtime& rt, std::string_view expression);

// PRG_EXEC_POBJ_PLACE / PRG_EXEC_POBJ_LINIA of a run state.
std::string runPlace(const RunState& s);
std::string runLine(const RunState& s);
// The place and line of the innermost running script ("" outside a run).
std::string currentScriptPosition(Runtime& rt);
// True while a script runs (any depth).
bool scriptRunning(Runtime& rt);

// How the interpreter reaches the keyboard and the tables. Unset members use
// the toolkit attached to the runtime and the core's work areas.
struct InterpreterHooks {
  std::function<bool()> escPressed;                 // polled before every statement
  std::function<void(const std::string&)> message;  // "Executie intrerupta"
  std::function<void()> closeAllTables;             // ABANDON with "C"
};
InterpreterHooks& interpreterHooks(Runtime& rt);

}  // namespace qv::scripts
