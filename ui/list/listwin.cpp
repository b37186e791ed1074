// List windows (kind l): layout, row drawing, moves and the run loop.
//
// Layer: ui. See listwin.h. The first row shown is current - highlight + 1;
// the moves change current and highlight together and redraw only what
// changed, scrolling a whole page where the highlight would leave the window.
#include "ui/list/listwin.h"

#include <algorithm>

#include "core/columns/columns.h"
#include "platform/term/keys.h"
#include "platform/value/numfmt.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/window_states.h"

namespace qv::ui {
namespace {

constexpr char kListTee[] = "\xC2";
constexpr char kHelpd[] = "Enter      - pe catalog: vizualizare catalog";

// Layout shared by the closures and the moves of one list window. The columns and headings are
// fixed when the window is built; dataTop and visible are worked out by postDraw, so both are 0
// until the first draw.
struct ListState {
  std::vector<LColumn> cols;
  bool headings = false;
  int dataTop = 0, visible = 0, width = 0;
};

// Reads slot i of kindInOut (0 current, 1 highlight, 2 rows). A missing array or a short one
// counts as 0, which the callers treat like an empty list.
int get(const Window& w, std::size_t i) {
  auto a = w.kindInOut.arrayRef();
  return a && a->items.size() > i ? static_cast<int>(a->items[i].num()) : 0;
}

// Replaces the whole array, so the three numbers change together.
void set(Window& w, int cur, int hl, int rows) {
  w.kindInOut = Value::array({Value::num(cur), Value::num(hl), Value::num(rows)});
}

// Text without a picture is shown as it stands; other values, and text with a picture, go through
// transform. A column without a callback yields an empty Value.
std::string cellText(const LColumn& c, int row) {
  Value v = c.data ? c.data(row) : Value();
  if (v.isText() && c.picture.empty()) return v.str();
  return transform(v, c.picture);
}

// A text heading sets the width by its length, so trailing spaces in it widen the column.
int colWidth(const LColumn& c) {
  return c.heading.isNum() ? static_cast<int>(c.heading.num())
                           : static_cast<int>(c.heading.str().size());
}

void drawRow(Toolkit& tk, Window& w, ListState& st, int screenRow, int row, bool hl) {
  auto& t = tk.term();
  int from = w.clientCol, to = w.framed() ? w.right - 1 : w.right;
  term::Attr a = tk.attrOf(hl ? kSelected : kNormal);
  // The full width is blanked first, which colours the gaps between columns and wipes longer text
  // left by the row shown here before.
  t.sayAttr(screenRow, from, std::string(static_cast<std::size_t>(std::max(to - from + 1, 0)), ' '),
            a);
  for (const auto& c : st.cols) {
    std::string s = cellText(c, row);
    // The text is cut at the column width or the window edge, whichever comes first. With to = 38,
    // from = 11, offset 20 and width 12, room is min(12, 38 - 31 + 1) = 8.
    int room = std::min(colWidth(c), to - (from + c.offset) + 1);
    if (room <= 0) continue;
    if (static_cast<int>(s.size()) > room) s.resize(static_cast<std::size_t>(room));
    t.sayAttr(screenRow, from + c.offset, s, a);
  }
}

// Repaints the visible rows from the stored position. Current 7 with highlight 3 puts row 5 on the
// first line; lines past the last row are blanked, so an empty list shows only blanks.
void refresh(Toolkit& tk, Window& w, ListState& st) {
  int cur = get(w, 0), hl = get(w, 1), rows = get(w, 2);
  int first = std::max(cur - hl + 1, 1);
  auto& t = tk.term();
  t.beginUpdate();
  int to = w.framed() ? w.right - 1 : w.right;
  for (int i = 0; i < st.visible; ++i) {
    int row = first + i;
    if (row <= rows && rows > 0)
      drawRow(tk, w, st, st.dataTop + i, row, row == cur);
    else
      t.sayAttr(st.dataTop + i, w.clientCol,
                std::string(static_cast<std::size_t>(std::max(to - w.clientCol + 1, 0)), ' '),
                tk.attrOf(kNormal));
  }
  t.endUpdate();
}

// Runs a move with the window drawn active for its duration.
template <class F>
void move(Toolkit& tk, Window& w, F&& f) {
  // The callback works on local copies. If it answers false nothing is stored or redrawn, so a
  // refused move leaves the position as it was.
  auto st = kindState<ListState>(&w);
  if (!st) return;
  int cur = get(w, 0), hl = get(w, 1), rows = get(w, 2);
  if (!f(cur, hl, rows, st->visible)) {
    tk.beepKey();
    return;
  }
  set(w, cur, hl, rows);
  refresh(tk, w, *st);
}

}  // namespace

WindowRef newListWindow(Toolkit& tk, std::string flags, std::optional<int> top,
                        std::optional<int> left, std::optional<int> bottom,
                        std::optional<std::string> title, Value palette,
                        std::vector<LColumn> columns, int rows, int current, int highlight) {
  if (flags.find('l') == std::string::npos) flags += 'l';
  auto st = std::make_shared<ListState>();
  st->cols = std::move(columns);
  // The first column alone decides whether there is a heading row.
  st->headings = !st->cols.empty() && st->cols.front().heading.isText();
  int off = 0;
  // Each column is followed by one cell for its separator. Widths 4 and 20 give offsets 0 and 5
  // and a total of 26.
  for (auto& c : st->cols) {
    c.offset = off;
    off += colWidth(c) + 1;
  }
  st->width = off;
  // With a last screen column of 79 and a total of 26, a missing left becomes 26 and the right
  // edge 52. The 25 cells between the two edges hold 4 + 1 + 20.
  int l = left.value_or((tk.maxCol() - off) / 2);
  auto w = tk.newWindow(std::move(flags), top.value_or(5), l, bottom.value_or(tk.maxRow() - 5),
                        l + off, std::move(title), std::move(palette));
  // The tees that sit on the frame itself are drawn with it, so that the
  // frame drawn again on (de)activation keeps them.
  if (w->frame)
    w->frame = [weak = std::weak_ptr<ListState>(st)](Toolkit& tk, Window& win,
                                                     std::string_view frame, std::string_view tees,
                                                     std::string_view) {
      tk.drawDefaultFrame(win, frame, tees);
      // The state is held weakly here; once it is gone, only the default frame is drawn. The size
      // check guards the indexes up to tees[3] used below.
      auto s = weak.lock();
      if (!s || tees.size() < 4) return;
      auto& t = tk.term();
      term::Attr a = t.attr();
      auto put = [&](int row, int col, char ch) { t.sayAttr(row, col, std::string(1, ch), a); };
      if (s->headings) {
        // The row of the rule under the headings is counted from the window top, because postDraw
        // later moves clientRow down to the data. A titled window with top 5 has it in row 9.
        int sep = win.top + (win.title ? 3 : 1) + 1;
        put(sep, win.left, tees[3]);
        put(sep, win.right, tees[1]);
      }
      // Without a title the column separators meet the top border itself. With one they meet the
      // rule below the title, and postDraw draws those tees.
      if (!win.title)
        for (std::size_t i = 1; i < s->cols.size(); ++i)
          put(win.top, win.left + s->cols[i].offset, tees[0]);
    };
  rows = std::max(rows, 0);
  // A start row of 0 or less becomes 1 and one past the end becomes the last row; an empty list
  // has 0. The highlight is then held to at most current, so the first row shown is not below 1:
  // current 3 with highlight 5 becomes 3 and 3.
  current = rows == 0 ? 0 : std::clamp(current <= 0 ? 1 : current, 1, rows);
  highlight = std::max(highlight, 0);
  set(*w, current, std::min(highlight, current), rows);
  setKindState(*w, st);
  // The number of visible rows is not known before the first draw, so the slot starts at 0.
  w->kindState = Value::array({Value::num(0)});
  w->postDraw = [st](Toolkit& tk, Window& win) {
    auto& t = tk.term();
    // Headings take two lines, the text and the rule under it.
    st->dataTop = win.clientRow + (st->headings ? 2 : 0);
    int lastRow = win.framed() ? win.bottom - 1 : win.bottom;
    st->visible = std::max(lastRow - st->dataTop + 1, 0);
    win.kindState = Value::array({Value::num(st->visible)});
    int cur = get(win, 0), hl = get(win, 1), rows = get(win, 2);
    // Fits the highlight to the height now known. With 10 visible rows and current 25, highlight 0
    // becomes 1 and row 25 comes first, while highlight 15 becomes 10 and row 16 comes first.
    if (rows > 0) hl = std::clamp(hl < 1 ? 1 : hl, 1, std::min(cur, std::max(st->visible, 1)));
    set(win, cur, hl, rows);
    // Headings and column separators.
    for (std::size_t i = 0; i < st->cols.size(); ++i) {
      const auto& c = st->cols[i];
      int col = win.clientCol + c.offset;
      if (st->headings) t.sayAttr(win.clientRow, col, c.heading.str(), tk.attrOf(kBright));
      if (i == 0) continue;
      int sep = col - 1;
      term::Attr b = tk.attrOf(kBorder);
      if (st->headings) {
        t.sayAttr(win.clientRow, sep, "\xB3", b);
        if (win.framed()) t.sayAttr(win.clientRow + 1, sep, "\xC1", b);
      }
      if (win.framed() && win.title) t.sayAttr(win.top + 2, sep, kListTee, b);
    }
    // Fills the rule between the junctions drawn above. Cells that already hold 0xC1 are skipped,
    // so this must run after the column loop.
    if (st->headings && win.framed())
      for (int c = win.left + 1; c < win.right; ++c)
        if (tk.term().cell(win.clientRow + 1, c).ch != 0xC1)
          t.sayAttr(win.clientRow + 1, c, "\xC4", tk.attrOf(kBorder));
    refresh(tk, win, *st);
    // Zone "L" covers the data rows, and the run loop tests it to tell a click on a row from one
    // on a button. It needs the dataTop and visible values set above.
    win.zones = std::vector<MouseZone>{MouseZone{"L", st->dataTop, win.clientCol,
                                                 st->dataTop + st->visible - 1,
                                                 win.framed() ? win.right - 1 : win.right}};
    if (tk.mExit(win))
      win.zones->push_back(MouseZone{"X", win.top, win.right - 3, win.top, win.right - 1});
    tk.bld24MZones(*win.zones, listButtons());
    // Only keys this window really answers to are named on the bottom line.
    std::string bottomLine;
    if (tk.isFuncKey(&win, key::ShiftF1)) bottomLine += "Shift F1-ajutor, ";
    if (tk.isFuncKey(&win, key::F10)) bottomLine += "F10-meniu, ";
    if (tk.isExitKey(&win, key::Enter)) bottomLine += "ENTER-acceptare, ";
    if (tk.isExitKey(&win, key::Esc)) bottomLine += "ESC-revenire";
    win.bottomLine = bottomLine;
    // Set last, since the headings, separators and rule above are placed from the old value.
    win.clientRow = st->dataTop;  // the client origin is the first data row
  };
  tk.setFuncKey(w.get(), Key{key::ShiftF1, text::kShiftF1Help, [](Toolkit& t, const KeyCall& c) {
                               if (c.window) lWinHelp(t, *c.window);
                               return Value();
                             }});
  w->run = [st](Toolkit& tk, Window& win) -> Value {
    if (!win.has('K')) tk.setVar("H_DOCOPEL", Value::chr("wlist"));
    bool dragging = false;  // the left button went down in the data rows
    for (;;) {
      if (dragging && !tk.mLeftDown()) dragging = false;
      // During a drag the short wait lets the loop turn without an event, so the list keeps
      // scrolling while the mouse is held still beyond the rows.
      int k = tk.inkey(dragging ? 0.03 : 0);
      if (dragging && !tk.mLeftDown()) dragging = false;  // released during the read
      if (k == 0 && !dragging) continue;
      if (dragging && (k == 0 || k == key::MouseMove)) {
        hlTowardMouse(tk, win);
        continue;
      }
      Toolkit::ZoneHit hit;
      bool click = k == key::LeftDown || k == key::LeftDouble;
      auto button = [&](const char* id) { return click && tk.mZone(&win, id); };
      if (button("X") || button("x")) return Value::logical(false);
      if (button("f")) {
        tk.fx(&win);
        continue;
      }
      if (button("?")) {
        lWinHelp(tk, win);
        continue;
      }
      bool inData = key::isMouse(k) && tk.mZone(&win, "L", &hit);
      // A single click moves the highlight and starts a drag; a double click moves it and falls
      // through to be accepted. With data from screen row 10, a click in row 12 gives target 3.
      if (click && inData) {
        dragging = k == key::LeftDown;
        hlToRow(tk, win, tk.term().mouseRow() - st->dataTop + 1);
        if (k != key::LeftDouble) continue;
      }
      Key ek;
      // Exit keys come before the plain Enter test, so an exit key set on Enter decides the result
      // through its own action. Without an action the answer is an empty Value.
      if (k != key::LeftDouble && tk.isExitKey(&win, k, &ek))
        return ek.action ? ek.action(tk, KeyCall{&win, "", 0, ""}) : Value();
      if (k == key::Enter || k == key::LeftDouble || button("S")) {
        // A choice made with the mouse stays lit a moment so the user sees
        // which row was taken; Enter from the keyboard goes on at once (the
        // pause made every screen opened from a list a third of a second
        // slower than the others).
        if (k != key::Enter) tk.term().sleep(300);
        return Value::logical(true);  // an empty list: true, current row 0
      }
      // Moves beep for themselves when refused, so the beep below is left for keys that nothing
      // here handles.
      if (hlMoveKey(tk, win, k)) continue;
      if (k == key::MouseMove) {
        if (win.zones) tk.pMessMZone(*win.zones, &win);
      } else if (k != 0) {
        tk.beepKey();
      }
    }
  };
  return w;
}

// Both current and the row count must be at least 1, so a caller gets a usable row number or
// nothing.
std::optional<int> listChoice(const Window& w) {
  int cur = get(w, 0);
  if (cur < 1 || get(w, 2) < 1) return std::nullopt;
  return cur;
}

// A window without list state reports 0 visible rows.
ListPos listPos(const Window& w) {
  auto st = kindState<ListState>(&w);
  return {get(w, 0), get(w, 1), get(w, 2), st ? st->visible : 0};
}

// Redraws without moving, for instance after the data behind the callbacks has changed. A window
// without list state is left alone.
void hlRefrAll(Toolkit& tk, Window& w) {
  if (auto st = kindState<ListState>(&w)) refresh(tk, w, *st);
}

// Inside the window current and highlight drop together and the first row stays. On the top line
// only current drops, so the list scrolls by one: 5 with highlight 1 becomes 4 with highlight 1.
void hlUp(Toolkit& tk, Window& w) {
  move(tk, w, [](int& cur, int& hl, int, int) {
    if (cur <= 1) return false;
    --cur;
    if (hl > 1) --hl;
    return true;
  });
}

void hlDown(Toolkit& tk, Window& w) {
  move(tk, w, [](int& cur, int& hl, int rows, int vis) {
    // On the bottom line the highlight stays and the list scrolls: with 10 visible rows, current
    // 12 and highlight 10, the first row goes from 3 to 4.
    if (cur < rows) {
      ++cur;
      if (hl < vis) ++hl;
      return true;
    }
    if (rows > 0 && hl == vis && vis > 1) {  // scroll once, leaving an empty row
      --hl;
      return true;
    }
    return false;
  });
}

void hlHome(Toolkit& tk, Window& w) {
  move(tk, w, [](int& cur, int& hl, int rows, int) {
    if (rows == 0 || (cur == 1 && hl == 1)) return false;
    cur = hl = 1;
    return true;
  });
}

void hlEnd(Toolkit& tk, Window& w) {
  move(tk, w, [](int& cur, int& hl, int rows, int vis) {
    if (rows == 0 || cur == rows) return false;
    // If the last row is already on screen the page stays and only the highlight moves: first 15
    // of 20 rows gives highlight 6. Otherwise the last row goes on the line before the bottom one:
    // 50 rows with 10 visible give highlight 9 and first row 42.
    int first = cur - hl + 1;
    if (first + vis - 1 >= rows)
      hl = rows - first + 1;
    else
      hl = std::max(vis - 1, 1);
    cur = rows;
    return true;
  });
}

void hlPgUp(Toolkit& tk, Window& w) {
  move(tk, w, [](int& cur, int& hl, int rows, int vis) {
    if (rows == 0) return false;
    int first = cur - hl + 1;
    if (first <= 1) {
      if (cur == 1) return false;
      cur = hl = 1;
      return true;
    }
    // The old first row stays in view as the last line. From first row 20 with 10 visible, current
    // becomes 11 and the page shows 11 to 20.
    cur = std::max(first - (vis - 1), 1);
    hl = 1;
    return true;
  });
}

void hlPgDn(Toolkit& tk, Window& w) {
  move(tk, w, [](int& cur, int& hl, int rows, int vis) {
    if (rows == 0 || cur == rows) return false;
    int first = cur - hl + 1;
    int lastShown = first + vis - 1;
    if (lastShown >= rows) {
      hl = rows - first + 1;
      cur = rows;
    } else if (rows == lastShown + 1) {
      cur = rows;
      hl = std::max(vis - 1, 1);
    } else {
      cur = lastShown;
      hl = 1;
    }
    return true;
  });
}

// The ids are case-sensitive: "u" moves one row and "U" a page. hlMoveKey handles the moves, while
// the run loop handles "?", "f", "S" and "x".
std::vector<Toolkit::Button> listButtons() {
  return {{"?", "Help"}, {"f", "Fx"}, {"A", "|<"}, {"U", "<<"},    {"u", "<"},
          {"d", ">"},    {"D", ">>"}, {"Z", ">|"}, {"S", "Enter"}, {"x", "Esc"}};
}

bool hlMoveKey(Toolkit& tk, Window& w, int k) {
  bool click = k == key::LeftDown || k == key::LeftDouble;
  auto button = [&](const char* id) { return click && tk.mZone(&w, id); };
  if (k == key::Up || k == key::WheelForward || button("u"))
    hlUp(tk, w);
  else if (k == key::Down || k == key::WheelBack || button("d"))
    hlDown(tk, w);
  else if (k == key::PgUp || button("U"))
    hlPgUp(tk, w);
  else if (k == key::PgDn || button("D"))
    hlPgDn(tk, w);
  else if (k == key::Home || button("A"))
    hlHome(tk, w);
  else if (k == key::End || button("Z"))
    hlEnd(tk, w);
  else
    return false;
  // True means the key was a move, even if the move was refused with a beep.
  return true;
}

// The target is a line of the window, not a row number of the list. Highlight 3 and target 6 take
// three hlDown calls. Testing current against the row count stops at the last row when a blank
// line is clicked, and guard limits the steps to one window height.
void hlToRow(Toolkit& tk, Window& w, int target) {
  auto st = kindState<ListState>(&w);
  if (!st) return;
  for (int guard = st->visible; get(w, 1) < target && get(w, 0) < get(w, 2) && guard-- > 0;)
    hlDown(tk, w);
  for (int guard = st->visible; get(w, 1) > target && get(w, 0) > 1 && guard-- > 0;) hlUp(tk, w);
}

void hlTowardMouse(Toolkit& tk, Window& w) {
  auto st = kindState<ListState>(&w);
  if (!st) return;
  // The highlight line is turned into a screen row: data from row 10 and highlight 3 give 12. The
  // tests on current below keep a drag past either end from beeping.
  int hlRow = st->dataTop + get(w, 1) - 1, mr = tk.term().mouseRow();
  if (mr < hlRow && get(w, 0) > 1)
    hlUp(tk, w);
  else if (mr > hlRow && get(w, 0) < get(w, 2))
    hlDown(tk, w);
}

void lWinHelp(Toolkit& tk, Window& w) {
  std::vector<std::string> nav{"Up, Down   - linie  sus, jos", "Home, End  - prima, ultima linie",
                               "PgUp, PgDn - pagina sus, jos"};
  if (w.has('d')) nav.push_back(kHelpd);
  // Serves only as a template argument that picks the page number for this help, so it needs no
  // definition.
  struct ListHelp;
  int& page = lastHelpPage<ListHelp>(tk);
  std::vector<WindowRef> pages{
      tk.hlpExitKeys(w),
      tk.newMessage("", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                    std::string("Taste de navigare"), Value::chr(col::HELP), nav),
      tk.hlpFuncKeys(w)};
  tk.pMessages(pages, page);
}

}  // namespace qv::ui
