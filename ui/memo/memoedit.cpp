// Memo windows: layout, status line, the view and edit user functions, box
// drawing and H_EDITFILE.
//
// Layer: ui. See memoedit.h.
#include "ui/memo/memoedit.h"

#include <algorithm>
#include <cstdio>

#include "platform/os/build_kind.h"
#include "platform/os/textfile.h"
#include "platform/term/keys.h"
#include "ui/memo/ascii_help.h"
#include "ui/memo/texteditor.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::ui {
namespace {

// Builds a window around a long text and runs an editor inside it. newMemo ties a shared MemoState
// to the window through two closures: postDraw paints the stored text, the status fields and the
// mouse zones, and run enters runMemo. That copies the text into a TextEditor whose callback,
// editUserFn, answers for keys, clicks and idle calls; the window's own text changes after a save
// or a confirmed delete. editFile wraps the same window around a file: read, pop up, check the
// size, replace. boxLinks and boxChar translate between characters and line links for the drawing
// mode.
constexpr char kBottomV[] = "Shift F1-ajutor, ESC-abandon";
constexpr char kBottomVF10[] = "Shift F1-ajutor, F10-meniu, ESC-abandon";
constexpr char kBottomE[] = "Shift F1-ajutor, Ctrl W-terminare cu salvare, ESC-abandon";
constexpr char kBottomEF10[] =
    "Shift F1-ajutor, F10-meniu, Ctrl W-terminare cu salvare, ESC-abandon";
constexpr char kCtrlWSave[] = "Ctrl W     - Terminare cu salvare";
constexpr char kCtrlWBack[] = "Ctrl W     - Revenire";
constexpr char kF1Chars[] = "F1         - Ajutor: caractere speciale";
constexpr char kDeleteQuery[] = "Stergeti ? [D/N] : ";
constexpr char kTooLong[] = "Text prea lung, modificare nereusita !";
constexpr char kWriteFailed[] = "Eroare scriere fisier, modificare nereusita !";
constexpr char kAltL[] = "Alt L      - Listare";
constexpr char kF10Ops[] = "F10        - Operatii";

// The printing layer's hook, an extension of the runtime.
struct MemoPrint {
  MemoPrintHook hook;
};

// Held by shared_ptr in the window's postDraw and run closures, so it lives as long as they do and
// a second run resumes with the same cursor, insert and wrap settings.
struct MemoState {
  MemoSettings s;
  // Zero-based cursor position; memoStatus shows both one higher.
  int row = 0, col = 0;
  // ' ' when off, else 'S' or 'D'. The same letters serve as link letters in kBoxes and as the
  // style given to boxChar.
  char drawing = ' ';
  Value result;
};

// The box table: links up, left, down, right.
struct BoxEntry {
  const char* links;
  unsigned char ch;
};
// No entry mixes S with D and none has just one link, so boxChar must handle a lone link itself
// and finds nothing for a mixed set.
constexpr BoxEntry kBoxes[] = {
    {"  SS", 218}, {" SSS", 194}, {" SS ", 191}, {"S SS", 195}, {"SSSS", 197}, {"SSS ", 180},
    {"S  S", 192}, {"SS S", 193}, {"SS  ", 217}, {"S S ", 179}, {" S S", 196}, {"  DD", 201},
    {" DDD", 203}, {" DD ", 187}, {"D DD", 204}, {"DDDD", 206}, {"DDD ", 185}, {"D  D", 200},
    {"DD D", 202}, {"DD  ", 188}, {"D D ", 186}, {" D D", 205},
};

// Puts a CR before an LF unless a CR or the soft break 0x8D is already there, so text that has
// been through it once passes unchanged. "b\nc\r\n" becomes "b\r\nc\r\n", and an LF at index 0
// gets its CR too.
std::string fixLineEnds(const std::string& t) {
  std::string out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\n' && (i == 0 || (t[i - 1] != '\r' && t[i - 1] != '\x8D'))) out += '\r';
    out += t[i];
  }
  return out;
}

// Works leftwards from the right edge: four cells for the drawing mark, then Col, Lin and Pag.
// With right = 59 the mark starts at 56 and the fields at 48, 40 and 32. A field that would start
// left of the client area is dropped, so a narrow window loses Pag first. View mode skips the mark
// but keeps its space.
void drawStatus(Toolkit& tk, Window& w, const MemoState& st, int row, int col) {
  if (!w.title) return;
  int r = w.framed() ? w.top + 1 : w.top;
  int right = w.framed() ? w.right - 1 : w.right;
  term::Attr a = tk.attrOf(kTitle);
  auto& t = tk.term();
  int x = right - 3;
  if (st.s.mode != 'V') {
    std::string mark = st.drawing == 'S'   ? "\xC4\xC4\xC4\xC4"
                       : st.drawing == 'D' ? "\xCD\xCD\xCD\xCD"
                                           : "    ";
    t.sayAttr(r, x, mark, a);
  }
  std::string s = memoStatus(row + 1, col, st.s.pageLength);
  // "Pag:nnn Lin:nnn Col:nnn", each field 8 columns left of the next.
  x -= 8;
  for (int f = 2; f >= 0 && x >= w.clientCol; --f, x -= 8)
    t.sayAttr(r, x, s.substr(static_cast<std::size_t>(f) * 8, 7), a);
}

Value exitValue(Toolkit& tk, Window& w, int k) {
  Key ek;
  if (tk.isExitKey(&w, k, &ek) && ek.action) return ek.action(tk, KeyCall{&w, "", 0, ""});
  return Value();
}

// The box character for the cell at (r, c), left by a move towards `dir`
// (0 up, 1 left, 2 down, 3 right).
char boxFor(const TextEditor& ed, int r, int c, int dir, char style) {
  // The side being moved to is linked at once, since the line goes on there; the other sides are
  // linked when the neighbour already points here. Moving right with a 196 on the left and a 179
  // above and below gives "SSSS", hence 197. A double neighbour is joined in the current style, so
  // the set stays pure.
  char links[4] = {' ', ' ', ' ', ' '};
  links[dir] = style;
  const int dr[4] = {-1, 0, 1, 0}, dc[4] = {0, -1, 0, 1};
  for (int side = 0; side < 4; ++side) {
    if (side == dir) continue;
    char nl[4];
    boxLinks(static_cast<unsigned char>(ed.charAt(r + dr[side], c + dc[side])), nl);
    // The neighbour's link towards us is on its opposite side.
    if (nl[(side + 2) % 4] != ' ') links[side] = style;  // pure lines only
  }
  return boxChar(links, style);
}

// Held-button scrolling: a click in the text starts it (lScroll true while
// the left button stays down); the mouse above, below, left or right of the
// text then scrolls one step at each idle call (before a key read and at
// each empty poll); mouse moves meanwhile are taken and ignored. True when
// the call was taken.
bool heldScroll(Toolkit& tk, TextEditor& ed, int mode, int k) {
  bool held = tk.getVar("lScroll").isLogical() && tk.getVar("lScroll").logical();
  // The button was let go since the last call: drop the flag and let this call be handled in the
  // usual way.
  if (held && !tk.mLeftDown()) {
    tk.setVar("lScroll", Value::logical(false));
    held = false;
  }
  if (!held || !(mode == 0 || k == key::MouseMove)) return false;
  if (mode != 0) return true;
  const EditorSettings& s = ed.settings();
  int r = tk.term().mouseRow(), c = tk.term().mouseCol();
  // Rows are tested before columns, so a mouse beyond a corner scrolls vertically. Inside the text
  // the step is 0 and nothing moves.
  int step = r < s.top      ? key::Up
             : r > s.bottom ? key::Down
             : c < s.left   ? key::Left
             : c > s.right  ? key::Right
                            : 0;
  if (step) ed.apply(step);
  return true;
}

// Answers 0 to let the editor go on with the key and 32 when the call has been dealt with here.
// The order of the tests matters: held scrolling comes before the idle return because it does its
// work in idle calls, and exit keys come before the view and drawing rules so that they work in
// every mode that reaches the editor.
int editUserFn(Toolkit& tk, Window& w, MemoState& st, TextEditor& ed, int mode, int k) {
  if (mode == 3) return 0;
  if (heldScroll(tk, ed, mode, k)) return 32;
  if (mode == 0) return 0;
  // Another exit key runs its action here, and the truth of the result picks the way out: Ctrl W
  // to save, Esc to abandon. Those two are excluded because they are the keys stuffed. After Esc
  // st.result stays as the action left it; after a save runMemo sets it anew.
  if (k != key::Esc && k != key::ctrl('W') && tk.isExitKey(&w, k)) {
    st.result = exitValue(tk, w, k);
    tk.term().stuff(st.result.logical() ? key::ctrl('W') : key::Esc);
    return 32;
  }
  if (k == key::LeftDown && tk.mZone(&w, "T")) {
    ed.moveToScreen(tk.term().mouseRow(), tk.term().mouseCol());
    tk.setVar("lScroll", Value::logical(true));
    return 32;
  }
  bool click = k == key::LeftDown || k == key::LeftDouble;
  if (click) {
    // The bottom-row buttons stand for keys.
    static const std::pair<const char*, int> kButtons[] = {
        {"A", key::CtrlPgUp}, {"U", key::PgUp},     {"u", key::Up},        {"d", key::Down},
        {"D", key::PgDn},     {"Z", key::CtrlPgDn}, {"H", key::Home},      {"L", key::Left},
        {"R", key::Right},    {"E", key::End},      {"W", key::ctrl('W')}, {"x", key::Esc},
        {"X", key::Esc}};
    for (const auto& [id, code] : kButtons)
      if (tk.mZone(&w, id)) {
        tk.term().stuff(code);
        return 32;
      }
    if (tk.mZone(&w, "f")) {
      tk.fx(&w);
      return 32;
    }
    if (tk.mZone(&w, "?")) {
      tk.showKeyHelp(w);
      return 32;
    }
  }
  if (k == key::WheelForward || k == key::WheelBack) {
    tk.term().stuff(k == key::WheelForward ? key::Up : key::Down);
    return 32;
  }
  if (st.s.mode == 'V') {
    if (mode == 2 && (k < 32 || k > 255)) return 0;  // movement
    tk.beepKey();
    return 32;
  }
  bool arrow = k == key::Up || k == key::Down || k == key::Left || k == key::Right;
  // Marks the cell being left, then answers 0 so that the arrow still moves the cursor. Four
  // Rights from column 0 therefore fill columns 0 to 3.
  if (st.drawing != ' ' && arrow) {
    int dir = k == key::Up ? 0 : k == key::Left ? 1 : k == key::Down ? 2 : 3;
    char ch = boxFor(ed, ed.row(), ed.col(), dir, st.drawing);
    ed.setCharAt(ed.row(), ed.col(), ch);
    return 0;
  }
  switch (k) {
    case key::Ins:
      // Keeps the setting in step with the editor's own switch, also when drawing mode stuffs Ins,
      // because the next run starts from st.s. Wrap is mirrored the same way below.
      st.s.insert = !st.s.insert;
      return 0;
    case key::ctrl('P'):
      st.s.wrap = !st.s.wrap;
      return 34;
    case key::F2:
    case key::F3: {
      char want = k == key::F2 ? 'S' : 'D';
      // The same key again leaves drawing and the other key changes style: F2, F3, F3 gives S, D,
      // off. Insert and wrap are switched off just on the way in from ' '; leaving does not switch
      // them back on.
      bool entering = st.drawing == ' ';
      st.drawing = st.drawing == want ? ' ' : want;
      if (entering) {  // drawing overwrites and does not wrap
        if (ed.insertMode()) tk.term().stuff(key::Ins);
        if (ed.wrap()) tk.term().stuff(key::ctrl('P'));
      }
      return 32;
    }
  }
  // The code returned is the character to put in the text: Alt B adds character 15. Alt Z adds 23,
  // which memoSavedText turns into NUL.
  if (k == key::alt('B')) return 15;
  if (k == key::alt('E')) return 27;
  if (k == key::alt('Z')) return 23;
  if (k == key::alt('I')) return 14;
  if (k == key::alt('S')) return 17;
  if (k == key::alt('F')) return 21;
  if (k == 15 || k == 14 || k == 17 || k == 21) return 33;
  if (mode == 2) {
    // Without wrap, typing may not lengthen a line past the width. With lineWidth 10, a printable
    // key in insert mode at column 9 of a 9-character line beeps and is dropped. Overwriting and
    // inserting inside the line are not stopped here.
    if (!ed.wrap() && k >= 32 && k <= 255 && ed.col() >= ed.settings().lineWidth - 1 &&
        ed.col() >= static_cast<int>(ed.line(ed.row()).size()) && ed.insertMode()) {
      tk.beepKey();
      return 32;
    }
    return 0;
  }
  if (k <= 256) return 32;
  tk.beepKey();
  return 32;
}

// Returns the window's result. Print mode ends at once with false, and delete mode asks its
// question without opening an editor. The remaining modes edit a copy, so leaving without saving
// keeps w.kindData as it was.
Value runMemo(Toolkit& tk, Window& w, MemoState& st) {
  tk.setVar("lScroll", Value::logical(false));
  if (!w.has('K')) tk.setVar("H_DOCOPEL", Value::chr("wmemo"));
  tk.term().clearKeys();
  std::string text = memoText(w);
  st.result = Value::logical(false);
  if (st.s.mode == 'P') return st.result;
  if (st.s.mode == 'D') {
    std::string answer = "D";  // the user chose to delete: D is proposed
    if (tk.mesQry(kDeleteQuery, "DN", answer) && answer == "D") {
      w.kindData = Value::array({Value::chr("")});
      st.result = Value::logical(true);
    }
    return st.result;
  }
  // Empties just the local copy; Esc in add mode still leaves the old text in the window.
  if (st.s.mode == 'A') text.clear();
  // The editor works with 23 in place of NUL; memoSavedText reverses this on saving, so any 23 in
  // the edited text is stored as NUL.
  std::replace(text.begin(), text.end(), '\0', '\x17');
  EditorSettings es;
  es.top = w.clientRow;
  es.left = w.clientCol;
  es.bottom = w.framed() ? w.bottom - 1 : w.bottom;
  es.right = w.framed() ? w.right - 1 : w.right;
  // Width 0 means the visible width: left 1 and right 59 give 59.
  es.lineWidth = st.s.lineWidth > 0 ? st.s.lineWidth : es.right - es.left + 1;
  es.tabSize = st.s.tabSize;
  es.wrap = st.s.wrap;
  es.insert = st.s.insert;
  es.readOnly = st.s.mode == 'V';
  es.row = st.row;
  es.col = st.col;
  TextEditor ed(tk, text, es);
  bool saved = ed.run([&](TextEditor& e, int mode, int k) {
    int a = editUserFn(tk, w, st, e, mode, k);
    // Drawn before the editor acts on the answer, so the fields show the position at the time of
    // the call; the next call, idle ones included, shows the new one.
    drawStatus(tk, w, st, e.row(), e.col());
    return a;
  });
  // Stored on both ways out, so the next run reopens at this place even after Esc.
  st.row = ed.row();
  st.col = ed.col();
  if (saved) {
    const std::string out = memoSavedText(ed.text(), sys::kWindowsBuild);
    // The new text must be in the window before the Ctrl W action runs, since the action receives
    // the window and may read it. The action's value becomes the result; the one newMemo installs
    // gives true for edit and add, false otherwise.
    w.kindData = Value::array({Value::chr(out)});
    Key ek;
    st.result = tk.isExitKey(&w, key::ctrl('W'), &ek) && ek.action
                    ? ek.action(tk, KeyCall{&w, "", 0, ""})
                    : Value::logical(true);
  }
  return st.result;
}

}  // namespace

std::string memoSavedText(const std::string& edited, bool windowsBuild) {
  std::string out = windowsBuild ? edited : fixLineEnds(edited);
  std::replace(out.begin(), out.end(), '\x17', '\0');
  return out;
}

std::string memoStatus(int line, int col, int pageLength) {
  if (pageLength <= 0) pageLength = 66;
  int page = (line - 1) / pageLength + 1;
  int inPage = (line - 1) % pageLength + 1;
  char buf[64];
  std::snprintf(buf, sizeof buf, "Pag:%-3d Lin:%-3d Col:%-3d", page, inPage, col + 1);
  return buf;
}

// Writes exactly four characters with no terminator; a character outside the table gives four
// blanks. 194 gives " SSS": left, down and right.
void boxLinks(unsigned char ch, char out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = ' ';
  for (const auto& b : kBoxes)
    if (b.ch == ch) {
      for (int i = 0; i < 4; ++i) out[i] = b.links[i];
      return;
    }
}

char boxChar(const char links[4], char style) {
  // The terminator lets the four links be compared with the table's strings.
  char l[5] = {links[0], links[1], links[2], links[3], 0};
  int n = 0;
  for (int i = 0; i < 4; ++i) n += l[i] != ' ';
  // The style argument, not the link's letter, chooses the line here: a lone link up in style 'S'
  // gives 179.
  if (n == 1) {  // a single link: a straight line
    bool vertical = l[0] != ' ' || l[2] != ' ';
    return static_cast<char>(vertical ? (style == 'D' ? 186 : 179) : (style == 'D' ? 205 : 196));
  }
  for (const auto& b : kBoxes)
    if (std::string_view(b.links) == l) return static_cast<char>(b.ch);
  return ' ';
}

void setMemoPrintHook(Runtime& rt, MemoPrintHook hook) {
  rt.ext<MemoPrint>().hook = std::move(hook);
}
// The fallback is static so that the returned reference stays valid. An empty hook tests false,
// which is how editFile decides to leave out the print keys.
const MemoPrintHook& memoPrintHook(const Toolkit& tk) {
  static const MemoPrintHook none;  // immutable: no runtime, no printing
  MemoPrint* p = runtimeOf(tk) ? runtimeOf(tk)->findExt<MemoPrint>() : nullptr;
  return p ? p->hook : none;
}

WindowRef newMemo(Toolkit& tk, std::string flags, std::optional<int> top, std::optional<int> left,
                  std::optional<int> bottom, std::optional<int> right,
                  std::optional<std::string> title, Value palette, std::string text,
                  MemoSettings settings) {
  if (flags.find('e') == std::string::npos) flags += 'e';
  // 0 is a legal tab size and is kept, as editFile passes it; just negative values fall back to 4.
  if (settings.tabSize < 0) settings.tabSize = 4;
  if (settings.pageLength <= 0) settings.pageLength = 66;
  auto st = std::make_shared<MemoState>();
  st->s = settings;
  int t = top.value_or(1), l = left.value_or(0), b = bottom.value_or(tk.maxRow() - 1),
      r = right.value_or(tk.maxCol());
  // Pads or cuts the title to the width between the frame sides: left 0 and right 60 give 59
  // characters. The max keeps a very narrow window from turning a negative width into a huge size.
  if (title) title->resize(static_cast<std::size_t>(std::max(r - l - 1, 0)), ' ');
  auto w = tk.newWindow(std::move(flags), t, l, b, r, std::move(title), std::move(palette),
                        Value::array({Value::chr(std::move(text))}));
  w->cursorShape = settings.mode == 'V' || settings.mode == 'D' ? 1 : settings.insert ? 2 : 1;
  tk.setExitKey(w.get(), Key{key::Esc, text::kEscAbandon,
                             [](Toolkit&, const KeyCall&) { return Value::logical(false); }});
  bool edit = settings.mode == 'A' || settings.mode == 'E';
  tk.setExitKey(w.get(), Key{key::ctrl('W'), edit ? kCtrlWSave : kCtrlWBack,
                             [edit](Toolkit&, const KeyCall&) { return Value::logical(edit); }});
  tk.setFuncKey(w.get(), Key{key::F1, kF1Chars, [](Toolkit& tk2, const KeyCall&) {
                               asciiHelp(tk2);
                               return Value();
                             }});
  w->onActivate = [](Toolkit& t2, Window&) {
    if (t2.hooks().idle) t2.hooks().idle("<");
  };
  w->onDeactivate = [](Toolkit& t2, Window&) {
    if (t2.hooks().idle) t2.hooks().idle(">");
  };
  // Paints the stored text directly, so a window that is shown but not yet run already has its
  // contents. Lines are split at LF, lose a trailing CR or soft break, and are cut or padded to
  // the client width so that old cells are overwritten.
  w->postDraw = [st](Toolkit& tk2, Window& win) {
    auto& term = tk2.term();
    int rb = win.framed() ? win.bottom - 1 : win.bottom,
        re = win.framed() ? win.right - 1 : win.right;
    std::string text = memoText(win);
    std::size_t pos = 0;
    for (int row = win.clientRow; row <= rb; ++row) {
      std::string line;
      if (pos <= text.size()) {
        std::size_t e = text.find('\n', pos);
        line = text.substr(pos, e == std::string::npos ? std::string::npos : e - pos);
        // One past the end marks the text as used up, so the remaining rows are painted blank.
        pos = e == std::string::npos ? text.size() + 1 : e + 1;
        if (!line.empty() && (line.back() == '\r' || line.back() == '\x8D')) line.pop_back();
      }
      std::replace(line.begin(), line.end(), '\0', '\x17');
      line.resize(static_cast<std::size_t>(std::max(re - win.clientCol + 1, 0)), ' ');
      term.say(row, win.clientCol, line);
    }
    drawStatus(tk2, win, *st, st->row, st->col);
    // Asked at each draw, not at creation, so an F10 that editFile adds after newMemo still shows
    // in the key line.
    bool f10 = tk2.isFuncKey(&win, key::F10);
    win.bottomLine = !st->s.bottomLine.empty()
                         ? st->s.bottomLine
                         : std::string(st->s.mode == 'V' ? (f10 ? kBottomVF10 : kBottomV)
                                                         : (f10 ? kBottomEF10 : kBottomE));
    // The zone list is built anew at each draw. "T" covers the text, and editUserFn uses it to
    // place the cursor and start held scrolling.
    win.zones = std::vector<MouseZone>{MouseZone{"T", win.clientRow, win.clientCol, rb, re}};
    if (tk2.mExit(win))
      win.zones->push_back(MouseZone{"X", win.top, win.right - 3, win.top, win.right - 1});
    std::vector<Toolkit::Button> b{{"?", "Help"},        {"f", "Fx"}, {"", "Vert:", false},
                                   {"A", "|<"},          {"U", "<<"}, {"u", "<-"},
                                   {"d", "->"},          {"D", ">>"}, {"Z", ">|"},
                                   {"", "Oriz:", false}, {"H", "|<"}};
    bool e = st->s.mode == 'E';
    // Buttons are fitted to the screen width; maxCol is one less than the columns. At 90 columns
    // (maxCol 89) view mode gets Left and Right, while edit mode, which also needs room for
    // "Salv", gets "Esc" but not those two.
    if (tk2.maxCol() >= (e ? 95 : 88)) b.insert(b.end(), {{"L", "<-"}, {"R", "->"}});
    b.push_back({"E", ">|"});
    b.push_back({"", " ", false});  // a gap before saving and leaving
    if (e) b.push_back({"W", "Salv"});
    if (!e || tk2.maxCol() >= 85) b.push_back({"x", "Esc"});
    tk2.bld24MZones(*win.zones, b);
  };
  w->run = [st](Toolkit& tk2, Window& win) { return runMemo(tk2, win, *st); };
  return w;
}

// Gives an empty string when the window holds no array or an empty one.
std::string memoText(const Window& w) {
  auto a = w.kindData.arrayRef();
  return a && !a->items.empty() ? a->items[0].str() : std::string();
}

// False covers an unreadable file, an abandoned edit, a text too long and a failed write; the
// first two show no message here.
bool editFile(Toolkit& tk, const std::string& file, const std::string& title, int lineWidth,
              int pageLength, std::optional<std::string> options) {
  Env& env = tk.env();
  std::string text;
  if (!readWholeFile(env, file, &text).ok()) return false;
  MemoSettings s;
  s.mode = 'E';
  s.tabSize = 0;
  // No wrapping, so the editor adds no soft breaks to the file's lines.
  s.wrap = false;
  s.insert = false;
  s.lineWidth = lineWidth;
  s.pageLength = pageLength;
  auto w = newMemo(tk, "O", 1, 0, tk.maxRow() - 1, tk.maxCol(), title, Value::chr("GET"), text, s);
  // No options at all allows printing; given options must contain L or P. Either way a hook must
  // be set.
  bool canPrint = (!options || options->find('L') != std::string::npos ||
                   options->find('P') != std::string::npos) &&
                  static_cast<bool>(memoPrintHook(tk));
  if (canPrint) {
    // Printing is supplied by the printing layer through memoPrintHook(tk).
    KeyAction print = [title](Toolkit& t2, const KeyCall& c) {
      if (c.window) memoPrintHook(t2)(t2, title, memoText(*c.window));
      return Value();
    };
    tk.setFuncKey(w.get(), Key{key::alt('L'), kAltL, print});
    tk.setFuncKey(
        w.get(), Key{key::F10, kF10Ops, [](Toolkit& t2, const KeyCall&) {
                       auto pd = newPullDown(t2, "", std::nullopt, std::nullopt, std::nullopt,
                                             std::nullopt, std::string("Operatii"), Value::chr("*"),
                                             {newPCmd("Listare  Alt L", {}, key::alt('L'))});
                       t2.setExitKey(pd.get(), Key{key::Enter, "Enter      - Executare operatie",
                                                   [](Toolkit&, const KeyCall&) {
                                                     return Value::logical(true);
                                                   }});
                       // The menu stuffs Alt L instead of printing itself, so both routes end in
                       // the one action set above.
                       if (pullDownWindow(t2, pd).logical()) t2.term().stuff(key::alt('L'));
                       return Value();
                     }});
  }
  Value saved = tk.popupWindow(w);
  if (!saved.logical()) return false;
  std::string out = memoText(*w);
  // Counted on the text to be written, CRs included: 60000 bytes are accepted, 60001 refused. The
  // check comes before replaceFile, so the file on disk stays untouched.
  if (out.size() > 60000) {
    tk.mesErr(kTooLong, 0);
    return false;
  }
  if (!replaceFile(env, file, out).ok()) {
    tk.mesErr(kWriteFailed, 0);
    return false;
  }
  return true;
}

}  // namespace qv::ui
