// Text viewer windows: drawing, movement, freezing, search, change
// detection, and H_VIEWFILE.
//
// Layer: ui. See textview.h. State: `lines` holds the visible rows, each
// with its file offset; rows above `frozenRows` stay in place while the
// rest scrolls; `firstLine` is the line number of the first scrolling row.
#include "ui/viewer/textview.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/os/textfile.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/ui_runtime.h"
#include "ui/toolkit/window_states.h"
#include "ui/viewer/linereader.h"

namespace qv::ui {
namespace {

constexpr char kNoFileName[] = "Eroare obiect TextView: nu s-a transmis un nume de fisier !";
constexpr char kChanged[] = "Modificari de alt utilizator !";
constexpr char kNotFound[] = "Text negasit";
constexpr char kFileError[] = "Eroare fisier: ";
constexpr char kNothingToList[] = "Eroare text de afisat !";
// The counters "Pag:" "Lin:" "Col:" on the right of the title row, and the
// blank before them.
constexpr int kCounterWidth = 30;
constexpr char kBottomF10[] = "Shift F1-ajutor, F10-meniu, Enter-terminare, ESC-abandon";
constexpr char kBottom[] = "Shift F1-ajutor, Enter-terminare, ESC-abandon";

// The hooks the upper layers fill, an extension of the runtime.
struct ViewHooks {
  // Run by the Alt+V key of viewFile() with the file and the title. While it is empty that key is
  // not offered.
  ViewFileHook external;
  // Run by Alt+L of viewFile(), which also passes the line width, with a negative one raised to 0.
  ViewPrintHook print;
};
// The result refers either to the runtime's hooks or to the shared empty set, so callers test the
// members and need no null check.
const ViewHooks& viewHooks(const Toolkit& tk) {
  static const ViewHooks none;  // immutable: a toolkit of no runtime has none
  ViewHooks* h = runtimeOf(tk) ? runtimeOf(tk)->findExt<ViewHooks>() : nullptr;
  return h ? *h : none;
}

// One visible row. `off` is where its text starts in the file; the end is not kept, so finding the
// following row means reading this one again.
struct VLine {
  std::uint64_t off = 0;
  std::string text;
};

// Everything one viewer window knows. The window's callbacks and its kind state share a single
// instance, so movement only changes the fields here and draw() shows them on the next pass.
struct ViewState {
  ViewSettings s;
  // `source` is the text handed in, with its "file:" prefix; `file` is the device path made from
  // the rest when the window is drawn.
  std::string source, file;
  Env* env = nullptr;
  LineReader reader;
  // Taken when the file was loaded; reloadIfRewritten() compares it with the current stamp on each
  // key.
  FileStamp stamp;
  // False until a load succeeds and again once the file has gone; the check for changes is skipped
  // meanwhile.
  bool ok = false;
  // At most `rows` entries, the frozen ones first. Fewer means the end of the file is on the
  // screen.
  std::vector<VLine> lines;
  long firstLine = 1;
  // `width` is the line length given to the reader and also the limit for scrolling right; `top`
  // and `left` are the screen position of the text area.
  int rows = 0, cols = 0, width = 1024, top = 0, left = 0;
  // Cursor row and column count from 0 inside the text area, frozen part included. `colOff` is how
  // many columns are scrolled away to the right of the frozen ones.
  int curRow = 0, curCol = 0, colOff = 0;
  int frozenRows = 0, frozenCols = 0;
  std::uint64_t frozenTopOff = 0;  // the first scrolling line when frozen
  long frozenTopLine = 1;
  // Line number of the marked search hit, 0 for none. The hit covers text columns foundFrom up to
  // but not including foundTo.
  long foundLine = 0;
  int foundFrom = 0, foundTo = 0;
  explicit ViewState(Env& e) : env(&e), reader(e) {}
  int scrollRows() const { return rows - frozenRows; }
  // The lowest offset the scrolling rows may go back to: with frozen rows the line below them at
  // the time of freezing, otherwise the start of the file.
  std::uint64_t topOff() const { return frozenRows > 0 ? frozenTopOff : 0; }
};

// The text searched last in a toolkit's run (its store).
struct LastSearch {
  std::string text;
};
// Returns a reference into the toolkit's store, so askSearch() both reads the remembered text and
// replaces it through this call.
std::string& lastSearch(Toolkit& tk) {
  return tk.ext<LastSearch>().text;
}

// Reads the scrolling rows from `off` on.
void fillFrom(ViewState& v, std::uint64_t off, long lineNo) {
  // Drops the scrolling rows and keeps the frozen ones, which are not read again.
  v.lines.resize(static_cast<std::size_t>(v.frozenRows));
  // Taken on trust: nothing here counts lines, so the caller must pass the number that belongs to
  // `off`.
  v.firstLine = lineNo;
  std::string t;
  std::uint64_t next = 0;
  // lineAt() yields the text and the start of the next line. At the end of the file it fails and
  // the page stays short.
  while (static_cast<int>(v.lines.size()) < v.rows && v.reader.lineAt(off, t, next)) {
    v.lines.push_back({off, t});
    off = next;
  }
}

bool scrollDown(ViewState& v) {  // shows the next line at the bottom
  // A page that is not full already shows the last line.
  if (static_cast<int>(v.lines.size()) < v.rows || v.lines.empty()) return false;
  std::string t;
  std::uint64_t next = 0, after = 0;
  // The first read is only for the offset after the bottom row, the second for the line to be
  // shown. Both come before any change to `lines`, so at the end of the file the view stays as it
  // was.
  if (!v.reader.lineAt(v.lines.back().off, t, next)) return false;
  if (!v.reader.lineAt(next, t, after)) return false;
  // Removes the first scrolling row, not a frozen one, which keeps the number of rows the same
  // after the push.
  v.lines.erase(v.lines.begin() + v.frozenRows);
  v.lines.push_back({next, t});
  ++v.firstLine;
  return true;
}

bool scrollUp(ViewState& v) {  // shows the previous line at the top
  if (static_cast<int>(v.lines.size()) <= v.frozenRows) return false;
  std::uint64_t first = v.lines[static_cast<std::size_t>(v.frozenRows)].off, prev = 0;
  if (first <= v.topOff() && v.frozenRows > 0) return false;  // the frozen start is the top
  if (!v.reader.prevStart(first, prev)) return false;
  std::string t;
  std::uint64_t next = 0;
  v.reader.lineAt(prev, t, next);
  // The new line goes in just below the frozen rows. A full page then loses its bottom row, while
  // a short one grows by one.
  v.lines.insert(v.lines.begin() + v.frozenRows, {prev, t});
  if (static_cast<int>(v.lines.size()) > v.rows) v.lines.pop_back();
  --v.firstLine;
  return true;
}

void load(Toolkit& tk, ViewState& v) {
  // Has to be reset before fillFrom(), which would otherwise keep that many entries of the emptied
  // `lines` as frozen rows.
  v.frozenRows = v.frozenCols = 0;
  v.foundLine = 0;
  v.reader.close();
  // Stamped before opening: a rewrite that falls between the two steps then shows up as a change
  // at the next key and is not missed.
  v.stamp = fileStamp(v.file);
  v.ok = v.reader.open(v.file, v.width, v.s.wrap).ok();
  v.lines.clear();
  if (!v.ok) {
    tk.mesErr(std::string(kFileError) + v.file, 0);
    return;
  }
  // The first page at the initial line number, read 50 lines at a time.
  std::uint64_t off = 0, next = 0;
  std::string t;
  long line = 1;
  // A line's offset is known only by reading up to it. With firstLine 3 two lines are read and
  // `off` stops at the third; 1 or less starts at offset 0.
  while (line < v.s.firstLine && v.reader.lineAt(off, t, next)) {
    off = next;
    ++line;
  }
  fillFrom(v, off, line);
}

void draw(Toolkit& tk, Window& w, ViewState& v) {
  auto& t = tk.term();
  t.beginUpdate();
  for (int r = 0; r < v.rows; ++r) {
    std::string shown;
    bool have = r < static_cast<int>(v.lines.size());
    if (have) {
      const std::string& s = v.lines[static_cast<std::size_t>(r)].text;
      // A row is put together from the frozen columns and the text after the scrolled-away part.
      // With frozenCols 4 and colOff 10, screen columns 0 to 3 show text columns 0 to 3 and screen
      // column 4 shows text column 14.
      shown = s.substr(0, std::min<std::size_t>(s.size(), static_cast<std::size_t>(v.frozenCols)));
      // Pads a line shorter than the frozen columns, so that what follows starts at the right
      // screen column.
      shown.resize(static_cast<std::size_t>(v.frozenCols), ' ');
      std::size_t from = static_cast<std::size_t>(v.frozenCols + v.colOff);
      if (from < s.size()) shown += s.substr(from);
    }
    // Cuts or pads to the full width; blank rows past the end of the file are written too and wipe
    // what stood there.
    shown.resize(static_cast<std::size_t>(v.cols), ' ');
    bool frozenRow = r < v.frozenRows;
    t.sayAttr(v.top + r, v.left, shown, tk.attrOf(frozenRow ? kLocked : kNormal));
    if (!frozenRow && v.frozenCols > 0)
      t.sayAttr(v.top + r, v.left, shown.substr(0, static_cast<std::size_t>(v.frozenCols)),
                tk.attrOf(kLocked));
    long lineNo = v.firstLine + (r - v.frozenRows);
    if (have && !frozenRow && v.foundLine == lineNo) {
      // Turns text columns into screen columns and clips them, so the mark does not run over the
      // frozen columns or the right edge. A hit at 12 to 17 with colOff 10 gives 2 to 7, and with
      // 4 frozen columns 4 to 7.
      int a = v.foundFrom - v.colOff, b = v.foundTo - v.colOff;
      a = std::max(a, v.frozenCols);
      b = std::min(b, v.cols);
      if (a < b)
        t.sayAttr(v.top + r, v.left + a,
                  shown.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)),
                  tk.attrOf(kSelected));
    }
  }
  // Status line on the title row: Pag, Lin (within its page), Col.
  if (w.title) {
    long line = v.firstLine + (v.curRow - v.frozenRows);
    // Keeps the division and the remainder below from going negative.
    if (line < 1) line = 1;
    int pl = v.s.pageLength > 0 ? v.s.pageLength : 66;
    char c[32], l[32], p[32];
    std::snprintf(c, sizeof c, "Col:%4d", v.colOff + v.curCol + 1);
    std::snprintf(l, sizeof l, "Lin:%5ld", (line - 1) % pl + 1);
    std::snprintf(p, sizeof p, "Pag:%5ld", (line - 1) / pl + 1);
    int row = w.framed() ? w.top + 1 : w.top;
    int right = w.framed() ? w.right - 1 : w.right;
    term::Attr a = tk.attrOf(kTitle);
    // "Col:" takes 8 cells and the other two 9 each, so these offsets leave one blank between
    // neighbours. They lie inside the kCounterWidth cells that newTextWindow() keeps free of title
    // text; change both together.
    t.sayAttr(row, right - 8, c, a);
    t.sayAttr(row, right - 18, l, a);
    t.sayAttr(row, right - 28, p, a);
  }
  t.setPos(v.top + v.curRow, v.left + v.curCol);
  t.endUpdate();
}

// The search text: a small window "Cautare text" with a 20-character field.
bool askSearch(Toolkit& tk, const Window& owner, std::string& text) {
  // The box covers 7 rows and 30 columns, centred on the owner window; the upper limits keep its
  // last row and column on the screen.
  int top = std::clamp((owner.top + owner.bottom) / 2 - 3, 0, tk.maxRow() - 6);
  int left = std::clamp((owner.left + owner.right) / 2 - 15, 0, tk.maxCol() - 29);
  auto w =
      tk.newWindow("", top, left, top + 6, left + 29, std::string("Cautare text"), Value::chr("*"));
  std::string field = lastSearch(tk);
  // True until the first accepted key. A character typed then replaces the remembered text, while
  // Backspace edits it.
  bool fresh = true;
  // Captures the locals by reference, which holds because the window runs inside popupWindow()
  // below, before this function returns.
  w->run = [&](Toolkit& t, Window& win) -> Value {
    t.mesHlp("");  // no "Asteptati !" left from reading while the text is typed
    for (;;) {
      std::string shown = field;
      shown.resize(20, ' ');
      t.term().sayAttr(win.clientRow + 1, win.clientCol + 1, "Text:", t.attrOf(kNormal));
      t.term().sayAttr(win.clientRow + 1, win.clientCol + 7, shown, t.attrOf(kSelected));
      t.term().setPos(win.clientRow + 1, win.clientCol + 7 + static_cast<int>(field.size()));
      int k = t.inkey(0);
      if (k == key::Esc) return Value::logical(false);
      if (k == key::Enter) return Value::logical(true);
      if (k == key::Backspace) {
        if (!field.empty()) field.pop_back();
      } else if (k >= 32 && k <= 255) {
        if (fresh) field.clear();  // typing replaces the remembered text
        // Characters past the twentieth are dropped without a beep; the field on the screen is 20
        // cells wide.
        if (field.size() < 20) field += upperAscii(static_cast<char>(k));
      } else {
        t.beepKey();
        // A rejected key leaves `fresh` alone, so the next character still replaces the old text.
        continue;
      }
      fresh = false;
    }
  };
  // Esc returns here, before the store is touched, so the text searched before stays remembered.
  if (!tk.popupWindow(w).logical()) return false;
  // Trailing blanks are cut from the needle but stay in the remembered field. A field of blanks
  // only gives an empty needle and the result false, which search() treats like Esc.
  auto e = field.find_last_not_of(' ');
  text = e == std::string::npos ? "" : field.substr(0, e + 1);
  lastSearch(tk) = field;
  return !text.empty();
}

std::size_t findNoCase(const std::string& hay, const std::string& needle, std::size_t from) {
  if (needle.empty() || hay.size() < needle.size()) return std::string::npos;
  // Adding on the left avoids the unsigned wrap that hay.size() - needle.size() could give, and a
  // `from` past the end simply finds nothing. "AB" in "xxab" from 0 gives 2, from 3 npos.
  for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
    std::size_t j = 0;
    while (j < needle.size() && upperAscii(hay[i + j]) == upperAscii(needle[j])) ++j;
    if (j == needle.size()) return i;
  }
  return std::string::npos;
}

void search(Toolkit& tk, Window& w, ViewState& v) {
  std::string needle;
  if (!askSearch(tk, w, needle)) return;
  // A cursor in the frozen rows starts the search at the first scrolling row.
  int row = std::max(v.curRow, v.frozenRows);
  if (row >= static_cast<int>(v.lines.size())) return;
  std::uint64_t off = v.lines[static_cast<std::size_t>(row)].off, next = 0;
  long lineNo = v.firstLine + (row - v.frozenRows);
  std::string text = v.lines[static_cast<std::size_t>(row)].text;
  // One past the cursor, which a hit leaves on its first character, so repeating the search moves
  // on to the next hit.
  std::size_t from = static_cast<std::size_t>(v.colOff + v.curCol + 1);
  for (;;) {
    std::size_t at = findNoCase(text, needle, from);
    if (at != std::string::npos) {
      // Reposition: the found line keeps the cursor row when possible.
      fillFrom(v, off, lineNo);
      for (int i = v.frozenRows; i < row && scrollUp(v); ++i) {
      }
      int c = static_cast<int>(at);
      // Scrolls sideways only when part of the hit is out of sight, and then puts its start in the
      // first scrolling column. A hit of 5 at column 100 in an 80-column view without frozen
      // columns gives colOff 100 and curCol 0.
      if (c < v.colOff + v.frozenCols || c + static_cast<int>(needle.size()) > v.colOff + v.cols)
        v.colOff = std::max(0, c - v.frozenCols);
      v.curRow = v.frozenRows + static_cast<int>(lineNo - v.firstLine);
      v.curCol = c - v.colOff;
      // draw() marks this range once; runView() clears the mark at the next key.
      v.foundLine = lineNo;
      v.foundFrom = c;
      v.foundTo = c + static_cast<int>(needle.size());
      return;
    }
    std::string skip;
    std::uint64_t after = 0;
    // The first read finds where the next line starts, the second fetches its text. `v` is not
    // touched until a hit, so a failed search leaves the view in place.
    if (!v.reader.lineAt(off, skip, next) || !v.reader.lineAt(next, text, after)) break;
    off = next;
    ++lineNo;
    from = 0;
  }
  // The search runs from the cursor to the end of the file and does not go on from the start.
  tk.mesWar(kNotFound, 0);
}

void toEnd(Toolkit& tk, ViewState& v) {
  tk.mesHlp(text::kWait);
  // Count the lines from the first scrolling line to the end; keep nothing.
  std::uint64_t off = v.lines.size() > static_cast<std::size_t>(v.frozenRows)
                          ? v.lines[static_cast<std::size_t>(v.frozenRows)].off
                          : 0;
  long line = v.firstLine;
  std::string t;
  std::uint64_t next = 0;
  std::uint64_t last = off;
  // Each pass remembers the start of the line just read, since `off` itself ends up behind the
  // last line.
  while (v.reader.lineAt(off, t, next)) {
    last = off;
    off = next;
    ++line;
  }
  long lastLine = line - 1;
  std::uint64_t start = last;
  long startLine = lastLine;
  for (int i = 1; i < v.scrollRows(); ++i) {
    std::uint64_t p = 0;
    if (startLine <= 1 || !v.reader.prevStart(start, p)) break;
    // Lines above the frozen start do not belong to the scrolling part, so the page may stay
    // short.
    if (v.frozenRows > 0 && p < v.topOff()) break;
    start = p;
    --startLine;
  }
  fillFrom(v, start, startLine);
  v.curRow = static_cast<int>(v.lines.size()) - 1;
}

// The "Op" button: a pull-down of the viewer's operations.
void operations(Toolkit& tk, Window& w) {
  std::vector<PCmd> items{newPCmd("Cautare text", {}, 0),
                          newPCmd("Blocare/deblocare linie si coloana curenta", {}, 0)};
  // Runs parallel to `items`: the position of the chosen item picks the key, so an entry added to
  // one list needs its partner in the other.
  std::vector<int> codes{key::ctrl('Q'), key::CtrlHome};
  Key alt;
  if (tk.isFuncKey(&w, key::alt('V'), &alt)) {
    std::string help = alt.help;
    // The menu label is the help text after its dash: "Alt V      - Vizualizare" becomes
    // "Vizualizare".
    auto dash = help.find("- ");
    items.push_back(newPCmd(dash == std::string::npos ? help : help.substr(dash + 2), {}, 0));
    codes.push_back(key::alt('V'));
  }
  auto pd = newPullDown(tk, "", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        std::string("Operatii"), Value::chr("POPUP"), items);
  tk.setExitKey(pd.get(), Key{key::Enter, "Enter      - Executare operatie",
                              [](Toolkit&, const KeyCall&) { return Value::logical(true); }});
  // The choice is put into the keyboard input as the key it stands for, so runView() handles it
  // like a typed one. pullDownItem() counts from 1.
  if (pullDownWindow(tk, pd).logical())
    tk.term().stuff(codes[static_cast<std::size_t>(pullDownItem(*pd) - 1)]);
}

// The rectangle of zone `id`, when the window has it.
const MouseZone* zoneById(const Window& w, std::string_view id) {
  if (!w.zones) return nullptr;
  for (const auto& z : *w.zones)
    if (z.id == id) return &z;
  return nullptr;
}

// While the left button is held outside the text: the key the position stands
// for (above, below, left or right: one step per event), 0 inside or without text.
int dragKey(Toolkit& tk, const Window& w) {
  const MouseZone* t = zoneById(w, "T");
  int r = tk.term().mouseRow(), c = tk.term().mouseCol();
  // The first match wins, so a pointer off a corner moves between lines and not along them.
  return !t              ? 0
         : r < t->top    ? key::Up
         : r > t->bottom ? key::Down
         : c < t->left   ? key::Left
         : c > t->right  ? key::Right
                         : 0;
}

// Another workstation may have rewritten the file: a file gone empties the
// view, a file changed is read again from its start. True when read again.
bool reloadIfRewritten(Toolkit& tk, ViewState& v) {
  FileStamp now = fileStamp(v.file);
  // Once a file was found gone, `ok` is false and later calls stop here.
  if (!v.ok || now == v.stamp) return false;
  if (!now.exists) {
    v.lines.clear();
    v.ok = false;
    // False lets the current key go on to runView(), where the now empty view still honours the
    // close button and the exit keys.
    return false;
  }
  tk.mesWar(kChanged, 0);
  v.s.firstLine = 1;
  load(tk, v);
  v.curRow = v.curCol = v.colOff = 0;
  return true;
}

// What a click on the window did.
enum class Click {
  Close,    // the close button
  Handled,  // a frame button or the cursor placed in the text
  Key,      // `k` (perhaps the key of a bottom-row button) goes on to the keys
};

// A click on the frame's buttons or in the text; a bottom-row button turns `k`
// into the key it stands for, a left press in the text starts a drag.
Click click(Toolkit& tk, Window& w, ViewState& v, int& k, bool& dragging) {
  bool leftClick = k == key::LeftDown || k == key::LeftDouble;
  // "X" is the zone on the top frame row, "x" the Esc button of the bottom row.
  if (leftClick && (tk.mZone(&w, "X") || tk.mZone(&w, "x"))) return Click::Close;
  if (leftClick && tk.mZone(&w, "f")) {
    tk.fx(&w);
    return Click::Handled;
  }
  if (leftClick && tk.mZone(&w, "?")) {
    tk.showKeyHelp(w);
    return Click::Handled;
  }
  if ((leftClick || k == key::RightDown) && tk.mZone(&w, "m")) {
    operations(tk, w);
    return Click::Handled;
  }
  if (!leftClick) return Click::Key;
  // The bottom-row buttons stand for keys.
  static const std::pair<const char*, int> kButtons[] = {
      {"A", key::CtrlPgUp}, {"U", key::PgUp}, {"u", key::Up},   {"d", key::Down},  {"D", key::PgDn},
      {"Z", key::CtrlPgDn}, {"H", key::Home}, {"L", key::Left}, {"R", key::Right}, {"E", key::End}};
  // The ids are those newTextWindow() gives its buttons, so the two lists have to agree. `k`
  // changes only here; the caller then treats it as a pressed key.
  for (const auto& [id, code] : kButtons)
    if (tk.mZone(&w, id)) k = code;
  Toolkit::ZoneHit hit;
  if (k == key::LeftDown && tk.mZone(&w, "T", &hit)) {  // a click in the text places the cursor
    // Set even when the press lies beyond the text, so pulling from there out of the area scrolls
    // as well.
    dragging = true;
    int r = tk.term().mouseRow() - v.top, c = tk.term().mouseCol() - v.left;
    // Accepts only a cell that holds a character. A 10-character line with colOff 4 allows columns
    // 0 to 5; a line scrolled out wholly gives a limit of 0 or less and is refused.
    if (r < static_cast<int>(v.lines.size()) &&
        c < static_cast<int>(v.lines[static_cast<std::size_t>(r)].text.size()) - v.colOff) {
      v.curRow = r;
      v.curCol = c;
    } else {
      tk.beepKey();
    }
    return Click::Handled;
  }
  return Click::Key;
}

// The keys that move between lines: whether the view moved, or nullopt when
// `k` is not one of them.
std::optional<bool> moveLines(Toolkit& tk, ViewState& v, int k) {
  int n = static_cast<int>(v.lines.size());
  bool moved = true;
  switch (k) {
    case key::Up:
    case key::WheelForward:
      // Up and Down scroll the text under a resting cursor and move the cursor only when scrolling
      // is impossible. Ctrl+Up and Ctrl+Down do it the other way round.
      if (!scrollUp(v)) {
        // At the top the cursor may walk on into the frozen rows; with Ctrl+Up it stops below
        // them.
        if (v.curRow > 0)
          --v.curRow;
        else
          moved = false;
      }
      break;
    case key::Down:
    case key::WheelBack:
      if (!scrollDown(v)) {
        if (v.curRow < n - 1)
          ++v.curRow;
        else
          moved = false;
      }
      break;
    case key::CtrlUp:
      if (v.curRow > v.frozenRows)
        --v.curRow;
      else
        moved = scrollUp(v);
      break;
    case key::CtrlDown:
    case key::Enter:
      // Enter gets this far only in a window without an exit key on it, since runView() looks at
      // the exit keys first.
      if (v.curRow < n - 1)
        ++v.curRow;
      else
        moved = scrollDown(v);
      break;
    case key::PgUp: {
      // One line less than the scrolling height, so a row of the old page stays visible: 20 rows
      // scroll by 19. When no line can be scrolled, the cursor jumps to the edge row instead.
      int done = 0;
      while (done < v.scrollRows() - 1 && scrollUp(v)) ++done;
      if (done == 0) {
        if (v.curRow > v.frozenRows)
          v.curRow = v.frozenRows;
        else
          moved = false;
      }
      break;
    }
    case key::PgDn: {
      int done = 0;
      while (done < v.scrollRows() - 1 && scrollDown(v)) ++done;
      if (done == 0) {
        if (v.curRow < n - 1)
          v.curRow = n - 1;
        else
          moved = false;
      }
      break;
    }
    case key::CtrlPgUp:
      if (v.firstLine == 1 && v.curRow == v.frozenRows) {
        moved = false;
      } else {
        // Offset and line number go together: both were recorded when the rows were frozen, or are
        // the start of the file and 1.
        fillFrom(v, v.topOff(), v.frozenRows > 0 ? v.frozenTopLine : 1);
        v.curRow = v.frozenRows;
      }
      break;
    case key::CtrlPgDn: {
      // toEnd() reports nothing, so whether it moved is found by comparing the position before and
      // after.
      long before = v.firstLine;
      int row = v.curRow;
      toEnd(tk, v);
      moved = before != v.firstLine || row != v.curRow;
      break;
    }
    default:
      // Tells viewKey() to try the next group of keys; false would mean a movement key that could
      // go no further, which beeps.
      return std::nullopt;
  }
  return moved;
}

// The keys that move along a line: whether the view moved, or nullopt when
// `k` is not one of them.
std::optional<bool> moveColumns(ViewState& v, int k) {
  int n = static_cast<int>(v.lines.size());
  bool moved = true;
  switch (k) {
    case key::Home:
      moved = v.colOff != 0 || v.curCol != 0;
      v.colOff = 0;
      v.curCol = 0;
      break;
    case key::End: {
      // Needs at least one row in `lines`; runView() turns keys away before this point when the
      // view is empty.
      const std::string& curText =
          v.lines[static_cast<std::size_t>(std::min(v.curRow, n - 1))].text;
      int len = static_cast<int>(curText.size());
      // The last character's column, or 0 on an empty line.
      int target = std::max(len - 1, 0);
      // For a line that reaches past the right edge: 100 characters in 80 columns from colOff 0
      // give colOff 20 and the cursor in column 79.
      if (target - v.colOff >= v.cols) v.colOff = target - v.cols + 1;
      v.curCol = target - v.colOff;
      break;
    }
    case key::Left:
      if (v.colOff > 0)
        --v.colOff;
      else if (v.curCol > 0)
        --v.curCol;
      else
        moved = false;
      break;
    case key::Right:
      // Scrolling stops when the right edge reaches the line width: at width 1024 with 80 columns
      // colOff goes up to 944.
      if (v.colOff + v.cols < v.width)
        ++v.colOff;
      else if (v.curCol < v.cols - 1)
        ++v.curCol;
      else
        moved = false;
      break;
    case key::CtrlLeft:
      // The cursor stops at the first scrolling column and the text scrolls from then on.
      if (v.curCol > v.frozenCols)
        --v.curCol;
      else if (v.colOff > 0)
        --v.colOff;
      else
        moved = false;
      break;
    case key::CtrlRight:
      if (v.curCol < v.cols - 1)
        ++v.curCol;
      else if (v.colOff + v.cols < v.width)
        ++v.colOff;
      else
        moved = false;
      break;
    default:
      return std::nullopt;
  }
  return moved;
}

// Ctrl+Home: the rows above and the columns left of the cursor stay in place,
// or, when some already do, all scroll again. Whether anything changed.
bool toggleFrozen(ViewState& v) {
  int n = static_cast<int>(v.lines.size());
  if (v.s.wrap) return false;
  if (v.frozenRows || v.frozenCols) {
    v.frozenRows = v.frozenCols = 0;
    return true;
  }
  if (v.curRow == 0 && v.curCol == 0) return false;
  // At least two rows and two columns must be left to scroll.
  if (v.rows - v.curRow < 2 || v.cols - v.curCol < 2) return false;
  v.firstLine += v.curRow;
  v.frozenRows = v.curRow;
  v.frozenCols = v.curCol;
  v.frozenTopOff = v.lines[static_cast<std::size_t>(std::min(v.curRow, n - 1))].off;
  v.frozenTopLine = v.firstLine;
  return true;
}

// A key over a non-empty view: whether it did anything.
bool viewKey(Toolkit& tk, Window& w, ViewState& v, int k) {
  if (auto moved = moveLines(tk, v, k)) return *moved;
  if (auto moved = moveColumns(v, k)) return *moved;
  switch (k) {
    case key::CtrlHome:
      return toggleFrozen(v);
    case key::ctrl('L'):
      v.s.firstLine = 1;
      load(tk, v);
      v.curRow = v.curCol = v.colOff = 0;
      return true;
    case key::ctrl('Q'):
      search(tk, w, v);
      // Counts as done even without a hit, because search() has shown its own warning and a beep
      // would come on top.
      return true;
    case key::MouseMove:
      if (w.zones) tk.pMessMZone(*w.zones, &w);
      // Mouse movement must not reach the beep for unknown keys.
      return true;
    default:
      return false;
  }
}

Value runView(Toolkit& tk, Window& w, ViewState& v) {
  if (!w.has('K')) tk.setVar("H_DOCOPEL", Value::chr("wtext"));
  bool dragging = false;  // the left button went down in the text
  for (;;) {
    draw(tk, w, v);
    if (dragging && !tk.mLeftDown()) dragging = false;
    // During a drag the read gives up after 0.05 with 0, so a button held still outside the text
    // keeps scrolling without new events.
    int k = tk.inkey(dragging ? 0.05 : 0);
    if (dragging && !tk.mLeftDown()) {  // released during the read
      dragging = false;
      // The drag ended without a key, so there is nothing to handle; a real key read meanwhile
      // goes on below.
      if (k == 0) continue;
    }
    if (dragging && (k == 0 || k == key::MouseMove)) {
      k = dragKey(tk, w);
      if (k == 0) continue;
    }
    // Checked before the key is used, because the offsets in `lines` mean nothing in a rewritten
    // file. The key that uncovered the change is dropped.
    if (reloadIfRewritten(tk, v)) continue;
    v.foundLine = 0;
    switch (click(tk, w, v, k, dragging)) {
      case Click::Close:
        return Value::logical(false);
      case Click::Handled:
        continue;
      case Click::Key:
        break;
    }
    // Exit keys come before the viewer's own, so a window can give a movement key such as Enter
    // another meaning.
    Key ek;
    if (tk.isExitKey(&w, k, &ek))
      return ek.action ? ek.action(tk, KeyCall{&w, "", 0, ""}) : Value();
    // The movement code indexes `lines`, so an empty view must not get past this point.
    if (v.lines.empty()) {
      if (k != key::MouseMove) tk.beepKey();
      continue;
    }
    bool moved = viewKey(tk, w, v, k);
    // A reload may have left fewer rows than the cursor row; draw() and the next key rely on it
    // pointing at a row.
    v.curRow = std::clamp(v.curRow, 0, std::max(static_cast<int>(v.lines.size()) - 1, 0));
    if (!moved) tk.beepKey();
  }
}

}  // namespace

void setViewExternalHook(Runtime& rt, ViewFileHook hook) {
  // viewFile() tests the hook while it builds a window's keys, so a hook set later does not add
  // the key to a window already open.
  rt.ext<ViewHooks>().external = std::move(hook);
}
void setViewPrintHook(Runtime& rt, ViewPrintHook hook) {
  rt.ext<ViewHooks>().print = std::move(hook);
}

WindowRef newTextWindow(Toolkit& tk, std::string flags, std::optional<int> top,
                        std::optional<int> left, std::optional<int> bottom,
                        std::optional<int> right, std::optional<std::string> title, Value palette,
                        std::string source, ViewSettings settings) {
  if (flags.find('v') == std::string::npos) flags += 'v';
  // Shared by the three callbacks below and the window's kind state, so it lives as long as the
  // last of them.
  auto v = std::make_shared<ViewState>(tk.env());
  v->s = settings;
  v->source = source;
  int t = top.value_or(1), l = left.value_or(0), b = bottom.value_or(tk.maxRow() - 1),
      r = right.value_or(tk.maxCol());
  // The title keeps clear of the counters on the right of its row.
  if (title) {
    const int inner = std::max(r - l - 1, 0);
    if (static_cast<int>(title->size()) > inner - kCounterWidth)
      title->resize(static_cast<std::size_t>(std::max(inner - kCounterWidth, 0)));
    // Padded to the full inner width after the cut. A frame from column 0 to 79 has 78 inner
    // cells: up to 48 of title text, then blanks under the counters.
    title->resize(static_cast<std::size_t>(inner), ' ');
  }
  auto w = tk.newWindow(std::move(flags), t, l, b, r, std::move(title), std::move(palette),
                        Value::array({Value::chr(source)}));
  w->cursorShape = 1;
  // The file is loaded here and not at creation, because the line width can depend on the size of
  // the text area, known only once the window is drawn.
  w->postDraw = [v](Toolkit& tk2, Window& win) {
    v->top = win.clientRow;
    v->left = win.clientCol;
    v->rows = (win.framed() ? win.bottom - 1 : win.bottom) - win.clientRow + 1;
    v->cols = (win.framed() ? win.right - 1 : win.right) - win.clientCol + 1;
    int lw = v->s.lineWidth.value_or(-1);
    // A missing, negative or too large line width falls back to the window's width when wrapping
    // and to 1024 otherwise, so 2000 without wrapping gives 1024.
    v->width = lw < 0 || lw > 1024 ? (v->s.wrap ? v->cols : 1024) : lw;
    if (v->s.wrap) v->width = std::min(v->width, v->cols);
    // Without the prefix no file is opened and `lines` stays empty, so runView() answers movement
    // keys with a beep.
    if (v->source.rfind("file:", 0) != 0) {
      tk2.mesErr(kNoFileName, 0);
      return;
    }
    v->file = devicePath(v->source.substr(5));
    tk2.mesHlp(text::kWait);
    load(tk2, *v);
    v->curRow = std::clamp(v->s.cursorRow, 0, std::max(v->rows - 1, 0));
    v->curCol = std::clamp(v->s.cursorCol, 0, std::max(v->cols - 1, 0));
    v->colOff = v->s.colOffset > 2048 ? 1 : std::max(v->s.colOffset, 0);
    win.bottomLine = std::string(tk2.isFuncKey(&win, key::F10) ? kBottomF10 : kBottom);
    // The zone "T" is the text area: click() places the cursor in it and dragKey() measures
    // against its edges.
    win.zones = std::vector<MouseZone>{
        MouseZone{"T", v->top, v->left, v->top + v->rows - 1, v->left + v->cols - 1}};
    if (tk2.mExit(win))
      win.zones->push_back(MouseZone{"X", win.top, win.right - 3, win.top, win.right - 1});
    std::vector<Toolkit::Button> b{{"?", "Help"},        {"m", "Op"},          {"f", "Fx"},
                                   {"", "Vert:", false}, {"A", "|<"},          {"U", "<<"},
                                   {"u", "<-"},          {"d", "->"},          {"D", ">>"},
                                   {"Z", ">|"},          {"", "Oriz:", false}, {"H", "|<"}};
    // These go in after "H" and before "E", so the horizontal buttons keep their order from left
    // to right on the row.
    if (tk2.maxCol() >= 93) b.insert(b.end(), {{"L", "<-"}, {"R", "->"}});
    b.push_back({"E", ">|"});
    if (tk2.maxCol() >= 83) b.insert(b.end(), {{"", " ", false}, {"x", "Esc"}});
    tk2.bld24MZones(*win.zones, b);
    draw(tk2, win, *v);
  };
  // Closes the file explicitly, since other holders of the shared state may outlive the window's
  // use of it.
  w->onDestroy = [v](Toolkit&, Window&) { v->reader.close(); };
  w->run = [v](Toolkit& tk2, Window& win) { return runView(tk2, win, *v); };
  // Lets viewPos() find the state again from the window alone.
  setKindState(*w, v);
  return w;
}

ViewPos viewPos(const Window& w) {
  ViewPos p;
  auto v = kindState<ViewState>(&w);
  // A window that is not a text viewer gives the default position.
  if (!v) return p;
  p.firstLine = v->firstLine;
  p.cursorRow = v->curRow;
  p.cursorCol = v->curCol;
  p.colOffset = v->colOff;
  p.frozenRows = v->frozenRows;
  p.frozenCols = v->frozenCols;
  // An empty or fully frozen view has no scrolling row, and the offset keeps its default.
  if (static_cast<int>(v->lines.size()) > v->frozenRows)
    p.firstOffset = v->lines[static_cast<std::size_t>(v->frozenRows)].off;
  if (v->curRow < static_cast<int>(v->lines.size()))
    p.cursorLine = v->lines[static_cast<std::size_t>(v->curRow)].text;
  return p;
}

Value viewFile(Toolkit& tk, const std::string& file, const std::string& title, int lineWidth,
               int pageLength, std::optional<std::string> options) {
  ViewSettings s;
  s.wrap = false;
  s.pageLength = pageLength;
  s.lineWidth = lineWidth;
  auto w = newTextWindow(tk, "O", 1, 0, tk.maxRow() - 1, tk.maxCol(), title, Value::chr("FILE"),
                         "file:" + file, s);
  tk.setExitKey(w.get(), Key{key::Enter, "Enter      - Terminare",
                             [](Toolkit&, const KeyCall&) { return Value::logical(true); }});
  // No options at all allow everything; given ones allow only the letters they contain.
  auto has = [&](char c) { return !options || options->find(c) != std::string::npos; };
  // P, L or V enables the external view, while listing below needs P or L: options "V" give Alt+V
  // without Alt+L. Each key also needs its hook.
  bool ext = (has('P') || has('L') || has('V')) && static_cast<bool>(viewHooks(tk).external);
  bool print = (has('P') || has('L')) && static_cast<bool>(viewHooks(tk).print);
  if (ext)
    tk.setFuncKey(w.get(), Key{key::alt('V'), "Alt V      - Vizualizare",
                               [file, title](Toolkit& t, const KeyCall&) {
                                 // The hook is looked up when the key is pressed; file and title
                                 // are captured by value because the key outlives this call.
                                 viewHooks(t).external(t, file, title);
                                 return Value();
                               }});
  if (print)
    tk.setFuncKey(w.get(), Key{key::alt('L'), "Alt L      - Listare",
                               [file, title, lineWidth](Toolkit& t, const KeyCall&) {
                                 // A file gone since it was shown has no text to list.
                                 if (!fileStamp(file).exists)
                                   t.mesErr(kNothingToList, 0);
                                 else
                                   viewHooks(t).print(t, file, title, std::max(lineWidth, 0));
                                 return Value();
                               }});
  if (ext || print)
    tk.setFuncKey(
        w.get(),
        Key{key::F10, "F10        - Operatii", [ext, print](Toolkit& t, const KeyCall&) {
              std::vector<PCmd> items;
              // The third argument is the key the item stands for; it is read back as `shortcut`
              // after the choice.
              if (ext) items.push_back(newPCmd("Vizualizare  Alt V", {}, key::alt('V')));
              if (print) items.push_back(newPCmd("Listare      Alt L", {}, key::alt('L')));
              auto pd = newPullDown(t, "", 4, t.maxCol() - 22, std::nullopt, std::nullopt,
                                    std::string("Operatii"), Value::chr("*"), items);
              t.setExitKey(pd.get(),
                           Key{key::Enter, "Enter      - Executare operatie",
                               [](Toolkit&, const KeyCall&) { return Value::logical(true); }});
              // The chosen item's Alt key goes into the keyboard input, so the menu and the key
              // run the same function. `items` must stay in menu order, since the choice is its
              // position counted from 1.
              if (pullDownWindow(t, pd).logical())
                t.term().stuff(items[static_cast<std::size_t>(pullDownItem(*pd) - 1)].shortcut);
              return Value();
            }});
  // The value comes from the viewer's loop: true for Enter, false for the close button.
  return tk.popupWindow(w);
}

}  // namespace qv::ui
