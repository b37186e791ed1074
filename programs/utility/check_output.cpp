// Where the checks of the database write (see check_output.h).
#include "programs/utility/check_output.h"

#include <algorithm>
#include <ctime>

#include "core/company.h"
#include "core/core_state.h"
#include "core/station.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "programs/utility/utility_run.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::utility {
namespace {

constexpr const char* kEol = "\r\n";

bool unattended(Runtime& rt) {
  return rt.hasVar("APELBAT") && rt.getVar("APELBAT").isLogical() && rt.getVar("APELBAT").logical();
}

// The toolkit of a run a person watches (null unattended or without one).
ui::Toolkit* screen(Runtime& rt) {
  if (unattended(rt)) return nullptr;
  return ui::uiOf(rt);
}

// Cuts a text that is too long and pads a short one with blanks, which also wipes what the row
// showed before. A negative width gives an empty text.
std::string fitted(const std::string& s, int width) {
  std::string out = s;
  out.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
  return out;
}

// The console area: its last lines drawn from row 0, scrolled up once the
// last but two rows are reached.
void drawConsole(Runtime& rt) {
  ui::Toolkit* tk = screen(rt);
  CheckOutput& o = checkOutput(rt);
  if (!tk || !o.consoleWindow) return;
  const ui::Window& w = *o.consoleWindow;
  const int top = w.clientRow, left = w.clientCol;
  const int width = std::max(w.right - left, 1);
  // With top 2 and bottom 23 there are 20 rows; of 30 console lines the drawing then starts at
  // index 10.
  const int rows = std::max(w.bottom - top - 1, 1);
  const std::size_t first =
      o.console.size() > static_cast<std::size_t>(rows) ? o.console.size() - rows : 0;
  int row = 0;
  for (std::size_t i = first; i < o.console.size(); ++i)
    tk->term().say(top + row++, left, fitted(o.console[i], width));
  for (; row < rows; ++row) tk->term().say(top + row, left, fitted("", width));
}

void line(Runtime& rt, const std::string& c) {
  CheckOutput& o = checkOutput(rt);
  o.console.push_back(c);
  if (o.console.size() > 500) o.console.erase(o.console.begin());
  drawConsole(rt);
}

// A key waited for after a message (the buffer cleared first when asked):
// false when it is Esc.
bool waitKey(Runtime& rt, bool clearFirst) {
  ui::Toolkit* tk = screen(rt);
  // With nobody watching the answer is true at once, so an unattended check does not wait or stop
  // here.
  if (!tk) return true;
  if (clearFirst) tk->term().clearKeys();
  const int k = tk->inkey(0);
  return k != key::Esc;
}

// A failed write drops the file and raises the stop flag; later calls then answer false without
// writing. The offset moves only after a good write, by the text plus two bytes of line end, so 10
// characters advance it by 12.
bool writeReport(Runtime& rt, const std::string& text) {
  CheckOutput& o = checkOutput(rt);
  if (!o.report) return false;
  const std::string bytes = text + kEol;
  if (!o.report->writeAt(o.offset, bytes.data(), bytes.size()).ok()) {
    o.report.reset();
    stopCheck(rt);
    return false;
  }
  o.offset += bytes.size();
  return true;
}

// Takes the toolkit directly, not through screen(), so the monitor is drawn in a batch run too
// when there is a toolkit. In a width of 40 a line of 10 characters gets 15 blanks before it.
void drawMonitor(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  CheckOutput& o = checkOutput(rt);
  if (!tk || !o.monitor) return;
  const ui::Window& w = *o.monitor;
  const int width = w.right - w.left - 1;
  int row = w.clientRow + 1;
  for (const std::string& l : o.monitorLines) {
    const int pad = std::max(0, (width - static_cast<int>(l.size())) / 2);
    tk->term().say(row++, w.clientCol,
                   fitted(std::string(static_cast<std::size_t>(pad), ' ') + l, width));
  }
  const std::string bar = monitorBar(o.units, o.filled);
  tk->term().say(row + 1, w.clientCol + std::max(0, (width - static_cast<int>(bar.size())) / 2),
                 bar);
}

}  // namespace

CheckOutput& checkOutput(Runtime& rt) {
  return rt.ext<CheckOutput>();
}

// The old lines are cleared in each case, but the window is made only when there is a screen and
// none is open yet. made_ records that, so a nested scope leaves the outer one's window standing
// when it ends.
ConsoleScope::ConsoleScope(Runtime& rt) : rt_(rt) {
  CheckOutput& o = checkOutput(rt);
  o.console.clear();
  ui::Toolkit* tk = screen(rt);
  if (!tk || o.consoleWindow) return;
  o.consoleWindow = tk->newWindow("mO", 1, 0, tk->maxRow() - 1, tk->maxCol());
  tk->createWindow(o.consoleWindow);
  made_ = true;
}

ConsoleScope::~ConsoleScope() {
  CheckOutput& o = checkOutput(rt_);
  if (!made_) return;
  if (ui::Toolkit* tk = ui::uiOf(rt_)) tk->destroyWindow(o.consoleWindow);
  o.consoleWindow.reset();
  o.console.clear();
}

std::vector<std::string> reportHeader(Runtime& rt) {
  std::string base = rtrimBlanks(coreState(rt).dataDir);
  while (!base.empty() && base.back() == '/') base.pop_back();
  // The last part of the path names the database: "/data/firm/" gives "firm". Without a slash,
  // rfind answers npos and adding 1 wraps to 0, which takes the whole text.
  return {"Societatea:      " + x_SocData(rt), "Baza de date: " + base.substr(base.rfind('/') + 1),
          "Statia de lucru: " + trimBlanks(h_StatId()), std::string(150, '-')};
}

std::string reportStamp(const char* word) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
  return std::string(word) + buf;
}

// Works as a switch: one call opens the report and writes its header and start time, the next
// writes the stop time and closes it. The mode stays on when the opening fails, so the closing
// call is still due.
bool xSetMes(Runtime& rt) {
  CheckOutput& o = checkOutput(rt);
  if (!o.reportMode) {
    o.reportMode = true;
    o.offset = 0;
    o.report.reset();
    OpenOptions opts;
    opts.write = opts.create = opts.truncate = true;
    const std::string path = reportPath(rt);
    if (path.empty() || !runEnv(rt).open(path, opts, &o.report).ok()) {
      o.report.reset();
      stopCheck(rt);
      return false;
    }
    for (const std::string& l : reportHeader(rt))
      if (!writeReport(rt, l)) return false;
    return writeReport(rt, reportStamp("Start "));
  }
  o.reportMode = false;
  bool ok = true;
  // A stopped check gets no stop time. If this write fails it has already dropped the file, so the
  // sync below is skipped and false is answered.
  if (o.report && !o.stopped) ok = writeReport(rt, reportStamp("Stop  "));
  if (o.report) {
    ok = o.report->sync().ok() && ok;
    o.report.reset();
  }
  return ok;
}

// Clears a stop left by an earlier check. runCheck calls it only when alone, so a stop inside the
// global check is still seen by the checks after it.
void checkStarts(Runtime& rt) {
  checkOutput(rt).stopped = false;
}

bool stopped(Runtime& rt) {
  return checkOutput(rt).stopped;
}

void stopCheck(Runtime& rt) {
  checkOutput(rt).stopped = true;
}

void checkSays(Runtime& rt, const std::string& c) {
  if (!checkOutput(rt).reportMode) line(rt, c);
}

bool checkSaysAndWaits(Runtime& rt, const std::string& c) {
  if (checkOutput(rt).reportMode) return true;
  line(rt, c + "...");
  if (!waitKey(rt, true)) stopCheck(rt);
  return !stopped(rt);
}

void checkAppendsToLine(Runtime& rt, const std::string& c) {
  CheckOutput& o = checkOutput(rt);
  if (o.reportMode) return;
  if (o.console.empty()) o.console.emplace_back();
  o.console.back() += c;
  drawConsole(rt);
}

void checkLabelsBottomRow(Runtime& rt, const std::string& c) {
  CheckOutput& o = checkOutput(rt);
  if (o.reportMode) return;
  o.bottomLabel = c + ":";
  if (ui::Toolkit* tk = screen(rt))
    tk->term().say(tk->maxRow(), 0, fitted(o.bottomLabel, tk->maxCol() + 1));
}

// In report mode the position goes to the second monitor line, if there is one; otherwise it
// follows the label on the bottom row, at the column given by the label's length.
bool checkShowsWhere(Runtime& rt, const std::string& c, const std::string& where) {
  CheckOutput& o = checkOutput(rt);
  ui::Toolkit* tk = screen(rt);
  if (o.reportMode) {
    o.monitorWhere = where.empty() ? c : where + "/" + c;
    if (o.monitorLines.size() >= 2) {
      o.monitorLines[1] = o.monitorWhere;
      drawMonitor(rt);
    }
  } else if (tk) {
    const int col = static_cast<int>(o.bottomLabel.size());
    tk->term().sayAttr(tk->maxRow(), col, fitted(c, tk->maxCol() + 1 - col), tk->attrOf(3));
  }
  // Esc waiting in the keyboard buffer ends the check.
  if (tk && tk->term().keysWaiting() && tk->inkey(0.01) == key::Esc) stopCheck(rt);
  return !stopped(rt);
}

bool checkReportsError(Runtime& rt, const std::string& c1, const std::string& c2) {
  CheckOutput& o = checkOutput(rt);
  // Counted before any output, so the error is in the total even when its line cannot be written.
  ++o.errors;
  if (o.reportMode) {
    if (!writeReport(rt, c1)) return false;
    return c2.empty() || writeReport(rt, c2);
  }
  line(rt, c2.empty() ? c1 + "..." : c1);
  if (!c2.empty()) line(rt, c2 + "...");
  // The key buffer is not cleared, so a key typed ahead can answer this wait, unlike in
  // checkSaysAndWaits.
  if (!waitKey(rt, false)) stopCheck(rt);
  return !stopped(rt);
}

bool checkReportsInterruption(Runtime& rt, const std::string& c) {
  if (checkOutput(rt).reportMode) return writeReport(rt, c);
  line(rt, c + "...");
  (void)waitKey(rt, false);
  return true;
}

int errNrrw(Runtime& rt, bool clear) {
  CheckOutput& o = checkOutput(rt);
  const int n = o.errors;
  if (clear) o.errors = 0;
  return n;
}

// Each unit is four characters wide: 3 units with 1 filled give four filled characters and eight
// empty ones.
std::string monitorBar(int units, int filled) {
  std::string bar;
  for (int i = 1; i <= units; ++i) bar += std::string(4, i <= filled ? '\xDB' : '\xB0');
  return bar;
}

void xMonitor(Runtime& rt, const std::string& op, const std::vector<std::string>& lines, int n) {
  CheckOutput& o = checkOutput(rt);
  ui::Toolkit* tk = ui::uiOf(rt);
  if (op == "<<") {
    o.monitorTitle = lines.empty() ? "" : lines.front();
  } else if (op == ">>") {
    o.monitorTitle.clear();
  } else if (op == "<") {
    o.monitorLines = lines;
    o.units = n;
    o.filled = 0;
    // The window takes its widest content: 10 units need 48 columns, but a line of 50 characters
    // makes it 54.
    int width = std::max(static_cast<int>(o.monitorTitle.size()), 4 * n + 8);
    for (const std::string& l : lines) width = std::max(width, static_cast<int>(l.size()) + 4);
    const int height = 6 + (o.monitorTitle.empty() ? 0 : 2) + static_cast<int>(lines.size());
    if (tk) {
      const int top = std::max(0, (tk->maxRow() + 1 - height) / 2);
      const int left = std::max(0, (tk->maxCol() + 1 - width) / 2);
      o.monitor = tk->newWindow(
          "", top, left, top + height - 1, left + width - 1,
          o.monitorTitle.empty() ? std::nullopt : std::optional<std::string>(o.monitorTitle));
      tk->createWindow(o.monitor);
      tk->mesHlp("Asteptati !");
    }
    drawMonitor(rt);
  } else if (op == "-") {
    // Empty lines mean that only the bar moves on and the texts stay.
    if (!lines.empty()) o.monitorLines = lines;
    o.filled = n;
    drawMonitor(rt);
  } else if (op == ".") {
    // Only lines already in the window are replaced; extra ones are dropped, as its height was
    // fixed when it opened.
    for (std::size_t i = 0; i < lines.size() && i < o.monitorLines.size(); ++i)
      o.monitorLines[i] = lines[i];
    drawMonitor(rt);
  } else if (op == ">") {
    if (tk && o.monitor) tk->destroyWindow(o.monitor);
    o.monitor.reset();
    o.monitorLines.clear();
  }
}

}  // namespace qv::utility
