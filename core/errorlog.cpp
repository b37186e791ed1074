// The error log (see errorlog.h).
#include "core/errorlog.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "core/core_screen.h"
#include "core/core_state.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "platform/os/textfile.h"
#include "platform/table/table.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv {
namespace {

// A comma goes before a digit when the digits from it to the end are a multiple of three: in
// 1234567 that is before the 2 (six left) and before the 5 (three left), giving 1,234,567. The
// sign is added after the grouping so that it is not counted as a digit: -123456 gives -123,456.
std::string thousands(long n) {  // picture "999,999"
  std::string d = std::to_string(n < 0 ? -n : n), out;
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (i && (d.size() - i) % 3 == 0) out += ',';
    out += d[i];
  }
  if (n < 0) out = "-" + out;
  return h_PadL(out, 7);
}

// The text of one error argument for addError. An array is shown by a fixed mark, without its
// elements, and a type with no case here gives "".
std::string valueText(const Value& v) {
  switch (v.typeLetter()) {
    case 'C':
    case 'M':
      return v.str();
    case 'N':
      // Uses the value's own number of decimals; a negative count is taken as 0.
      return trimBlanks(formatNumber(v.num(), 0, v.decimals() > 0 ? v.decimals() : 0));
    case 'L':
      return v.logical() ? ".T." : ".F.";
    case 'D': {
      int y, m, d;
      v.date().toYmd(y, m, d);
      char b[16];
      std::snprintf(b, sizeof b, "%02d/%02d/%04d", d, m, y);
      // An empty date drops the formatted text and shows blanks between the slashes. Either way
      // the characters are copied into the returned string before b goes out of scope.
      return v.date().empty() ? "  /  /    " : b;
    }
    case 'A':
      return "{ Array }";
    default:
      return "";
  }
}

std::string setLine(const std::string& name, const std::string& value) {
  std::string head = "SET " + name;
  // Dots fill the head to 19 characters so that the colons line up: "SET EXACT" has 9 and gets 10
  // dots, "SET BACKGROUNDTASKS" has 19 and gets none. Without the test, a longer name would make
  // the unsigned subtraction wrap to a huge count.
  if (head.size() < 19) head += std::string(19 - head.size(), '.');
  return head + ": " + value;
}

}  // namespace

namespace {
// Kept as an extension of the runtime, so each runtime has its own log name, "error.log" until it
// is changed.
struct ErrorLogName {
  std::string name = "error.log";
};
}  // namespace

// Returns a reference, so a caller can assign a new name; logError and the ERRORLOG line of the
// settings then use it.
std::string& errorLogName(Runtime& rt) {
  return rt.ext<ErrorLogName>().name;
}

namespace {

// The entry's lines as they are written.
using Lines = std::vector<std::string>;

std::string logical(bool b) {
  return b ? ".T." : ".F.";
}

// When and where: the date, the workstation, the program and the system.
void addSystem(Runtime& rt, Lines& out) {
  CoreState& s = coreState(rt);
  auto add = [&](std::string l) { out.push_back(std::move(l)); };
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // Fills the local tm, where plain localtime would return a buffer shared by the whole process.
  localtime_r(&now, &tm);
  char date[16], time[16];
  std::strftime(date, sizeof date, "%d/%m/%Y", &tm);
  std::strftime(time, sizeof time, "%H:%M:%S", &tm);
  Env& env = s.areas.env();
  add(std::string("Date...............: ") + date);
  add(std::string("Time...............: ") + time);
  add("");
  add("Application name...: " + env.programPath());
  // The same STATION value, reduced to letters and digits, names the workstation's own file in
  // logError.
  add("Workstation name...: " + envValue("STATION") + " (" + env.hostName() + ")");
  add("Available memory...: " + std::to_string(env.freeMemory() / 1024) + " Ko");
  add("Current disk.......: ");
  add("Current directory..: " + env.currentDir());
  add("Free disk space....: " + std::to_string(env.freeDiskSpace(".")));
  add("");
  add("Operating system...: " + env.systemName());
  add("qVELTO runtime.....: C++ " + std::to_string(__cplusplus));
  // These macros give the moment this source file was compiled, which can be older than the rest
  // of the program.
  add(std::string("Build date.........: ") + __DATE__ + " " + __TIME__);
  add(std::string("Compiler...........: g++ ") + __VERSION__);
  add("Multi Threading....: NO");
  add("VM Optimization....: 2");
  add("Current Area ......:" + std::to_string(s.areas.current()));
}

// The message shown, when there is one.
void addMessage(const Lines& message, Lines& out) {
  auto add = [&](std::string l) { out.push_back(std::move(l)); };
  // With no message lines the section is left out whole, its heading included.
  if (!message.empty()) {
    add("");
    add(" Error message");
    add("--------------");
    for (const auto& m : message) add(m);
    add("");
    add("");
  }
}

// The screen as it stood, in a box.
void addScreen(Runtime& rt, Lines& out) {
  auto add = [&](std::string l) { out.push_back(std::move(l)); };
  std::vector<std::string> rows = coreScreen(rt).screenRows();
  if (!rows.empty()) {
    std::size_t width = 0;
    // The widest row sets the width of the box; shorter rows are padded to it so that the right
    // edge stays straight.
    for (const auto& r : rows) width = std::max(width, r.size());
    add(h_PadC(" Video Screen Dump ", static_cast<int>(width), "#"));
    add("");
    std::string border = "+" + std::string(width + 1, '-') + "+";
    add(border);
    for (const auto& r : rows) add("|" + h_PadR(r, static_cast<int>(width)) + "|");
    add(border);
    add("");
    add("");
  } else {
    add(" Video Screen Dump not available");
    add("");
  }
}

// The calls that led here, innermost first.
void addTrace(Runtime& rt, Lines& out) {
  auto add = [&](std::string l) { out.push_back(std::move(l)); };
  add(" Trace Through:");
  add("----------------");
  const auto& calls = rt.callStack();
  // The newest call is at the end of the stack, hence the reverse walk.
  for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    add(h_PadR(it->name, 21) + " : " + thousands(it->line) + " in Module: " + it->module);
  add("");
}

// The run's settings, one per line.
void addSettings(Runtime& rt, Lines& out) {
  CoreState& s = coreState(rt);
  auto add = [&](std::string l) { out.push_back(std::move(l)); };
  add(h_PadC(" Environmental Information ", 79, "-"));
  const RunSettings& rs = rt.settings();
  // The rows are built afresh at each call, but only DATEFORMAT, DECIMALS, DELETED, EPOCH,
  // ERRORLOG, EXACT, EXCLUSIVE, FILECASE and FIXED are read from the run. The others are
  // constants: a setting that becomes changeable needs its live value put in its row here.
  const std::pair<const char*, std::string> sets[] = {
      {"ALTERNATE", ".F."},
      {"ALTFILE", ""},
      {"AUTOPEN", ".T."},
      {"AUTORDER", "0"},
      {"AUTOSHARE", "0"},
      {"BACKGROUNDTASKS", ".F."},
      {"BACKGROUNDTICK", "1000"},
      {"BELL", ".F."},
      {"BLINK", ".T."},
      {"CANCEL", ".F."},
      {"CENTURY", ".T."},
      {"COLOR", ""},
      {"CONFIRM", ".F."},
      {"CONSOLE", ".T."},
      {"COUNT", "0"},
      {"CURSOR", "0"},
      {"DATEFORMAT", upperAscii(rs.dateFormat)},
      {"DBFLOCKSCHEME", "0"},
      {"DEBUG", ".F."},
      {"DECIMALS", std::to_string(rs.decimals)},
      {"DEFAULT", ""},
      {"DEFEXTENSIONS", ".T."},
      {"DELETED", logical(runTableSettings(rt).hideDeleted)},
      {"DELIMCHARS", "::"},
      {"DELIMITERS", ".F."},
      {"DEVICE", "SCREEN"},
      {"DIRCASE", "0"},
      {"DIRSEPARATOR", "/"},
      {"EOL", "13"},
      {"EPOCH", std::to_string(rs.epoch)},
      {"ERRORLOG", upperAscii(errorLogName(rt)) + ",.T."},
      {"ERRORLOOP", "8"},
      {"ESCAPE", ".F."},
      {"EVENTMASK", "128"},
      {"EXACT", logical(rs.exact)},
      {"EXCLUSIVE", logical(s.defaultExclusive)},
      {"EXIT", ".F."},
      {"EXTRA", ".F."},
      {"EXTRAFILE", ""},
      {"FILECASE", runTableSettings(rt).upperCaseNames ? "2" : "0"},
      {"FIXED", logical(rs.fixed)},
      {"FORCEOPT", ".F."},
      {"HARDCOMMIT", ".T."},
      {"IDLEREPEAT", ".T."},
      {"INSERT", ".F."},
      {"INTENSITY", ".T."},
      {"LANGUAGE", "RO"},
      {"MARGIN", "0"},
      {"MBLOCKSIZE", "64"},
      {"MFILEEXT", ".DBT"},
      {"MESSAGE", "0"},
      {"MCENTER", ".F."},
      {"OPTIMIZE", ".T."},
      {"OUTPUTSAFETY", ".T."},
      {"PATH", ""},
      {"PRINTER", ".F."},
      {"PRINTERJOB", ""},
      {"PRINTFILE", ""},
      {"SCOREBOARD", ".F."},
      {"SCROLLBREAK", ".T."},
      {"SOFTSEEK", ".F."},
      {"STRICTREAD", ".F."},
      {"TRACE", ".F."},
      {"TRACEFILE", ""},
      {"TRACESTACK", "0"},
      {"TRIMFILENAME", ".F."},
      {"TYPEAHEAD", "50"},
      {"UNIQUE", ".F."},
      {"VIDEOMODE", "0"},
      {"WRAP", ".F."}};
  for (const auto& [k, v] : sets) add(setLine(k, v));
  add("");
}

// Every work area in use: its alias, record, filter and order.
void addWorkAreas(Runtime& rt, Lines& out) {
  CoreState& s = coreState(rt);
  auto add = [&](std::string l) { out.push_back(std::move(l)); };
  add(h_PadC("Detailed Work Area Items", 79, "-"));
  for (int area = 1; area <= table::WorkAreas::kMaxAreas; ++area) {
    // Unused areas are skipped before their table is fetched, as the pointer is dereferenced below
    // without a test.
    if (!s.areas.used(area)) continue;
    table::Table* t = s.areas.table(area);
    add("Work Area No ......: " + std::to_string(area));
    add("Alias .............: " + s.areas.alias(area));
    add("Current Recno .....: " + std::to_string(t->recNo()));
    add("Current Filter ....: " + t->filterText());
    add("Relation Exp. .....: ");
    add("Index Order .......: " + std::to_string(t->order()));
    add("Active Key ........: " + t->indexKey(t->order()));
    add("");
  }
}

// The error itself, when there is one.
void addError(const Error* err, Lines& out) {
  auto add = [&](std::string l) { out.push_back(std::move(l)); };
  add(h_PadC(" Internal Error Handling Information  ", 79, "-"));
  // A null err leaves only the heading and the closing blank line.
  if (err) {
    add("Subsystem Call ....: " + err->subsystem);
    add("System Code .......: " + std::to_string(err->subcode));
    add("Default Status ....: " + logical(err->canDefault));
    add("Description .......: " + err->description);
    add("Operation .........: " + err->operation);
    std::string args;
    for (std::size_t i = 0; i < err->args.size(); ++i) {
      const Value& a = err->args[i];
      // Arguments are numbered from 1 and joined on one line: a single text argument "ab" gives "
      // [1] = Type: C Val: ab". A nil argument shows its type letter alone.
      args += " [" + std::to_string(i + 1) + "] = Type: " + std::string(1, a.typeLetter());
      if (!a.isNil()) args += " Val: " + valueText(a);
    }
    add("Arguments .........: " + args);
    add("Involved File .....: " + err->fileName);
    add("Dos Error Code ....: " + std::to_string(err->osCode));
  }
  add("");
}

}  // namespace

// Only builds the text and writes no file. Both err (null) and message (empty) may be missing; the
// order of the calls below is the order of the sections in the log.
std::string errorLogEntry(Runtime& rt, const Error* err, const std::vector<std::string>& message) {
  Lines out;
  out.push_back(h_PadC(" Error Log ", 79, "-"));
  out.push_back("");
  addSystem(rt, out);
  addMessage(message, out);
  addScreen(rt, out);
  addTrace(rt, out);
  addSettings(rt, out);
  addWorkAreas(rt, out);
  addError(err, out);
  std::string text;
  // Every line, the last one too, ends with CR LF, so the next entry appended to the shared log
  // starts on a line of its own.
  for (const auto& l : out) text += l + "\r\n";
  return text;
}

bool logError(Runtime& rt, const Error* error, const std::vector<std::string>& message) {
  // The entry is built once, before any file is written, so the workstation's file and the shared
  // log get the same text with the same time.
  std::string entry = errorLogEntry(rt, error, message);
  const std::string& log = errorLogName(rt);
  std::string station;
  // Only letters and digits go into the file name, so a separator or a dot in STATION cannot
  // change the path: "PC-07/a" gives "_errorPC07a.log". The cast is needed because isalnum is
  // undefined for negative char values.
  for (char c : envValue("STATION"))
    if (std::isalnum(static_cast<unsigned char>(c))) station += c;
  // This file is removed only after the append succeeds; when the shared log stays locked past the
  // wait, the copy written here is kept.
  std::string tmp = h_Path(log) + "_error" + station + ".log";
  Env& env = runEnv(rt);
  // The whole entry first lands in this workstation's own file...
  (void)writeWholeFile(env, tmp, entry);
  // ...then goes to the end of the shared log in one write, under its lock
  // (waited for up to five seconds).
  if (env.appendLocked(log, entry, 5000).ok()) (void)env.remove(tmp);
  // The result is false on every path, whether or not the entry reached the shared log, so it
  // tells the caller nothing about the writing.
  return false;
}

}  // namespace qv
