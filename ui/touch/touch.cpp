// Touch windows: reading the descriptions, drawing the objects, the loop.
//
// Layer: ui. See touch.h.
#include "ui/touch/touch.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "core/columns/columns.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/form/field_input.h"
#include "ui/form/form.h"
#include "ui/toolkit/frames.h"
#include "ui/toolkit/palette.h"
#include "ui/toolkit/window_states.h"

namespace qv::ui {
namespace {

// Cuts or pads the text to exactly width characters. A negative width counts as 0, since the cast
// to size_t would turn it into a huge length. When centred, an odd spare blank goes to the right:
// "Save" in width 9 gets two blanks before it and three after.
std::string fit(const std::string& s, int width, bool centre) {
  width = std::max(width, 0);
  std::string t = s.substr(0, static_cast<std::size_t>(width));
  std::string out(static_cast<std::size_t>(width), ' ');
  std::size_t at = centre ? (out.size() - t.size()) / 2 : 0;
  out.replace(at, t.size(), t);
  return out;
}

// State shared by the drawing code, the key loop and the public functions. gets and gridTop run
// parallel to objects, so one index serves all three. The edit fields also keep pointers into
// objects, so that vector must not grow, shrink or be reordered once the window is built.
struct TouchState {
  std::vector<TouchObject> objects;
  TouchOptions options;
  int originRow = 0, originCol = 0;
  std::vector<GetRef> gets;  // one per object (edit fields only)
  // Row numbers count from 1, as activeRow does; 0 as activeRow means an empty list.
  std::vector<int> gridTop;  // first row shown of each list
  // Any key sent to the field sets this, an arrow too; Enter clears it again just before the
  // action runs.
  bool edited = false;       // the first key has reached the edit field
};

// Index of the first object of the type, or -1. Keys that are neither a click nor a hot key go to
// this first field or list, so a second one is reached only by mouse or hot key.
int firstOf(const TouchState& s, TouchType type) {
  for (std::size_t i = 0; i < s.objects.size(); ++i)
    if (s.objects[i].type == type) return static_cast<int>(i);
  return -1;
}

// ---- Drawing ----------------------------------------------------------------------

struct Rect {
  int top, left, bottom, right;
};
// Object corners are relative to the client area; the origin that postDraw stores turns them into
// screen positions. Both corners are inclusive, hence the + 1 wherever a width or height is worked
// out.
Rect rectOf(const TouchState& s, const TouchObject& o) {
  return {s.originRow + o.top, s.originCol + o.left, s.originRow + o.bottom, s.originCol + o.right};
}

// Data rows that fit. A framed list loses four rows: two borders, the title and the row under it;
// an unframed one loses only the title. Framed from row 2 to 11 that is 10 - 4 = 6. The minimum of
// 1 keeps paging moving in a very low list.
int gridVisible(const TouchObject& o) {
  return std::max(o.bottom - o.top + 1 - (o.framed ? 4 : 1), 1);
}

void paintGrid(Toolkit& tk, TouchState& s, std::size_t i) {
  TouchObject& o = s.objects[i];
  Rect r = rectOf(s, o);
  int f = o.framed ? 1 : 0;
  int width = r.right - r.left + 1 - 2 * f;
  auto& term = tk.term();
  term.sayAttr(r.top + f, r.left + f, fit(o.title, width, true), tk.attrOf(kBright));
  int visible = gridVisible(o), rows = static_cast<int>(o.text.size());
  int& first = s.gridTop[i];
  // Scrolls just enough to show the active row. With 6 visible rows and first at 1, active row 9
  // gives first = 9 - 6 + 1 = 4, so rows 4 to 9 are shown. An empty list has active row 0, and
  // first still stays at 1, which keeps the index below from going negative.
  if (o.activeRow < first) first = std::max(o.activeRow, 1);
  if (o.activeRow >= first + visible) first = o.activeRow - visible + 1;
  first = std::max(first, 1);
  for (int k = 0; k < visible; ++k) {
    int row = first + k;
    // Rows past the end are painted as blanks, so text from a longer list does not stay on the
    // screen.
    std::string line = row <= rows ? o.text[static_cast<std::size_t>(row - 1)] : "";
    term.sayAttr(r.top + f + 1 + (o.framed ? 1 : 0) + k, r.left + f, fit(line, width, false),
                 tk.attrOf(row == o.activeRow ? kSelected : kNormal));
  }
}

void paintObject(Toolkit& tk, TouchState& s, std::size_t i, bool hover = false) {
  TouchObject& o = s.objects[i];
  Rect r = rectOf(s, o);
  auto& term = tk.term();
  // A colour outside 2 to 13 is pulled to the nearer end, so a description with colour 0 is drawn
  // in 2.
  int slot = hover ? 3 : std::clamp(o.colour, 2, 13);
  term::Attr a = tk.attrOf(slot);
  // The background goes first: filling after the box or the text would wipe them out.
  for (int row = r.top; row <= r.bottom; ++row)
    term.sayAttr(row, r.left, std::string(static_cast<std::size_t>(r.right - r.left + 1), ' '), a);
  if (o.framed) {
    // The box takes no attribute of its own, so the current colour is switched for it and put back
    // afterwards.
    int keep = tk.setColor(slot);
    term.box(r.top, r.left, r.bottom, r.right, frames::kSingle);
    tk.setColor(keep);
  }
  int f = o.framed ? 1 : 0;
  int width = r.right - r.left + 1 - 2 * f;
  switch (o.type) {
    case TouchType::Button:
    case TouchType::Label: {
      // Lines that do not fit inside the object are left out. Button text is also centred by rows:
      // a framed button 5 rows high has 3 inside, and one line of text starts (3 - 1) / 2 = 1 row
      // down.
      int shown = std::min<int>(static_cast<int>(o.text.size()), r.bottom - r.top + 1 - 2 * f);
      int first = r.top + f +
                  (o.type == TouchType::Button ? (r.bottom - r.top + 1 - 2 * f - shown) / 2 : 0);
      for (int k = 0; k < shown; ++k)
        term.sayAttr(first + k, r.left + f,
                     fit(o.text[static_cast<std::size_t>(k)], width, o.type == TouchType::Button),
                     a);
      break;
    }
    case TouchType::Edit: {
      auto& g = s.gets[i];
      // The field is created at 0, 0 and gets its real place here, so it must be painted once
      // before clicks or the cursor can be worked out from its position.
      g->row = r.top + f;
      g->col = r.left + f;
      g->attr = tk.attrOf(kNormal);
      g->display(term);
      break;
    }
    case TouchType::Grid:
      paintGrid(tk, s, i);
      break;
  }
}

bool under(const Rect& r, int row, int col) {
  return row >= r.top && row <= r.bottom && col >= r.left && col <= r.right;
}

// Every button again; with hover, the one under the mouse in colour 3.
void paintButtons(Toolkit& tk, TouchState& s, bool hover) {
  // Each button is painted whole, so the one the mouse has just left returns to its own colour in
  // the same pass.
  int mr = tk.term().mouseRow(), mc = tk.term().mouseCol();
  for (std::size_t i = 0; i < s.objects.size(); ++i)
    if (s.objects[i].type == TouchType::Button)
      paintObject(tk, s, i, hover && under(rectOf(s, s.objects[i]), mr, mc));
}

void placeCursor(Toolkit& tk, TouchState& s) {
  // Without an edit field the cursor shape is 0. Otherwise the cursor goes to the first field,
  // with shape 2 in insert mode and 1 when overwriting.
  int e = firstOf(s, TouchType::Edit);
  if (e < 0) {
    tk.term().setShape(0);
    return;
  }
  s.gets[static_cast<std::size_t>(e)]->placeCursor(tk.term());
  tk.term().setShape(readInsert(tk) ? 2 : 1);
}

// ---- Key help ---------------------------------------------------------------------

WindowRef helpPage(Toolkit& tk, const char* title, std::vector<std::string> lines) {
  auto m = tk.newMessage("O", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                         std::string(title), Value::chr(col::HELP), std::move(lines));
  tk.setFuncKey(m.get(), Key{key::ShiftF1, "", nullptr});
  return m;
}

// Shift F1 and "Help": the exit keys, the objects' hot keys, the editing
// and list keys when there is a field or a list, the function keys.
void touchKeyHelp(Toolkit& tk, Window& w, TouchState& s) {
  std::vector<WindowRef> pages{tk.hlpExitKeys(w)};
  std::vector<std::string> hot;
  for (const auto& o : s.objects)
    if (!o.keyHelp.empty()) hot.push_back(o.keyHelp);
  // Without any hot key the page still gets one line of general text.
  if (hot.empty()) hot.push_back(text::kTouchWindow);
  pages.push_back(helpPage(tk, text::kTouchKeysTitle, std::move(hot)));
  if (firstOf(s, TouchType::Edit) >= 0 || firstOf(s, TouchType::Grid) >= 0)
    pages.push_back(
        helpPage(tk, text::kTouchEditTitle,
                 {"NAVIGARE SI EDITARE CAMP", "    <-, ->    - Un caracter la stinga/dreapta",
                  "    BackSpace - Sterge car.din fata cursorului",
                  "    Ctrl T    - Sterge cuvintul urmator din camp",
                  "    Ctrl Y    - Sterge continutul campului",
                  "    Ins       - Inserare/suprascriere", "", "NAVIGARE SI EDITARE IN LISTA",
                  "    Sus, Jos   - linie  sus, jos", "    Home, End  - Salt la inceput, sfarsit",
                  "    PgUp, PgDn - pagina sus, jos", "    Del        - Sterge randul curent"}));
  pages.push_back(tk.hlpFuncKeys(w));
  // A help page that could not be supplied is a null reference and is dropped before the pages are
  // shown.
  pages.erase(std::remove(pages.begin(), pages.end(), nullptr), pages.end());
  int start = 1;
  tk.pMessages(pages, start);
}

// ---- Keys to the objects ---------------------------------------------------------

void editKey(Toolkit& tk, Window& w, TouchState& s, std::size_t i, int k) {
  // Besides real key codes, k may be -1, to confirm the field, or -2, to show its value again.
  TouchObject& o = s.objects[i];
  Get& g = *s.gets[i];
  // Reloads the buffer from the object's value. It returns before the focus and edited are
  // touched, so a refresh does not count as the user's first key.
  if (k == -2) {
    g.updateBuffer();
    g.display(tk.term());
    return;
  }
  if (!g.hasFocus()) g.setFocus();
  // In a numeric field a first key that is a digit or separator replaces the old value: with 12
  // shown, typing 5 gives 5. If an arrow or a click comes first, 12 is kept and edited in place.
  if (!s.edited) {
    s.edited = true;
    if (o.numeric() && (std::isdigit(k) || k == '.' || k == ',')) g.clear();
  }
  switch (k) {
    case key::LeftDown:  // the cursor to the clicked column
    case key::LeftDouble:
      g.setPos(tk.term().mouseCol() - g.col);
      break;
    case -1: {
      // The value is stored first, so that validate and action see what was typed. A missing
      // validate counts as passed. When it refuses, focus and edited stay as they are, and the
      // next digit does not wipe the entry.
      g.assign();
      if ((!o.validate || o.validate(w, o)) && o.action) {
        // The field is made ready for a new entry before the action runs; the next digit will then
        // replace the value.
        g.killFocus();
        s.edited = false;
        g.home();
        o.action(w, o);
      }
      break;
    }
    case key::Home:
      g.home();
      break;
    case key::End:
      g.end();
      break;
    case key::Left:
      g.left();
      break;
    case key::Right:
      g.right();
      break;
    case key::ctrl('T'):
      g.delWordRight();
      break;
    case key::CtrlY:
      g.clear();
      break;
    case key::Backspace:
      g.backspace();
      break;
    case key::Del:
      g.del();
      break;
    case key::Ins:
      readInsert(tk, !readInsert(tk));
      break;
    default:
      // In a numeric field both separators move to the decimal place instead of being typed in.
      if ((k == '.' || k == ',') && o.numeric())
        g.toDecPos();
      else if (k >= 32 && k <= 255)
        readInsert(tk) ? g.insert(static_cast<unsigned char>(k))
                       : g.overstrike(static_cast<unsigned char>(k));
  }
  // Enter has already stored the buffer. Storing it again here could overwrite a value that the
  // action has just set.
  if (k != -1) g.assign();
  g.display(tk.term());
  placeCursor(tk, s);
}

void gridKey(Toolkit& tk, Window& w, TouchState& s, std::size_t i, int k) {
  TouchObject& o = s.objects[i];
  int rows = static_cast<int>(o.text.size()), visible = gridVisible(o);
  // A list with rows but no active row is treated as standing on row 1; an empty list starts from
  // 0.
  int row = std::max(o.activeRow, rows ? 1 : 0);
  switch (k) {
    case key::Up:
    case key::WheelForward:
      row = std::max(row - 1, 1);
      break;
    case key::Down:
    case key::WheelBack:
      row = std::min(row + 1, rows);
      break;
    case key::Home:
      row = 1;
      break;
    case key::End:
      row = rows;
      break;
    case key::PgUp:
      row = std::max(row - visible, 1);
      break;
    case key::PgDn:
      row = std::min(row + visible, rows);
      break;
    case key::LeftDown:
    case key::LeftDouble: {
      Rect r = rectOf(s, o);
      int f = o.framed ? 1 : 0;
      // Must agree with paintGrid: three rows below the top when framed, one when not.
      int first = r.top + f + 1 + f;  // the first data row
      int mr = tk.term().mouseRow(), mc = tk.term().mouseCol();
      bool onFrame = o.framed && (mc == r.left || mc == r.right || mr == r.bottom);
      // Clicks on the title or the frame leave the row alone. With gridTop 4 and the first data
      // row on screen row 8, a click on screen row 10 picks row 4 + 10 - 8 = 6. A click on the
      // blank part below the data picks the last row.
      if (!onFrame && mr >= first) row = std::min(s.gridTop[i] + mr - first, rows);
      break;
    }
    default:
      break;
  }
  // The last word on the range: Home on an empty list sets row 1 above, and this brings it back to
  // 0.
  o.activeRow = rows ? std::max(row, 1) : 0;
  paintGrid(tk, s, i);
  // The action runs after every key or click sent here, even when the row did not change, such as
  // Up on row 1.
  if (o.action) o.action(w, o);
}

// A missing access callback means the button is allowed; one that returns false makes the press do
// nothing.
void runButton(Window& w, TouchObject& o) {
  if (!o.access || o.access(w, o)) {
    if (o.action) o.action(w, o);
  }
}

Value runTouch(Toolkit& tk, Window& w, TouchState& s) {
  bool keysWere = tk.switchGlobalKeys(s.options.globalKeys);
  // Puts the earlier global key setting back on every way out of the loop, exceptions included.
  struct Back {
    Toolkit& tk;
    bool on;
    ~Back() { tk.switchGlobalKeys(on); }
  } back{tk, keysWere};
  int edit = firstOf(s, TouchType::Edit), grid = firstOf(s, TouchType::Grid);
  placeCursor(tk, s);
  for (;;) {
    // A short wait first: when no key comes, the buttons show where the
    // mouse rests before the loop waits for good. A touch screen gives no
    // double clicks: "*" reads each click as it comes.
    int k = tk.inkey(0.2, "*");
    if (k == 0) {
      paintButtons(tk, s, true);
      placeCursor(tk, s);
      k = tk.inkey(0, "*");
    }
    bool click = k == key::LeftDown || k == key::LeftDouble;
    // The ids are those of the zones that postDraw builds; the mouse zones are looked up only when
    // k is a click.
    auto button = [&](const char* id) { return click && tk.mZone(&w, id); };
    if (button("X") || button("x")) return Value::logical(false);
    if (button("?")) {
      touchKeyHelp(tk, w, s);
      continue;
    }
    if (button("f")) {
      tk.fx(&w);
      continue;
    }
    if (button("c")) {
      if (s.options.calculator) s.options.calculator(tk);
      continue;
    }
    TouchObject* hit = nullptr;
    Toolkit::ZoneHit zone;
    // An object's zone carries its comp as the value, and the object is found again by that name.
    // The zone also covers frames, titles and labels.
    if (click && tk.mZone(&w, "B", &zone)) hit = objectByName(w, zone.value.str());
    if (!hit && !key::isMouse(k) && k != 0) {
      // Hot keys are matched before exit, field and list keys, so a letter used as a hot key
      // cannot be typed into the field. The search does not stop at a match: of two objects with
      // the same key the later one gets it.
      for (auto& o : s.objects)
        if (o.hotKey && o.hotKey == k) hit = &o;
    }
    if (hit) {
      // The pointer difference is the index, since hit points into this same vector; gets and
      // gridTop need it. A label reaches this branch too, but nothing runs for it.
      std::size_t i = static_cast<std::size_t>(hit - s.objects.data());
      if (hit->type == TouchType::Button)
        runButton(w, *hit);
      else if (hit->type == TouchType::Edit)
        editKey(tk, w, s, i, k);
      else if (hit->type == TouchType::Grid)
        gridKey(tk, w, s, i, k);
      placeCursor(tk, s);
      continue;
    }
    // The click was on an object's zone but no object answers to its name, for instance because
    // comp is empty.
    if (click && tk.mZone(&w, "B")) {
      tk.beepKey();
      continue;
    }
    // Tested before the exit keys: in a window with a field, Enter confirms the field even if it
    // is also an exit key.
    if (k == key::Enter && edit >= 0) {
      editKey(tk, w, s, static_cast<std::size_t>(edit), -1);
      continue;
    }
    Key ek;
    // An exit key with an action returns that action's value. Without one the result is true,
    // except for Esc, which gives false.
    if (tk.isExitKey(&w, k, &ek))
      return ek.action ? ek.action(tk, KeyCall{&w, "", 0, ""}) : Value::logical(k != key::Esc);
    bool editKeyCode = (k >= 32 && k <= 127) || k == key::Left || k == key::Right ||
                       k == key::ctrl('T') || k == key::CtrlY || k == key::Del ||
                       k == key::Backspace || k == key::Ins;
    if (edit >= 0 && editKeyCode) {
      editKey(tk, w, s, static_cast<std::size_t>(edit), k);
      continue;
    }
    // Home and End belong to the list here, so without a list they end in the beep even when there
    // is a field.
    bool listKey = k == key::Home || k == key::End || k == key::Up || k == key::Down ||
                   k == key::PgUp || k == key::PgDn || k == key::WheelForward ||
                   k == key::WheelBack;
    if (grid >= 0 && listKey) {
      gridKey(tk, w, s, static_cast<std::size_t>(grid), k);
      continue;
    }
    if (key::isMouse(k) || k == 0) continue;
    tk.beepKey();
  }
}

}  // namespace

std::vector<TouchObject> readTouchDescr(
    table::Table& t, const std::string& alias, const std::string& window,
    const std::function<TouchCallback(const std::string&)>& compile) {
  // Field names are "S", the alias in upper case and a suffix. A field the table lacks reads as an
  // empty value, so older or shorter tables still load.
  std::string p = "S" + upperTrimmed(alias);
  auto get = [&](const char* suffix) {
    int pos = t.fieldPos(p + suffix);
    return pos ? t.get(pos) : Value();
  };
  auto txt = [&](const char* suffix) {
    Value v = get(suffix);
    return v.isText() ? v.str() : std::string();
  };
  // Blank or missing counts as yes, as does "D" in either case. The A1 test in the loop is
  // stricter: there a blank leaves the record out.
  auto yes = [&](const char* suffix) {
    std::string v = trimBlanks(txt(suffix));
    return v.empty() || upperAscii(v) == "D";
  };
  auto num = [&](const char* suffix) { return static_cast<int>(get(suffix).num()); };
  auto callback = [&](const char* suffix) {
    std::string f = trimBlanks(txt(suffix));
    return f.empty() || !compile ? TouchCallback() : compile(f);
  };
  std::vector<TouchObject> out;
  // The caller's record and order are noted here and put back after the scan; 0 stands for a table
  // that was at its end. Order 0 makes the objects come out in record order, whatever their 0703
  // value.
  std::uint32_t was = t.eof() ? 0 : t.recNo();
  int order = t.order();
  t.setOrder(0);
  for (t.goTop(); !t.eof(); t.skip(1)) {
    if (t.deleted() || trimBlanks(txt("06")) != trimBlanks(window) ||
        upperTrimmed(txt("A1")) != "D")
      continue;
    TouchObject o;
    o.comp = trimBlanks(txt("07"));
    o.name = trimBlanks(txt("0701"));
    std::string type = txt("0702");
    // Only the start of the type name is compared, and anything unknown becomes a button: "Edit2"
    // is an edit field, but "Grid2" is a button.
    o.type = type.rfind("Edit", 0) == 0    ? TouchType::Edit
             : type.rfind("Grid1", 0) == 0 ? TouchType::Grid
             : type.rfind("TextL", 0) == 0 ? TouchType::Label
                                           : TouchType::Button;
    o.order = num("0703");
    // Only empty lines at the end are dropped, so "A", "", "B", "" keeps three lines and the gap
    // between A and B.
    for (const char* s : {"0711", "0712", "0713", "0714"}) o.text.push_back(trimBlanks(txt(s)));
    while (!o.text.empty() && o.text.back().empty()) o.text.pop_back();
    std::string fmt = trimBlanks(txt("0721"));
    if (!fmt.empty()) o.format = fmt;
    o.locked = yes("A2");
    o.framed = yes("A3");
    o.colour = num("A4");
    o.hotKey = num("A5");
    std::string keyName = trimBlanks(txt("A51")), keyText = trimBlanks(txt("A52"));
    // Without a key name keyHelp stays empty, and the object is not listed on the help page,
    // though its hot key still works.
    if (!keyName.empty()) o.keyHelp = keyName + " - " + keyText;
    o.top = num("B11");
    o.left = num("B12");
    o.bottom = num("B13");
    o.right = num("B14");
    o.access = callback("C1");
    o.action = callback("C2");
    o.validate = callback("C3");
    out.push_back(std::move(o));
  }
  t.setOrder(order);
  t.goTo(was);
  return out;
}

WindowRef newTouchWindow(Toolkit& tk, std::string flags, std::optional<int> top,
                         std::optional<int> left, std::optional<int> bottom,
                         std::optional<int> right, std::optional<std::string> title, Value palette,
                         std::vector<TouchObject> objects, TouchOptions options) {
  if (flags.find('T') == std::string::npos) flags += 'T';
  // The kind state and the draw and run functions below share this one state, so changes made
  // through touchObjects are seen by the loop.
  auto s = std::make_shared<TouchState>();
  s->objects = std::move(objects);
  s->options = std::move(options);
  for (auto& o : s->objects) {
    GetRef g;
    if (o.type == TouchType::Edit) {
      // Columns inside the frame: left 10 to right 21 gives 12, or 10 when framed. A character
      // value is padded to this width, which gives the field its full length for typing.
      int width = o.right - o.left + 1 - (o.framed ? 2 : 0);
      if (o.numeric())
        o.value = Value::num(o.text.empty() ? 0 : std::atof(o.text[0].c_str()));
      else
        o.value = Value::chr(fit(o.text.empty() ? "" : o.text[0], width, false));
      // The field reads and writes the object's value through this pointer. It stays valid because
      // the vector already has its final size here.
      TouchObject* obj = &o;
      g = newGet(
          "::otext",
          [obj](const std::optional<Value>& v) {
            if (v) obj->value = *v;
            return obj->value;
          },
          0, 0, o.format);
      g->cargo.status = kGetValid;
    }
    if (o.type == TouchType::Grid) {
      // The first text line of a list is its title. It is removed from text, so that row 1 is the
      // first data row.
      o.title = o.text.empty() ? "" : trimBlanks(o.text.front());
      if (!o.text.empty()) o.text.erase(o.text.begin());
      o.activeRow = o.text.empty() ? 0 : std::max(o.activeRow, 1);
    }
    // A null reference is pushed for objects that are not edit fields, to keep the indexes in
    // step.
    s->gets.push_back(g);
    s->gridTop.push_back(1);
  }
  auto w = tk.newWindow(std::move(flags), top.value_or(1), left.value_or(1),
                        bottom.value_or(tk.maxRow() - 1), right.value_or(tk.maxCol()),
                        std::move(title), std::move(palette));
  if (s->options.noFrame) w->frame = nullptr;
  w->cursorShape = 1;
  setKindState(*w, s);
  w->postDraw = [s](Toolkit& tk, Window& win) {
    // Taken again at each draw, before any rectOf call, so that objects and zones follow the
    // window's current place.
    s->originRow = win.clientRow;
    s->originCol = win.clientCol;
    // Starts from an empty list; otherwise each redraw would add the same zones once more.
    win.zones = std::vector<MouseZone>{};
    if (tk.mExit(win))
      win.zones->push_back(MouseZone{"X", win.top, win.right - 3, win.top, win.right - 1});
    std::vector<Toolkit::Button> buttons{{"?", "Help"}, {"f", "Fx"}};
    if (s->options.calculator) buttons.push_back({"c", "Calc"});
    buttons.push_back({"x", "Esc"});
    tk.bld24MZones(*win.zones, buttons);
    for (std::size_t i = 0; i < s->objects.size(); ++i) {
      Rect r = rectOf(*s, s->objects[i]);
      win.zones->push_back(
          MouseZone{"B", r.top, r.left, r.bottom, r.right, Value::chr(s->objects[i].comp)});
      paintObject(tk, *s, i);
    }
  };
  w->run = [s](Toolkit& tk, Window& win) { return runTouch(tk, win, *s); };
  tk.setExitKey(w.get(), Key{key::Esc, text::kEscTouch,
                             [](Toolkit&, const KeyCall&) { return Value::logical(false); }});
  // The help key does not keep the state alive; if it is gone, the key does nothing.
  std::weak_ptr<TouchState> weak = s;
  tk.setFuncKey(w.get(),
                Key{key::ShiftF1, "Shift F1   - Ajutor", [weak](Toolkit& t, const KeyCall& c) {
                      if (auto st = weak.lock(); st && c.window) touchKeyHelp(t, *c.window, *st);
                      return Value();
                    }});
  return w;
}

std::vector<TouchObject>* touchObjects(Window& w) {
  auto s = kindState<TouchState>(&w);
  return s ? &s->objects : nullptr;
}

// Either a matching name or a matching hot key is enough, and the first such object is returned.
// An empty name and key 0 match nothing, so unnamed objects are not found by accident.
TouchObject* objectByName(Window& w, const std::string& comp, int key) {
  auto* objs = touchObjects(w);
  if (!objs) return nullptr;
  for (auto& o : *objs)
    if ((!comp.empty() && o.comp == comp) || (key && o.hotKey == key)) return &o;
  return nullptr;
}

void repaintObjects(Toolkit& tk, Window& w, bool hover) {
  auto s = kindState<TouchState>(&w);
  // Only buttons are repainted, not fields, labels or lists. A window still in state Defined is
  // skipped, because the positions depend on the origin set while drawing.
  if (s && w.state != WindowState::Defined) paintButtons(tk, *s, hover);
}

namespace {
// The place of an object in the window's list; the list's size when it is
// not one of them.
std::size_t indexIn(const TouchState& s, const TouchObject& o) {
  // Compares addresses, not contents, so a copy of an object is not found; callers must pass a
  // reference into the window's own list.
  for (std::size_t i = 0; i < s.objects.size(); ++i)
    if (&s.objects[i] == &o) return i;
  return s.objects.size();
}
}  // namespace

void refreshObject(Toolkit& tk, Window& w, TouchObject& o) {
  auto s = kindState<TouchState>(&w);
  if (!s || indexIn(*s, o) >= s->objects.size() || w.state == WindowState::Defined) return;
  std::size_t i = indexIn(*s, o);
  // A changed value must be loaded into the field's buffer first; paintObject would only show the
  // buffer as it is.
  if (o.type == TouchType::Edit && s->gets[i]) {
    editKey(tk, w, *s, i, -2);
    return;
  }
  paintObject(tk, *s, i);
}

void setActiveRow(Toolkit& tk, Window& w, TouchObject& o, int row) {
  // The row is stored as given, unlike in gridKey: pass 1 up to the number of rows, or 0 for an
  // empty list. The action runs even if the window is not drawn yet, and must not call this
  // function for the same object without a stop condition, or it would recurse endlessly.
  o.activeRow = row;
  auto s = kindState<TouchState>(&w);
  if (s && indexIn(*s, o) < s->objects.size() && w.state != WindowState::Defined)
    paintGrid(tk, *s, indexIn(*s, o));
  if (o.action) o.action(w, o);
}

// Checks a typed number and returns the message to show, or an empty string when it is acceptable.
// Only digits, one dot and a leading minus pass; a plus sign or a comma is refused.
std::string valSnr(const std::string& text, int intDigits, int decimals, bool notZero,
                   bool notNegative) {
  std::string t = trimBlanks(text);
  int dots = 0, minus = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (c == '.')
      ++dots;
    else if (c == '-') {
      ++minus;
      if (i != 0) return text::kBadNumber;
    } else if (!std::isdigit(static_cast<unsigned char>(c))) {
      return text::kBadNumber;
    }
  }
  if (dots > 1 || minus > 1) return text::kBadNumber;
  // "-" or "." alone is no number (an empty text reads as 0).
  if (!t.empty() && t.find_first_of("0123456789") == std::string::npos) return text::kBadNumber;
  double v = std::atof(t.c_str());
  if (notNegative && v < 0) return text::kNegative;
  // Empty text reads as 0, so it is accepted unless notZero is set.
  if (notZero && v == 0) return text::kZero;
  std::string body = minus ? t.substr(1) : t;
  std::size_t dot = body.find('.');
  // Closing zeros go only when there is a dot, so "100" stays whole, while "2.500" becomes "2.5"
  // and "3.00" becomes "3".
  if (dot != std::string::npos) {
    while (!body.empty() && body.back() == '0') body.pop_back();
    if (!body.empty() && body.back() == '.') body.pop_back();
  }
  // Looked up again, since the dot itself may just have been removed. For "2.5" the count is 3 - 1
  // - 1 = 1 decimal.
  dot = body.find('.');
  int dec = dot == std::string::npos ? 0 : static_cast<int>(body.size() - dot - 1);
  if (dec > decimals) return text::kTooManyDecimals;
  std::string whole = body.substr(0, dot == std::string::npos ? body.size() : dot);
  // Leading zeros do not count: "007" has one digit and "0.5" has none, so the latter passes even
  // with intDigits 0.
  std::size_t lead = whole.find_first_not_of('0');
  int digits = lead == std::string::npos ? 0 : static_cast<int>(whole.size() - lead);
  if (digits > intDigits) return text::kTooLarge;
  return "";
}

}  // namespace qv::ui
