// The application core's run state: the table registry, the work areas, the
// started flag, the network-error flag, the access modes and the hooks of the
// shutdown.
//
// Layer: core. One CoreState per Runtime (an extension of it, created on
// first use, which also joins its work areas to the runtime through the
// table engine's formula binding). The
// registry is kept here in C++ and published to formulas as the public
// arrays H_FILEPATHES ... H_LOGKEY after every change (publishRegistry).
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <memory>

#include "platform/formula/runtime.h"
#include "platform/table/formula/formula_binding.h"
#include "platform/table/workareas.h"

namespace qv {

// One registered catalogue entry (registry index = position + 1).
struct CatalogueEntry {
  std::string alias;  // lower case, trimmed
  std::string dir;    // with trailing separator
  std::string file;   // directory + NAME, without extension
  std::string title;
  std::array<std::string, 8> indexes{};    // full names, "" where none
  std::array<std::string, 8> indexKeys{};  // the catalogue's INDK1..8 ("" = not checked)
  std::string key;
  std::string access = "W";  // "W", "R" or "A"
  Value logKey;
  bool removed = false;  // removed by the local catalogue: every element nil
};

struct CoreState {
  Runtime* rt = nullptr;
  table::WorkAreas areas;
  std::unique_ptr<table::TableBinding> binding;  // after areas: goes first
  std::vector<CatalogueEntry> registry;
  std::string dataDir;            // with trailing separator, "" = current directory
  bool started = false;           // H_QOSKSTARTED
  std::string accessMode = "W";   // program-wide (H_SETACCESMODE)
  bool defaultExclusive = false;  // troubleshooting mode opens exclusively
  int printerEntry = 0;           // the "prn" entry marked by the catalogue
  // Start-up / shutdown.
  bool handlerInstalled = false;
  Runtime::ErrorHandler previousHandler;
  bool ending = false;  // H_END runs once
  // Ends the process with the level (the edition's X_END); default std::exit.
  std::function<void(int level)> endHook;
  // Console echo of the shutdown; default stdout.
  std::function<void(const std::string& line)> console;
  // A run with no screen: the error output, where a fatal end also writes
  // its reason (none: only the console echo).
  std::function<void(const std::string& line)> errorLine;
  // The operations-log record of a fatal end (wired by the operations log);
  // answers false when the log could not be locked.
  std::function<bool(const std::string& message)> logFatal;
  // The screen-demo hook H_DEMOSCREEN(value, "O" / "C").
  std::function<void(const Value&, const std::string&)> demoScreen;
  // The palette loader (H_LOADCOLORS) of the user interface.
  std::function<void(const std::string& dir, const std::string& colourSet)> loadColors;
  // Selects the terminal (and host) code page named by H_TERMCP / H_HOSTCP
  // (wired by the terminal layer).
  std::function<void(const std::string& term, const std::string& host)> selectCodePages;
  // Printer output is stopped by the shutdown (wired by the print layer).
  std::function<void()> stopPrinter;

  // Lowest work area for ad-hoc opens: above every registry index.
  int adHocBase() const { return std::max<int>(201, static_cast<int>(registry.size()) + 1); }
};

// The core state of a runtime (created on first use).
CoreState& coreState(Runtime& rt);
// The operating system as the run sees it: every file, directory and
// program the layers above platform/ reach for this run goes through it.
// It is the Env of the work areas the runtime is bound to (the POSIX one,
// or none bound: the POSIX one). useEnv hands in another (a test's
// FaultEnv) for the core's work areas; do it first, before the toolkit is
// attached and anything is opened, as parts keep the Env they were given.
Env& runEnv(Runtime& rt);
void useEnv(Runtime& rt, Env& env);
// The table engine's settings of the run (SET DELETED, the file-name case,
// mapped files): those of its work areas, handed to every table the run
// opens (table::OpenMode::settings).
table::TableSettings& runTableSettings(Runtime& rt);

// Registry helpers.
int slotOf(Runtime& rt, std::string_view alias);               // FIL_<alias>, 0 when not numeric
void setSlot(Runtime& rt, std::string_view alias, int index);  // 0 = nil
void publishRegistry(Runtime& rt);
// Batch mode: the memory variable ApelBat is logical true.
bool batchMode(Runtime& rt);

}  // namespace qv
