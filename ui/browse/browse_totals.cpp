// Totals of a browse column: the sum and count over the passing records
// (Ctrl-T, F4), the count of a text column, and Alt-T (the column's contents
// through the X_CONT command when the installation has one).
//
// Layer: ui. See browse_state.h.
#include <algorithm>

#include "platform/term/keys.h"
#include "platform/value/numfmt.h"
#include "ui/browse/browse_state.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::ui {

using namespace browse_detail;

// Totals are split by sign into three slots of sum and count: 0 negative, 1 zero, 2 positive. A
// column number outside 1 to the column count gives empty totals without moving the table. The
// progress callback sees partial totals during the walk, so the caller must show the returned
// value itself.
ColumnTotals sumColumn(Toolkit& tk, Window& w, int column,
                       const std::function<void(const ColumnTotals&)>& progress) {
  ColumnTotals r;
  auto s = stateOf(&w);
  if (!s || column < 1 || column > static_cast<int>(s->cols.size())) return r;
  OrderScope scope(*s);
  FColumn& c = s->cols[static_cast<std::size_t>(column - 1)];
  Walker wk{*s};
  // At end of file there is no current record to come back to, so 0 stands for that position and
  // is what goTo receives after the walk.
  std::uint32_t was = s->t->eof() ? 0 : s->t->recNo();
  long n = 0;
  // The walk goes through passing records and ends when rec becomes 0, either because no first
  // record exists or because skipPass finds no further one.
  for (std::uint32_t rec = wk.first(); rec; rec = wk.skipPass(1) ? s->t->recNo() : 0) {
    Value v = c.data();
    // A value that is not a number counts as 0 and lands in slot 1, so a text column still yields
    // a correct record count. hfNumCol depends on this.
    double x = v.isNum() ? v.num() : 0;
    int k = x < 0 ? 0 : x == 0 ? 1 : 2;
    r.sum[k] += x;
    ++r.count[k];
    // With 250 records the callback runs at 100 and 200; the last 50 appear only in the returned
    // totals. The keyboard is polled at the same pace, which keeps its cost off the other records.
    if (++n % 100 == 0) {
      if (progress) progress(r);
      // This k is the key read and hides the slot index of the same name.
      int k = tk.xInkey(0.001);
      // Esc ends the scan with partial totals and the aborted mark, which tells callers not to
      // wait for another key. The Esc itself is not put back.
      if (k == key::Esc) {
        tk.beepErr();
        r.aborted = true;
        break;
      }
      if (k) tk.term().stuff(k);  // kept for after the scan
    }
  }
  // This runs after an Esc as well, so an interrupted scan also returns to the starting record.
  s->t->goTo(was);
  return r;
}

namespace {

// Decimals are counted after the first dot: "999.99" gives 2 and "9999" gives 0. An empty picture,
// or one with characters other than 9 and the dot, falls back to 2.
int pictureDecimals(const std::string& picture) {
  if (picture.empty() || picture.find_first_not_of("9.") != std::string::npos) return 2;
  std::size_t dot = picture.find('.');
  return dot == std::string::npos ? 0 : static_cast<int>(picture.size() - dot - 1);
}

// The picture is 15 characters wide whatever dec is, which keeps the columns aligned: dec 2 gives
// 12 nines, a dot and 2 nines. dec must not exceed 14, since the count of leading nines is 14 -
// dec.
std::string amount(double v, int dec) {
  return transform(Value::num(v, 15, dec), dec ? std::string(14 - dec, '9') + "." +
                                                     std::string(static_cast<std::size_t>(dec), '9')
                                               : std::string(15, '9'));
}

std::string counted(long n) {
  return transform(Value::num(static_cast<double>(n)), "9999999");
}

void waitAnyKey(Toolkit& tk) {
  tk.mesHlp(text::kAnyKey);
  tk.inkey(0);
}

}  // namespace

void hfSumCol(Toolkit& tk, Window& w) {
  auto s = stateOf(&w);
  if (!s || s->active < 1) return;
  FColumn& c = s->cols[static_cast<std::size_t>(s->active - 1)];
  int dec = pictureDecimals(c.picture);
  std::string head = c.heading;
  // A heading of blanks alone has no first non-blank, so it is kept from 0 here, and the erase
  // below then empties it because npos + 1 is 0.
  head = head.substr(
      head.find_first_not_of(' ') == std::string::npos ? 0 : head.find_first_not_of(' '));
  head.erase(head.find_last_not_of(' ') + 1);
  // The heading is right-aligned in 32 characters and cut beyond that: a heading of 4 letters gets
  // 28 blanks before it.
  std::string title = "Suma " + std::string(head.size() < 32 ? 32 - head.size() : 0, ' ') +
                      head.substr(0, 32) + "   Nr.articole      Media ";
  // The heading is 63 characters: the frame stands one column outside it on
  // each side.
  const int wide = static_cast<int>(title.size()) + 2;
  // The window is centred on the browse but kept at row 4 and column 2 or beyond. With a browse
  // from column 0 to 79 and a width of 65, left is 0 + 39 - 32 = 7.
  int top = std::max(w.bottom - 11, 4),
      left = std::max(w.left + (w.right - w.left) / 2 - wide / 2, 2);
  auto win = tk.newWindow("mO", top, left, top + 8, left + wide - 1, title, w.palette);
  WindowScope scope(tk, win);
  // The same drawing serves the progress calls and the final totals, so the figures grow in place.
  auto show = [&](const ColumnTotals& t) {
    // A negative k selects the totals over all three slots; otherwise k is the slot to print.
    auto line = [&](int row, const char* label, int k) {
      double sum = k < 0 ? t.total() : t.sum[k];
      long n = k < 0 ? t.records() : t.count[k];
      // Without records the average stays blank, which avoids dividing by zero and keeps the width
      // of 15.
      std::string avg = n ? amount(sum / static_cast<double>(n), dec) : std::string(15, ' ');
      tk.term().say(win->clientRow + row, win->clientCol,
                    std::string(label) + amount(sum, dec) + "  " + counted(n) + "  " + avg);
    };
    line(0, "TOTAL:        ", -1);
    tk.term().say(win->clientRow + 1, win->clientCol, std::string(61, '-'));
    line(2, "d.c. pozitive ", 2);
    line(3, "     negative ", 0);
    // The zero row has no sum or average; 17 blanks cover the 15 of the amount and its 2
    // separators, so the count stays under the others.
    tk.term().say(win->clientRow + 4, win->clientCol,
                  "     zero     " + std::string(17, ' ') + counted(t.count[1]));
  };
  ColumnTotals t = sumColumn(tk, w, s->active, show);
  show(t);
  if (!t.aborted) waitAnyKey(tk);
}

void hfNumCol(Toolkit& tk, Window& w) {
  auto s = stateOf(&w);
  if (!s) return;
  int top = std::max(w.bottom - 6, 4);
  auto win = tk.newWindow("mO", top, tk.wLeft(41), top + 4, tk.wRight(41), std::nullopt, w.palette);
  WindowScope scope(tk, win);
  auto show = [&](const ColumnTotals& t) {
    tk.term().say(win->clientRow + 1, win->clientCol + 2,
                  std::string(text::kSelectedCount) +
                      transform(Value::num(static_cast<double>(t.records())), "999,999,999"));
  };
  // Counting needs no particular column, so column 1 is used when none is active.
  ColumnTotals t = sumColumn(tk, w, std::max(s->active, 1), show);
  show(t);
  if (!t.aborted) waitAnyKey(tk);
}

// ---- Alt-T ---------------------------------------------------------------------------------

namespace {
constexpr char kContentsCommand[] = "X_CONT";

// Whether the command table lists a usable X_CONT (through the command
// store's functions, when the program has them).
bool contentsCommand(Runtime& rt) {
  // Both functions are required up front, because a listed command is of no use if it cannot be
  // executed.
  if (!rt.registry().find("GCMD_LIST") || !rt.registry().find("GCMD_EXEC")) return false;
  std::vector<Value> args{Value::chr(kContentsCommand)};
  Value list = rt.callFunction("GCMD_LIST", args);
  if (!list.isArray()) return false;
  for (const auto& c : list.arrayRef()->items) {
    // Rows that are not arrays, are empty or do not start with a text are skipped, so a malformed
    // row does not hide a valid one after it.
    if (!c.isArray() || c.arrayRef()->items.empty() || !c.arrayRef()->items[0].isText()) continue;
    std::string code = c.arrayRef()->items[0].str();
    code.erase(code.find_last_not_of(' ') + 1);
    if (code == kContentsCommand) return true;
  }
  return false;
}
}  // namespace

void hfContents(Toolkit& tk, Window& w) {
  auto s = stateOf(&w);
  if (!s) return;
  FColumn* act = activeColumn(*s);
  // The choice rests on the value at the current record: a numeric one leads to the sum window,
  // anything else to the command or, failing that, a beep.
  if (act && act->data && act->data().isNum()) return hfSumCol(tk, w);
  Runtime* rt = runtimeOf(tk);
  if (rt && contentsCommand(*rt)) {
    // The command finds the browse as the active window.
    std::vector<Value> args{Value::chr(kContentsCommand)};
    rt->callFunction("GCMD_EXEC", args);
    return;
  }
  tk.beepKey();
}

}  // namespace qv::ui
