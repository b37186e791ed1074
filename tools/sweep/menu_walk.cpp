// The sweep's walk over a program's menus (see menu_walk.h).
//
// From the main bar, each command's pull-down and each of its entries is
// opened with Enter; a pull-down or a bar that opens (a browse's own bar) is
// walked the same way, up to eight menus deep; every other window is left with
// Esc until the menu the entry was chosen from is on top again, and the
// screen is then compared with the one before Enter. Every screen the run
// waits on is checked (screen_checks.h). A run that ends or stops answering
// is started again and the walk goes on with the next entry.
#include "tools/sweep/menu_walk.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "platform/term/keys.h"
#include "tools/sweep/screen_checks.h"
#include "tools/sweep/testing/sweep_env.h"
#include "ui/browse/browse.h"
#include "ui/menu/menu.h"

namespace qv::sweep {
namespace {

// Entries the walk never opens: they end the run or leave the browse it
// walks, which Esc does anyway; they send a list to the printer (the list
// dialog's destination "IMPRIMANTA": printing starts at once and nothing
// leads back but its end); or they change the data at once, with no window
// and no question ("Desch/inch" opens or closes the current row). The walk
// checks that no entry it chooses changes the data.
bool skipped(const std::string& text) {
  std::string t;
  for (char c : text)
    if (c != ' ') t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t.rfind("esc", 0) == 0 || t == "revenire" || t.find("terminare") != std::string::npos ||
         t.find("iesire") == 0 || t == "imprimanta" || t == "desch/inch";
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  std::size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? "" : s.substr(i);
}

// An entry's caption without the mark before it (the window set or the
// option chosen now is marked in its menu).
std::string unmarked(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (static_cast<unsigned char>(text[i]) < 0x20 ||
                             static_cast<unsigned char>(text[i]) == 0xFB || text[i] == ' '))
    ++i;
  return trimmed(text.substr(i));
}

// What tells a window again after it was made anew (a main pull-down is
// drawn afresh when the run comes back to it): kind, place, title and
// entries. marks: with the marks of the entries, which an entry that
// chooses a window set or an option moves on purpose.
std::string signature(const ui::WindowRef& w, bool marks = false) {
  if (!w) return "";
  // A pull-down whose entry still runs is off the screen and unframed.
  std::string s = w->flags + (w->framed() ? "|framed|" : "|") + std::to_string(w->top) + "," +
                  std::to_string(w->left) + "," + std::to_string(w->bottom) + "," +
                  std::to_string(w->right) + "|" + w->title.value_or("");
  if (auto* items = ui::pullDownItems(*w))
    for (const ui::PCmd& it : *items) s += "|" + (marks ? it.text : unmarked(it.text));
  return s;
}

// How many menus deep the walk goes (the main bar's pull-downs are the
// first); QV_SWEEP_DEPTH=<n> for another depth.
int depthOfWalk() {
  const char* d = testing::debugSwitch("QV_SWEEP_DEPTH");
  return d && std::atoi(d) > 0 ? std::atoi(d) : 8;
}

// The walk lost its way (the run ended or Esc did not lead back).
struct Lost {};

class Walker {
 public:
  Walker(Program p, std::string dir, int rows, int cols)
      : program_(p), dir_(std::move(dir)), rows_(rows), cols_(cols) {}

  void walk() {
    if (!restart()) return;
    ui::WindowRef bar = mainBar();
    if (!bar) {
      report("", "no main menu bar after the start", 0, 0);
      return;
    }
    int commands = 0;
    while (ui::menuBarItems(*bar, commands + 1)) ++commands;
    for (int n = 1; n <= commands; ++n) {
      std::vector<ui::PCmd> items = *ui::menuBarItems(*bar, n);
      for (std::size_t i = 1; i <= items.size(); ++i) {
        const ui::PCmd& it = items[i - 1];
        if (ui::isSeparator(it) || skipped(it.text)) continue;
        std::string path = "/" + std::to_string(n) + "/" + trimmed(it.text);
        try {
          bar = mainBar();
          if (!bar || !toMainEntry(bar, n, static_cast<int>(i))) {
            report(path, "the entry could not be reached", 0, 0);
            throw Lost{};
          }
          path = "/" + highlighted(*bar) + "/" + trimmed(it.text);
          enter(path, 1);
        } catch (const Lost&) {
          if (!restart() || !(bar = mainBar())) return;
        }
      }
    }
  }

  const std::vector<std::string>& findings() const { return findings_; }
  int entries() const { return entries_; }

 private:
  bool restart() {
    if (session_) retired_.push_back(std::move(session_));
    session_ = std::make_unique<ProgramSession>(program_, dir_, rows_, cols_);
    if (!session_->start()) {
      report("", "the run did not start: " + session_->endText(), 0, 0);
      return false;
    }
    return true;
  }
  ui::WindowRef active() { return session_->tk().activeWindow(); }
  // The main bar: the last bar drawn (its first pull-down may be open).
  ui::WindowRef mainBar() {
    std::vector<ui::WindowRef> ws = session_->tk().drawnWindows();
    for (auto it = ws.rbegin(); it != ws.rend(); ++it)
      if ((*it)->has('b')) return *it;
    return nullptr;
  }
  // The caption of a bar's current command, read from the screen where
  // its mouse zone lies.
  std::string highlighted(const ui::Window& bar) {
    int n = ui::menuBarChoice(bar).first;
    if (!bar.zones) return std::to_string(n);
    int k = 0;
    for (const ui::MouseZone& z : *bar.zones)
      if (z.id == "M" && ++k == n) {
        term::CellBuffer b = session_->cells();
        std::string text;
        for (int c = z.left; c <= z.right; ++c)
          text += static_cast<char>(b.at((z.top + z.bottom) / 2, c).ch);
        return trimmed(text);
      }
    return std::to_string(n);
  }
  void report(const std::string& path, const std::string& what, int row, int col) {
    std::string line = std::string(programName(program_)) + " " + std::to_string(cols_) + "x" +
                       std::to_string(rows_) + " " + (path.empty() ? "/" : path) + ": " + what +
                       " (row " + std::to_string(row + 1) + ", column " + std::to_string(col + 1) +
                       ")";
    if (!seen_.insert(line).second) return;
    findings_.push_back(line);
    // QV_SWEEP_DUMP=1: the screen of each finding, for the one who mends it.
    if (testing::debugSwitch("QV_SWEEP_DUMP") && session_ && !session_->over()) {
      std::printf("%s\n", line.c_str());
      term::CellBuffer b = session_->cells();
      for (int r = 0; r < b.rows(); ++r) std::printf("%2d|%s|\n", r + 1, b.rowText(r).c_str());
    }
  }
  // Checks the screen the run waits on now.
  void check(const std::string& path) {
    auto& t = session_->tk().term();
    for (const Finding& f : checkScreen(session_->cells(), boxesOf(session_->tk()),
                                        {t.row(), t.col(), t.shape() != 0}))
      report(path, f.what, f.row, f.col);
    checkBrowses(path);
  }
  // Every figure of every browse drawn shows whole (or its column is left
  // out): the windows in the order they are seen, the active one on top.
  void checkBrowses(const std::string& path) {
    std::vector<ui::WindowRef> ws = session_->tk().drawnWindows();
    auto top = std::find(ws.begin(), ws.end(), active());
    if (top != ws.end()) std::rotate(top, top + 1, ws.end());
    for (std::size_t i = 0; i < ws.size(); ++i) {
      ui::Window& w = *ws[i];
      if (!ui::browseColumns(w) || !ui::browseStable(w)) continue;
      const ui::BrowseInfo info = ui::browseInfo(w);
      if (info.visible <= 0) continue;
      std::vector<Box> above;
      for (std::size_t j = i + 1; j < ws.size(); ++j)
        above.push_back(
            {ws[j]->top, ws[j]->left, ws[j]->bottom, ws[j]->right, ws[j]->framed(), ""});
      std::vector<ui::ShownColumn> columns;
      try {
        columns = ui::shownColumns(w);
      } catch (...) {
        continue;  // a column's formula fails: the screen says so elsewhere
      }
      for (const Finding& f : checkFigures(session_->cells(), info.dataTop, columns, above))
        report(path, f.what, f.row, f.col);
    }
  }
  void press(int key, const std::string& path) {
    if (!session_->press(key)) {
      report(path, "the run is over: " + session_->endText(), 0, 0);
      throw Lost{};
    }
    // A window the entries being entered did not have before opened.
    for (Opened* o : opened_)
      if (!o->any)
        for (const ui::WindowRef& w : session_->tk().drawnWindows())
          if (!o->before.count(w.get())) o->any = true;
    // QV_SWEEP_PATH=<part of a path>: every step of those entries shown.
    const char* follow = testing::debugSwitch("QV_SWEEP_PATH");
    if (follow && path.find(follow) != std::string::npos) {
      std::printf("== key %d in %s\n", key, path.c_str());
      term::CellBuffer b = session_->cells();
      for (int r = 0; r < b.rows(); ++r) std::printf("%2d|%s|\n", r + 1, b.rowText(r).c_str());
      for (const ui::WindowRef& w : session_->tk().drawnWindows())
        std::printf("  %s state %d [%d,%d]-[%d,%d]%s\n", w->flags.c_str(),
                    static_cast<int>(w->state), w->top, w->left, w->bottom, w->right,
                    w == active() ? " active" : "");
      const auto& t = session_->tk().term();
      std::printf("  cursor %d,%d shape %d\n", t.row(), t.col(), t.shape());
    }
    check(path);
  }
  // The main bar on command n with item i of its pull-down highlighted.
  bool toMainEntry(const ui::WindowRef& bar, int n, int i) {
    for (int k = 0; k < 40 && ui::menuBarChoice(*bar).first != n; ++k) press(key::Right, "");
    ui::WindowRef pd = active();
    if (!pd || !ui::pullDownItems(*pd)) return false;
    for (int k = 0; k < 60 && ui::pullDownItem(*pd) != i; ++k) press(key::Down, "");
    return ui::pullDownItem(*pd) == i && active() == pd;
  }
  // Back at the menu: it takes the keys again and shows (not while the
  // entry's last message still waits for a key with the menu hidden).
  bool backAt(const std::string& back) {
    return signature(active()) == back && !answerAwaited() &&
           (session_->tk().drawnWindows().back() != active() ||
            topShown(session_->cells(), boxesOf(session_->tk())));
  }
  // A message or a question on the status line waits for its key there
  // (the cursor shown after it), whatever window is active.
  bool answerAwaited() {
    const auto& t = session_->tk().term();
    return t.shape() != 0 && t.row() == session_->tk().maxRow();
  }
  std::vector<std::string> signatures(bool marks = false) {
    std::vector<std::string> out;
    for (const ui::WindowRef& w : session_->tk().drawnWindows()) out.push_back(signature(w, marks));
    return out;
  }
  // A pull-down drawn right over a form is the list of values of one of
  // its fields: an entry chosen there fills the field and the form goes on
  // (to save, print or export), so it is left with Esc, never walked.
  bool overForm(const ui::WindowRef& w) {
    std::vector<ui::WindowRef> ws = session_->tk().drawnWindows();
    for (std::size_t i = 1; i < ws.size(); ++i)
      if (ws[i] == w) return ws[i - 1]->has('g');
    return false;
  }
  // The current row of the browse under the menu taking keys: what a
  // command that opens no window may change on purpose.
  RowSpan currentRow() {
    std::vector<ui::WindowRef> ws = session_->tk().drawnWindows();
    for (auto it = ws.rbegin(); it != ws.rend(); ++it) {
      const ui::BrowseInfo b = ui::browseInfo(**it);
      if (b.visible > 0 && b.highlight > 0)
        return {b.dataTop + b.highlight - 1, (*it)->left + 1, (*it)->right - 1};
    }
    return {};
  }
  // Enter on the highlighted entry of the menu taking keys now (a
  // pull-down or a browse's bar), the walk of the menus that open, Esc
  // until that menu takes keys again and the screen compared with before.
  //
  // opener: the bar whose command opened the choice list this entry is
  // chosen from (its action's own list, closed once a choice is made); the
  // walk is back when that bar takes the keys again and the list, opened
  // anew on the same entry, shows as before.
  void enter(const std::string& path, int depth, const std::string& opener = "") {
    if (testing::debugSwitch("QV_SWEEP_TRACE")) std::printf("enter %s\n", path.c_str());
    ++entries_;
    term::CellBuffer before = session_->cells();
    const std::string back = signature(active());
    const std::vector<std::string> stack = signatures(), marked = signatures(true);
    std::set<std::string> walked(stack.begin(), stack.end());
    Opened opened;
    for (const ui::WindowRef& w : session_->tk().drawnWindows()) opened.before.insert(w.get());
    opened_.push_back(&opened);
    struct Unwatch {
      std::vector<Opened*>& v;
      ~Unwatch() { v.pop_back(); }
    } unwatch{opened_};
    const int item = ui::pullDownItems(*active()) ? ui::pullDownItem(*active()) : 0;
    const std::string data = testing::dataFingerprint(dir_);
    const int dataFindings = dataFindings_;
    // A bar command with no pull-down of its own runs an action, which may
    // open a choice list of its own.
    std::string barOpener;
    if (ui::WindowRef m = active(); m->has('b'))
      if (auto* own = ui::menuBarItems(*m, ui::menuBarChoice(*m).first); own && own->empty())
        barOpener = back;
    press(key::Enter, path);
    for (int k = 0; k < 12; ++k) {
      if (backAt(back) || reopened(opener, item, back, path)) break;
      // A menu that opened (a pull-down taking keys, or the bar heading a
      // browse) is walked once; not while a message waits for its key over
      // it (the key is the message's, not the menu's).
      if (depth < maxDepth_ && !answerAwaited())
        for (const ui::WindowRef& w : session_->tk().drawnWindows())
          if ((ui::pullDownItems(*w) ? w == active() && !overForm(w) : w->has('b')) &&
              walked.insert(signature(w)).second) {
            if (ui::pullDownItems(*w))
              walkPullDown(path, depth + 1, barOpener);
            else
              walkBar(w, path, depth + 1);
            break;
          }
      if (backAt(back) || reopened(opener, item, back, path)) break;
      press(key::Esc, path);
    }
    if (!backAt(back)) {
      report(path, "Esc does not lead back to the menu", 0, 0);
      throw Lost{};
    }
    // Nothing the walk does is saved (the entry itself, where the entries
    // within it did not already tell).
    if (dataFindings_ == dataFindings && testing::dataFingerprint(dir_) != data) {
      ++dataFindings_;
      report(path, "the data changed", 0, 0);
    }
    // An entry that changed the windows on purpose (another window set of a
    // browse, its mark moved in the menu) is not compared.
    if (signatures(true) != marked) return;
    // One that opened no window may change the current row of its browse.
    const RowSpan own = opened.any ? RowSpan{} : currentRow();
    for (const Finding& f : compareScreens(before, session_->cells(), own))
      report(path, f.what, f.row, f.col);
  }
  // Back at the bar that opened a choice list (opener) with no list left:
  // Enter on its command opens the list again, on the entry item; true when
  // the list shows as before (back).
  bool reopened(const std::string& opener, int item, const std::string& back,
                const std::string& path) {
    if (opener.empty() || !backAt(opener)) return false;
    press(key::Enter, path);
    ui::WindowRef pd = active();
    if (!pd || !ui::pullDownItems(*pd)) return false;
    for (int k = 0; k < 60 && active() == pd && ui::pullDownItem(*pd) != item; ++k)
      press(key::Down, path);
    return backAt(back);
  }
  // The pull-down taking keys now (opened by the bar opener's action, or
  // "" for a menu's own pull-down).
  void walkPullDown(const std::string& path, int depth, const std::string& opener) {
    const ui::WindowRef first = active();
    const std::string self = signature(first);
    std::vector<ui::PCmd> items = *ui::pullDownItems(*first);
    for (std::size_t i = 1; i <= items.size(); ++i) {
      const ui::PCmd& it = items[i - 1];
      if (ui::isSeparator(it) || skipped(it.text)) continue;
      std::string p = path + "/" + unmarked(it.text);
      ui::WindowRef pd = active();
      if (signature(pd) != self) return;
      for (int k = 0; k < 60 && active() == pd && ui::pullDownItem(*pd) != static_cast<int>(i); ++k)
        press(key::Down, p);
      if (active() != pd || ui::pullDownItem(*pd) != static_cast<int>(i)) return;
      enter(p, depth, opener);
    }
  }
  // A browse's bar: it takes the keys while the browse is drawn below it.
  void walkBar(const ui::WindowRef& bar, const std::string& path, int depth) {
    if (active() != bar) return;
    for (int n = 1; ui::menuBarItems(*bar, n); ++n) {
      for (int k = 0; k < 40 && active() == bar && ui::menuBarChoice(*bar).first != n; ++k)
        press(key::Right, path);
      if (active() != bar || ui::menuBarChoice(*bar).first != n) return;
      std::string caption = highlighted(*bar);
      if (skipped(caption)) continue;
      enter(path + "/" + caption, depth);
      if (active() != bar) return;
    }
  }

  Program program_;
  std::string dir_;
  int rows_, cols_;
  int maxDepth_ = depthOfWalk();
  // The windows on the screen when an entry was entered, and whether a
  // window opened since (one per entry being entered, innermost last).
  struct Opened {
    std::set<const ui::Window*> before;
    bool any = false;
  };
  std::vector<Opened*> opened_;
  std::unique_ptr<ProgramSession> session_;
  std::vector<std::unique_ptr<ProgramSession>> retired_;
  std::vector<std::string> findings_;
  std::set<std::string> seen_;
  int entries_ = 0;
  int dataFindings_ = 0;  // entries that changed the data
};

}  // namespace

int sweepProgram(Program p, const std::string& dir, int rows, int cols) {
  const auto start = std::chrono::steady_clock::now();
  Walker w(p, dir, rows, cols);
  w.walk();
  const std::chrono::duration<double> walked = std::chrono::steady_clock::now() - start;
  for (const std::string& f : w.findings()) std::printf("%s\n", f.c_str());
  std::printf("%s %dx%d: %zu findings, %d entries opened, walked in %.1f s\n", programName(p), cols,
              rows, w.findings().size(), w.entries(), walked.count());
  return w.findings().empty() ? 0 : 1;
}

}  // namespace qv::sweep
