// Where the checks of the database write: the message functions XU_MES*
// in their two modes, the report COER.LST (X_SETMES), the error counter
// (ERR_NRRW) and the progress window (X_MONITOR).
//
// Layer: programs, over the toolkit (screen mode, the progress window) and
// the run's Env (the report).
//
// States: screen mode (the default) and report mode, from the first to the
// second X_SETMES of a global check. Screen mode writes lines into the
// console area (rows 0 to the last but one, scrolling up when the cursor
// reaches the last but two rows) and waits for keys; report mode writes
// nothing but the error lines, into the report.
//
// Guarantees:
//  1. XU_MESERR adds one to the error counter in both modes, XU_MESERR0
//     never (it writes the interruptions).
//  2. A report line that cannot be written, Esc at a screen wait or Esc
//     waiting at XU_MESW interrupts the check: the message functions answer
//     false and stopped() stays true until the next check starts.
//  3. The report is written line by line: an interrupted check leaves what
//     it found, without the "Stop" line.
//  4. Nothing here waits for a key in an unattended run (APELBAT).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/os/env.h"
#include "ui/toolkit/toolkit.h"

namespace qv::utility {

struct CheckOutput {
  bool reportMode = false;
  int errors = 0;
  bool stopped = false;  // the running check was interrupted
  long recordsRead = 0;  // by the checks of this run (what the benchmark counts)
  std::unique_ptr<File> report;
  std::uint64_t offset = 0;
  // Screen mode: the console area's lines and the bottom row's label.
  std::vector<std::string> console;
  ui::WindowRef consoleWindow;  // the console area while a check shows it
  std::string bottomLabel;
  // The progress window.
  std::string monitorTitle;
  ui::WindowRef monitor;
  std::vector<std::string> monitorLines;
  std::string monitorWhere;  // its second line, written by XU_MESW
  int units = 0, filled = 0;
};

CheckOutput& checkOutput(Runtime& rt);

// The console area of a check run from the menu: a window over the screen
// below the status line (nothing without a person watching), emptied, gone
// with the scope so the menu's screen comes back whole.
class ConsoleScope {
 public:
  explicit ConsoleScope(Runtime& rt);
  ~ConsoleScope();
  ConsoleScope(const ConsoleScope&) = delete;
  ConsoleScope& operator=(const ConsoleScope&) = delete;

 private:
  Runtime& rt_;
  bool made_ = false;
};

// The report's header lines (without the "Start" line) and the "Start "/
// "Stop  " line of a moment.
std::vector<std::string> reportHeader(Runtime& rt);
std::string reportStamp(const char* word);

// X_SETMES(): into report mode (the report emptied and headed; false when
// it cannot be written) or back to screen mode (the "Stop" line when the
// check was not interrupted, the report closed).
bool xSetMes(Runtime& rt);
// A new check starts: the interruption forgotten.
void checkStarts(Runtime& rt);
bool stopped(Runtime& rt);
// Marks the running check interrupted.
void stopCheck(Runtime& rt);

// The message functions (their registry names after the colon).
// XU_MES: a line in the console area (screen mode only).
void checkSays(Runtime& rt, const std::string& c);
// XU_MES0: a line with "..." and a wait for a key; false when interrupted.
bool checkSaysAndWaits(Runtime& rt, const std::string& c);
// XU_MESS: text added to the console's last line.
void checkAppendsToLine(Runtime& rt, const std::string& c);
// XU_MESSB: the bottom row's label ("c:").
void checkLabelsBottomRow(Runtime& rt, const std::string& c);
// XU_MESW: what is being read, beside the label or in the progress window;
// Esc waiting ends the check.
bool checkShowsWhere(Runtime& rt, const std::string& c, const std::string& where = "");
// XU_MESERR: an error found, counted (guarantee 1); false when interrupted.
bool checkReportsError(Runtime& rt, const std::string& c1, const std::string& c2 = "");
// XU_MESERR0: an interruption, never counted.
bool checkReportsInterruption(Runtime& rt, const std::string& c);
// ERR_NRRW([cOp]): the count; "d" clears it and answers the previous one.
int errNrrw(Runtime& rt, bool clear);

// X_MONITOR(cOp, [xLines], [n]).
void xMonitor(Runtime& rt, const std::string& op, const std::vector<std::string>& lines = {},
              int n = 0);
// The progress window's bar: n units of four cells, the first `filled` full.
std::string monitorBar(int units, int filled);

}  // namespace qv::utility
