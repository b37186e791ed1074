// External programs: local programs started from an argument vector, and
// commands run on the Windows side through the command agent qSONRI.
//
// Layer: core, over the run's Env (its process interface). No shell ever reads a text built
// from data: H_DOS splits its command into words (double and single quotes
// group, nothing is expanded) and starts the program directly.
//
// The agent protocol, for a request name N and workstation S:
//   <temporary dir>NS.BAT  the batch the agent runs (CR LF): "@echo off",
//                          "echo Ruleaza: " title, "echo.", [wait notice],
//                          the command, "", "echo " stamp "%ERRORLEVEL% >" result
//   <temporary dir>NS.REZ  written by the batch: stamp + exit code
//   <request dir>NS.CMD    "[RUN]", "MODE=/MIN", "DIRECTORY=", "EXE=" batch, "PARAMETERS="
//   stamp                  N S "-" aaaa.ll.zz "-" hh:mm:ss ":"
// Both files are written under ".~~~" first and renamed, so the agent never
// sees half a file. A command may not carry the batch metacharacters
// & | < > ^ outside double quotes; "%" is doubled so nothing is expanded.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/os/env.h"

namespace qv {

// ---- Local programs -----------------------------------------------------------
// The words of a command line (quotes group, a backslash escapes the next
// character outside single quotes).
std::vector<std::string> splitCommand(const std::string& command);
// Starts argv[0] (searched on PATH) and waits; the exit status, 128 + signal
// for a killed program, -1 when it could not be started.
int runProgram(Env& env, const std::vector<std::string>& argv);
// H_DOS(cCommand, lClear, lEcho): runs the command with the terminal handed
// over; the program's exit status.
int h_Dos(Runtime& rt, const std::string& command, bool clear = false, bool echo = false);

// ---- The command agent --------------------------------------------------------
struct AgentPlace {
  std::string tempDir;     // with trailing separator
  std::string requestDir;  // with trailing separator
  std::string station;     // H_STATID
};
struct AgentRequest {
  std::string name, command, title;
  std::optional<double> wait;  // seconds; nullopt: until a result or Esc
  bool rawCommand = false;     // our own command text (already checked)
};
// Key waits of one second (a key code, 0 for none; Esc abandons the wait).
using AgentKeyWait = std::function<int(double)>;

// The command made safe for the batch file; false (and *why) when refused.
bool agentCommandText(const std::string& command, std::string* out, std::string* why);
// Runs a request; true with the exit code in *result, else the error text.
bool runAgentRequest(Env& env, const AgentPlace& place, const AgentRequest& req,
                     std::string* result, const AgentKeyWait& keyWait);

// H_RUNQSONRI and H_STFILEEX over the catalogue's tmp and scat entries.
bool h_RunQsonri(Runtime& rt, const AgentRequest& req, std::string* result, bool showError);
bool h_StFileEx(Runtime& rt, const std::string& winPath, std::string* error, bool showError);

inline constexpr double kAgentBatchWait = 60;  // an unbounded wait in batch mode

}  // namespace qv
