// The file chooser, the aligned names and the directory table.
//
// Layer: ui. See filemanager.h.
#include "ui/pickers/filemanager.h"

#include <algorithm>
#include <ctime>
#include <memory>

#include "core/core_state.h"
#include "core/files.h"
#include "core/locks.h"
#include "core/paths.h"
#include "core/tables.h"
#include "core/textutil.h"
#include "platform/os/build_kind.h"
#include "platform/os/sysdeps.h"
#include "platform/term/keys.h"
#include "platform/value/datefmt.h"
#include "platform/value/text.h"
#include "ui/list/listwin.h"
#include "ui/toolkit/palette.h"
#include "ui/toolkit/window_states.h"

namespace qv::ui {

// Runs the file chooser and fills the directory table. newFileMan builds a list window whose
// column functions read a shared ChooserState; drawing the window reads the directory into that
// state, and runFileMan then handles keys and clicks until a path is chosen or the run is given
// up. The current and highlighted rows live in the window's kindInOut, where the list moves change
// them and rowsOf reads them back. The entries are filled by the draw hook, so a chooser has to be
// drawn before its key loop is of use. dirDbf stands apart: it makes, fills or erases a listing
// table according to an action number.
const char* fileManHelp(bool windows) {
  return windows ? text::kFileManHelpWindows : text::kFileManHelp;
}

namespace {

constexpr char kAllFiles[] = "*";

// The verdict of h_PathValid is ignored and only the depth it reports counts. A path for which
// depth stays 0 is taken as a root and so gets no ".." row.
bool isRoot(const std::string& dir) {
  int depth = 0;
  h_PathValid(dir, &depth);
  return depth < 1;
}

FileEntry entryOf(const DirEntry& d) {
  FileEntry e;
  e.name = d.name;
  e.size = d.size;
  e.attr = d.attr;
  std::tm tm{};
  // An entry without a modification time keeps an empty date and time. tm_year counts from 1900
  // and tm_mon from 0, hence the two corrections.
  if (d.mtime && localtime_r(&d.mtime, &tm)) {
    e.date = Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    e.time = buf;
  }
  return e;
}

bool maskMatches(const std::string& mask, const std::string& name) {
  return sys::nameMatches(mask, name, true);
}

// The leading letter puts ".." before the folders and the folders before the files, whatever their
// names: "a.txt" gives "CA", eight blanks and "TXT", while a folder "zeta" gives "BZETA" and sorts
// ahead of it.
std::string sortKey(const FileEntry& e) {
  char group = !e.folder() ? 'C' : e.name == ".." ? 'A' : 'B';
  return group + upperAscii(alignExt(e.name));
}

// ---- The chooser's state (slot 14) -------------------------------------------

struct ChooserState {
  std::string given;  // the caller's mask (slot 13 position 4)
  std::string dir, mask, choice;
  std::string title;  // the caller's title, kept over every directory read
  std::vector<FileEntry> entries;
  bool marks = false;
  // Fixed when the window is built; the heading and the name cells both use it, so they stay
  // equally wide.
  int nameWidth = 0;
};

// Raised by the accepting exit keys, shared by the choosers of a toolkit's
// run (its store).
struct AcceptRequest {
  bool raised = false;
};
// An exit key's action can only hand back a Value. Through this flag it tells runFileMan to go on
// to the choosing step instead of returning that Value.
bool& acceptRequest(Toolkit& tk) {
  return tk.ext<AcceptRequest>().raised;
}

// Item 0 is the current row and item 1 the highlighted one, both counted from 1. A slot that is no
// array, or is too short, reads as 0, which runFileMan treats as nothing to choose.
int rowsOf(const Window& w, std::size_t i) {
  auto a = w.kindInOut.arrayRef();
  return a && a->items.size() > i ? static_cast<int>(a->items[i].num()) : 0;
}

// Slot 13 as callers read it: {current row, highlight row, number of
// entries, the caller's mask, the chosen path (or ""), the marks flag when
// asked}; slot 14: {visible rows, the entries, the directory, the file mask},
// each entry {name, size, date, time, attributes} and an empty mark when
// asked.
void setSlots(Window& w, const ChooserState& s, int cur, int hl) {
  std::vector<Value> in{Value::num(cur), Value::num(hl),
                        Value::num(static_cast<double>(s.entries.size())), Value::chr(s.given),
                        Value::chr(s.choice)};
  if (s.marks) in.push_back(Value::logical(true));
  w.kindInOut = Value::array(std::move(in));
  std::vector<Value> entries;
  for (const auto& e : s.entries) {
    std::vector<Value> item{Value::chr(e.name), Value::num(static_cast<double>(e.size)),
                            Value::date(e.date), Value::chr(e.time), Value::chr(e.attr)};
    if (s.marks) item.push_back(Value::chr(""));
    entries.push_back(Value::array(std::move(item)));
  }
  // The whole array is replaced below, and the visible row count is not known here, so the value
  // already in the slot is carried over.
  Value visible = w.kindState.isArray() && !w.kindState.arrayRef()->items.empty()
                      ? w.kindState.arrayRef()->items[0]
                      : Value();
  w.kindState = Value::array(
      {visible, Value::array(std::move(entries)), Value::chr(s.dir), Value::chr(s.mask)});
}

void readDir(Toolkit& tk, Window& w, ChooserState& s) {
  auto& term = tk.term();
  int last = tk.maxRow();
  // The wait message goes over the bottom line, so its content is saved here and put back once the
  // directory is read.
  std::string saved = term.save(last, 0, last, tk.maxCol());
  tk.mesHlp("Asteptati !");
  s.entries = readEntries(tk.env(), s.dir, s.mask);
  // The cursor returns to the first row because the old row number means nothing in a new
  // directory. With no entries the current row is 0, and accepting then only beeps.
  setSlots(w, s, s.entries.empty() ? 0 : 1, 1);
  int inner = w.right - w.left - 1;
  w.title = s.title.empty() ? chooserTitle(s.dir, s.mask, inner) : s.title;
  term.restore(last, 0, last, tk.maxCol(), saved);
}

void writeTitle(Toolkit& tk, Window& w, int slot) {
  int inner = w.right - w.left - 1;
  tk.term().sayAttr(w.top + 1, w.left + 1, h_PadC(w.title.value_or(""), inner), tk.attrOf(slot));
}

std::vector<MouseZone> newMZone(Toolkit& tk, std::vector<MouseZone> zones) {
  // Identifiers are compared with regard to case. The rows zone "L" is not in this set and
  // survives, which matters because runFileMan finds clicks in the rows through it.
  static const std::string ours = "?fAUudDZSx";
  zones.erase(std::remove_if(zones.begin(), zones.end(),
                             [](const MouseZone& z) {
                               return z.id.size() == 1 && ours.find(z.id[0]) != std::string::npos;
                             }),
              zones.end());
  std::vector<Toolkit::Button> buttons = listButtons();
  // "s" and "S" are different buttons: "S" acts like Enter and opens a folder, while "s" chooses
  // the folder itself. Inserting before the last button requires listButtons() to return at least
  // one.
  buttons.insert(buttons.end() - 1, Toolkit::Button{"s", "Alege"});  // before "Esc"
  tk.bld24MZones(zones, buttons);
  return zones;
}

// Answers true after storing the path in s.choice, false from the close button, or whatever an
// exit key's action returned when it did not ask for acceptance.
Value runFileMan(Toolkit& tk, Window& w, ChooserState& s) {
  if (!w.has('K')) tk.setVar("H_DOCOPEL", Value::chr("wmenubar"));
  if (!tk.mPresent()) tk.mesHlp(fileManHelp(sys::kWindowsBuild));
  bool dragging = false;  // the left button went down in the rows
  for (;;) {
    int k = tk.inkey(0);
    // Tested before the move is handled, so a mouse move that arrives after the button was
    // released no longer drags the highlight.
    if (dragging && !tk.mLeftDown()) dragging = false;
    if (dragging && k == key::MouseMove) {
      hlTowardMouse(tk, w);
      continue;
    }
    Key ek;
    bool accepting = false;
    // A double click is kept from the exit keys so that it reaches the row handling below, where
    // it opens or chooses the entry under the mouse.
    if (k != key::LeftDouble && tk.isExitKey(&w, k, &ek)) {
      Value v = ek.action ? ek.action(tk, KeyCall{&w, "", 0, ""}) : Value();
      if (!acceptRequest(tk)) return v;
      // Lowered at once because the flag belongs to the toolkit, not to this run. Left raised, the
      // next exit key, Esc included, would be taken as an acceptance.
      acceptRequest(tk) = false;
      accepting = true;
    }
    bool click = k == key::LeftDown || k == key::LeftDouble;
    auto button = [&](const char* id) { return click && tk.mZone(&w, id); };
    if (button("X") || button("x")) return Value::logical(false);
    if (button("?")) {
      lWinHelp(tk, w);
      continue;
    }
    if (button("f")) {
      tk.fx(&w);
      continue;
    }
    Toolkit::ZoneHit hit;
    bool inRows = key::isMouse(k) && tk.mZone(&w, "L", &hit);
    if (click && inRows) {
      dragging = k == key::LeftDown;
      // Turns the screen row into a list row counted from 1: with the zone's top at 5, a click on
      // screen row 7 gives row 3.
      hlToRow(tk, w, tk.term().mouseRow() - hit.top + 1);
      // A single click only moves the highlight; a double click falls through to the opening step.
      if (k != key::LeftDouble) continue;
    }
    // Enter is also registered as an accepting exit key, so both accepting and openKey are true
    // for it. openKey decides for a folder: Enter goes into it, whereas Ctrl Enter and Alt Enter
    // choose it.
    bool openKey = k == key::Enter || (k == key::LeftDouble && inRows) || button("S");
    if (accepting || openKey || button("s")) {
      int cur = rowsOf(w, 0);
      if (cur < 1 || cur > static_cast<int>(s.entries.size())) {
        tk.beepKey();
        continue;
      }
      tk.term().sleep(300);
      const FileEntry& e = s.entries[static_cast<std::size_t>(cur - 1)];
      if (e.folder() && openKey) {
        // s.dir keeps its closing separator so that a name can be appended directly: from "/a/b/",
        // "sub" leads to "/a/b/sub/" and ".." to "/a/". The path must be built before readDir,
        // which replaces the entries that e refers to.
        s.dir = e.name == ".." ? h_AddSl(h_TruePath(s.dir + "..")) : s.dir + e.name + "/";
        readDir(tk, w, s);
        writeTitle(tk, w, 8);
        hlRefrAll(tk, w);
        continue;
      }
      s.choice = s.dir + e.name;
      return Value::logical(true);
    }
    if (hlMoveKey(tk, w, k)) continue;
    // Moves over the window only refresh the button messages, and other leftover mouse events pass
    // silently; an unknown key beeps.
    if (k == key::MouseMove) {
      if (w.zones) tk.pMessMZone(*w.zones, &w);
    } else if (!key::isMouse(k)) {
      tk.beepKey();
    }
  }
}

}  // namespace

// Pads the part before the first dot so that the extension starts at column 10: in "FACTURI.DBF"
// the dot is at 8, which gives 2 blanks. With the dot at 10 or later there is no padding. Only the
// first dot splits, so "a.b.c" has the extension "b.c". Names without a dot, or starting with one,
// come back as given.
std::string alignExt(const std::string& name) {
  std::string t = trimBlanks(name);
  if (t.empty() || t[0] == '.') return name;
  std::size_t dot = t.find('.');
  if (dot == std::string::npos) return name;
  int p = static_cast<int>(dot) + 1;
  return t.substr(0, dot) + std::string(static_cast<std::size_t>(std::max(10 - p, 0)), ' ') +
         t.substr(dot + 1, 3);
}

std::vector<FileEntry> readEntries(Env& env, const std::string& dir, const std::string& fileMask) {
  bool root = isRoot(dir);
  std::vector<FileEntry> out;
  for (const auto& d : h_Directory(env, dir + kAllFiles, "D")) {
    // Only folders are taken from this listing, and the mask is not applied to them, so the user
    // can still walk through directories under a narrow mask. Files come from the second listing.
    if (d.attr.find('D') == std::string::npos || d.name == ".") continue;
    if (root && d.name.compare(0, 2, "..") == 0) continue;
    out.push_back(entryOf(d));
  }
  for (const auto& d : h_Directory(env, dir + kAllFiles)) {
    if (!maskMatches(fileMask, d.name)) continue;
    if (root && d.name.compare(0, 2, "..") == 0) continue;
    out.push_back(entryOf(d));
  }
  // Names that differ only in case, such as "a.txt" and "A.TXT", have the same key; the stable
  // sort leaves them in the listing's order.
  std::stable_sort(out.begin(), out.end(),
                   [](const FileEntry& a, const FileEntry& b) { return sortKey(a) < sortKey(b); });
  // A listed ".." has the lowest key, so looking at the first entry is enough. The added one has
  // no date or time, and those cells stay blank.
  if (!root && (out.empty() || trimBlanks(out.front().name) != ".."))
    out.insert(out.begin(), FileEntry{"..", 0, Date{}, "", "D"});
  return out;
}

std::pair<std::string, std::string> chooserStart(const std::string& mask) {
  std::string m = trimBlanks(mask);
  std::string dir, fileMask = kAllFiles;
  if (!m.empty()) {
    std::string part = lowerAscii(h_FileName(m));
    if (part.find_first_of("*?") != std::string::npos) {
      fileMask = part;
      dir = m.substr(0, m.size() - part.size());
    } else {
      dir = m;
    }
    // Wildcards are not valid in a file name, so they are replaced before the check: "*.dbf" is
    // tested as "_.dbf", and only its other characters can make it fail.
    std::string probe = fileMask;
    std::replace_if(
        probe.begin(), probe.end(), [](char c) { return c == '*' || c == '?'; }, '_');
    if (h_ValFName(probe) && (dir.empty() || h_PathValid(dir))) {
      dir = h_TruePath(h_AbsPath(dir));
    } else {
      dir.clear();
      fileMask = kAllFiles;
    }
  }
  // Reached with an empty directory both for a blank mask and for a rejected one.
  if (dir.empty()) dir = h_AbsPath("");
  return {h_AddSl(dir), fileMask};
}

std::string chooserTitle(const std::string& dir, const std::string& mask, int width) {
  if (static_cast<int>(dir.size() + mask.size()) <= width) return dir + mask;
  int from = static_cast<int>(dir.size() + mask.size()) - width + 4;  // 1-based
  std::string rest = from - 1 < static_cast<int>(dir.size())
                         ? dir.substr(static_cast<std::size_t>(std::max(from - 1, 0)))
                         : std::string();
  std::size_t sep = rest.find('/');
  if (sep != std::string::npos) rest = rest.substr(sep);
  return "..." + rest + mask;
}

// Keeping the tail keeps the extension visible: at width 12 the last 9 characters follow the dots.
// A width of 3 or less leaves only dots, and a negative one nothing.
std::string nameCell(const std::string& name, int width) {
  if (static_cast<int>(name.size()) <= width) return name;
  if (width <= 3) return std::string("...").substr(0, static_cast<std::size_t>(std::max(width, 0)));
  return "..." + name.substr(name.size() - static_cast<std::size_t>(width - 3));
}

WindowRef newFileMan(Toolkit& tk, std::string flags, int top, int left, std::optional<int> bottom,
                     std::optional<int> right, Value palette, const std::string& mask, bool marks) {
  auto s = std::make_shared<ChooserState>();
  std::tie(s->dir, s->mask) = chooserStart(mask);
  s->marks = marks;
  s->given = mask;
  // Without a right column the chooser ends two columns before the screen's
  // edge, as one at column 2 does: the names take what the other columns
  // and the frame leave from the left column on.
  s->nameWidth =
      std::max(right ? *right - left - 32 : std::min(tk.maxCol() - 31, tk.maxCol() - left - 29), 4);
  // Rows count from 1, and a row outside the entries gives null, which the columns show as blank
  // cells. The pointer holds only until the next directory read. Capturing s by value keeps the
  // state alive as long as the columns.
  auto entry = [s](int row) -> const FileEntry* {
    return row >= 1 && row <= static_cast<int>(s->entries.size())
               ? &s->entries[static_cast<std::size_t>(row - 1)]
               : nullptr;
  };
  std::vector<LColumn> cols{
      newLColumn(Value::chr(h_PadC("Nume", s->nameWidth)),
                 [s, entry](int r) {
                   auto* e = entry(r);
                   return Value::chr(e ? nameCell(e->name, s->nameWidth) : "");
                 }),
      newLColumn(Value::chr(" Dimens."),
                 [entry](int r) {
                   auto* e = entry(r);
                   if (!e) return Value::chr("");
                   return Value::chr(e->folder() ? "dir" : padLeft(std::to_string(e->size), 8));
                 }),
      newLColumn(Value::chr("   Data   "),
                 [entry](int r) {
                   auto* e = entry(r);
                   return Value::chr(e && e->date.day ? dtoc(e->date) : "");
                 }),
      newLColumn(Value::chr(" Ora "), [entry](int r) {
        auto* e = entry(r);
        return Value::chr(e ? e->time.substr(0, 5) : "");
      })};
  // The list window gets no right column; a right column given by the caller acts only through the
  // name width computed above.
  auto w = newListWindow(tk, flags + "d", top, left, bottom, std::nullopt, std::move(palette),
                         std::move(cols), 0, 1, 1);
  setKindState(*w, s);
  w->title = chooserTitle(s->dir, s->mask, w->right - w->left - 1);
  // The returned value is not used by runFileMan once the flag is raised; the answer then depends
  // on the current row.
  auto accept = [](Toolkit& t, const KeyCall&) {
    acceptRequest(t) = true;
    return Value::logical(true);
  };
  tk.setExitKey(w.get(), Key{key::Esc, text::kEscFileMan,
                             [](Toolkit&, const KeyCall&) { return Value::logical(false); }});
  tk.setExitKey(w.get(), Key{key::CtrlEnter, text::kCtrlEnterFileMan, accept});
  tk.setExitKey(w.get(), Key{key::AltEnter, text::kAltEnterFileMan, accept});
  tk.setExitKey(w.get(), Key{key::Enter, text::kEnterFileMan, accept});
  // The list's own hook is kept and called from the new one. The directory is read before it runs,
  // so that it has rows to work with, and the buttons are added after it, to the zones it leaves.
  WindowHook listDraw = w->postDraw;
  w->postDraw = [s, listDraw](Toolkit& tk, Window& win) {
    readDir(tk, win, *s);
    writeTitle(tk, win, kTitle);
    if (listDraw) listDraw(tk, win);
    win.zones = newMZone(tk, win.zones.value_or(std::vector<MouseZone>{}));
    tk.pMessMZone(*win.zones, &win);
  };
  w->run = [s](Toolkit& tk, Window& win) { return fileManRun(tk, win); };
  setSlots(*w, *s, 1, 1);
  return w;
}

// Refreshes the entries, the slots and w.title but leaves the title and rows on the screen as they
// were; rescanFileMan shows the calls that repaint them.
void fileManReadDir(Toolkit& tk, Window& w) {
  if (auto s = kindState<ChooserState>(&w)) readDir(tk, w, *s);
}

// Computed from the directory and mask even when the caller has set a title of its own.
std::string fileManTitle(const Window& w) {
  auto s = kindState<ChooserState>(&w);
  return s ? chooserTitle(s->dir, s->mask, w.right - w.left - 1) : std::string();
}

Value fileManRun(Toolkit& tk, Window& w) {
  auto s = kindState<ChooserState>(&w);
  if (!s) return Value();
  // Cleared first so that a run given up does not leave the path of an earlier run behind.
  s->choice.clear();
  Value v = runFileMan(tk, w, *s);
  // Both rows are read before setSlots replaces the array they come from.
  setSlots(w, *s, rowsOf(w, 0), rowsOf(w, 1));  // the list moves keep only three
  return v;
}

std::vector<MouseZone> fileManZones(Toolkit& tk, std::vector<MouseZone> zones) {
  return newMZone(tk, std::move(zones));
}

// Changes the stored title without painting it. An empty title makes the next directory read
// return to the directory and mask.
void setFileManTitle(Window& w, const std::string& title) {
  auto s = kindState<ChooserState>(&w);
  if (!s) return;
  s->title = title;
  w.title = title;
}

std::string fileManChoice(const Window& w) {
  auto s = kindState<ChooserState>(&w);
  return s ? s->choice : std::string();
}

// Points into the chooser's own state: null for a window that is not a chooser, and the contents
// change with each directory read.
const std::vector<FileEntry>* fileManEntries(const Window& w) {
  auto s = kindState<ChooserState>(&w);
  return s ? &s->entries : nullptr;
}

std::string fileMan(Toolkit& tk, int top, int left, std::optional<int> bottom,
                    const std::string& mask) {
  auto w = newFileMan(tk, "", top, left, bottom, std::nullopt, Value::chr("*"), mask);
  Value v = tk.popupWindow(w);
  // The run may end with something other than a logical value, as an exit key's action is free to
  // return anything; that counts as no choice.
  return v.isLogical() && v.logical() ? fileManChoice(*w) : std::string();
}

void rescanFileMan(Toolkit& tk, Window& w) {
  auto s = kindState<ChooserState>(&w);
  if (!s || w.state != WindowState::Drawn) return;
  WindowRef was = tk.activeWindow();
  // The chooser is made the active window for the repaint, and the window that was active before,
  // if there was one, is made active again afterwards.
  bool swap = was.get() != &w;
  if (swap) {
    if (was) tk.deactWindow();
    tk.actWindow(w.shared_from_this());
  }
  readDir(tk, w, *s);
  writeTitle(tk, w, 5);
  hlRefrAll(tk, w);
  if (swap) {
    tk.deactWindow();
    if (was) tk.actWindow(was);
  }
}

// Actions other than 1, 2 and 3 answer false, as does action 2 when no table is open in the
// current area.
bool dirDbf(Runtime& rt, int action, const std::string& name, bool append,
            std::optional<bool> byDate, const std::string& attributes,
            const std::function<bool(const FileEntry&)>& filter) {
  CoreState& cs = coreState(rt);
  // The table is the caller's file: its name and directory stay as written.
  std::optional<FileCaseOff> asWritten;
  // The guard lives until the function returns, so it covers the creating, opening and erasing.
  // Action 2 has its own guard, which ends before the rows are written.
  if (action == 1 || action == 3) asWritten.emplace(rt);
  if (action == 1) {
    table::Structure fields{{"MNAME", 'C', 12, 0, 0},
                            {"MDATE", 'D', 8, 0, 0},
                            {"MTIME", 'C', 8, 0, 0},
                            {"MSIZE", 'N', 12, 0, 0},
                            {"MATTR", 'C', 3, 0, 0}};
    // A file already at that name is erased first, so the table starts empty.
    if (h_FileEx(cs.areas.env(), name)) h_SafeErase(rt, name, 0);
    if (!table::Table::create(cs.areas.env(), name, fields).ok()) return false;
    return h_NetUse(rt, name, "E", 5, text::kDirListTitle, "");
  }
  if (action == 3) {
    // The area is closed before its file is erased.
    cs.areas.close();
    h_SafeErase(rt, name, 0);
    return true;
  }
  table::Table* t = cs.areas.table();
  if (action != 2 || !t) return false;
  if (!append && !t->zap().ok()) return false;
  std::vector<FileEntry> list;
  {
    FileCaseOff off(rt);
    std::string dir = h_Path(name), mask = h_FileName(name);
    if (mask.empty()) mask = kAllFiles;
    for (const auto& d : h_Directory(cs.areas.env(), dir + kAllFiles, attributes))
      if (maskMatches(mask, d.name)) list.push_back(entryOf(d));
  }
  if (byDate && *byDate)
    std::stable_sort(list.begin(), list.end(), [](const FileEntry& a, const FileEntry& b) {
      // Times are compared as text, which follows the clock because every part has two digits:
      // "09:05:00" is less than "10:00:00". An entry without a date sorts by its empty values.
      return a.date.day != b.date.day ? a.date.day > b.date.day : a.time > b.time;
    });
  else if (byDate)
    std::stable_sort(list.begin(), list.end(), [](const FileEntry& a, const FileEntry& b) {
      // Unlike the chooser's order, folders are not grouped ahead of files here.
      return upperAscii(alignExt(a.name)) < upperAscii(alignExt(b.name));
    });
  for (const auto& e : list) {
    // The filter sees the full name and attributes, before they are cut to the field widths below.
    if (filter && !filter(e)) continue;
    // A failed append ends the fill with false; rows added before it are not taken back.
    if (!t->append().ok()) return false;
    t->put(1, Value::chr(e.name.substr(0, 12)));
    t->put(2, Value::date(e.date));
    t->put(3, Value::chr(e.time));
    t->put(4, Value::num(static_cast<double>(e.size), 12, 0));
    t->put(5, Value::chr(e.attr.substr(0, 3)));
  }
  t->flush();
  t->goTop();
  return true;
}

}  // namespace qv::ui
