// The calendar: month arithmetic, drawing, keys and hand-back.
//
// Layer: ui. See calendar.h.
#include "ui/desk/calendar.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/columns/columns.h"
#include "core/dates.h"
#include "platform/term/keys.h"
#include "ui/desk/tool_targets.h"
#include "ui/toolkit/texts.h"

namespace qv::ui {
namespace {

// Inside the frame there are 9 rows and 22 columns: the title, the headings and up to six weeks,
// and seven days of three columns with one blank left over.
constexpr int kCalendarHeight = 11, kCalendarWidth = 24;

// What outlives one calendar window: the guard against opening twice, the last position and the
// last accepted date. The position is empty until a first run has ended, which makes the window
// open centred.
struct CalGlobal {
  bool open = false;
  std::optional<int> top, left;
  Date last;
  DateTarget target;
};
// The desk tool of a toolkit's run (its store).
CalGlobal& calendarOf(Toolkit& tk) {
  return tk.ext<CalGlobal>();
}

// Local date, not UTC; tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
Date systemToday() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// Fits a dow() that gives Sunday 1: Monday is (2 + 5) % 7 = 0 and Sunday (1 + 5) % 7 = 6.
int mondayIndex(Date d) {
  return (d.dow() + 5) % 7;
}  // Monday 0 .. Sunday 6

// Keeps the last two digits, zero-filled: 2 gives "02" and the year 2024 gives "24".
std::string two(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n % 100);
  return b;
}

// State of one run, shared by the window's callbacks and the caller. The caller reads the selected
// day and the button from it after the window has ended.
struct CalRun {
  Date today, selected;
  std::string buttons;  // "E" Enter, "a" "l" "z" An Lu Zi
  char part = 0;        // the filter button that accepted
};

// Draws the month of the selected day from scratch and rebuilds the mouse zones with it, so that a
// click always hits the day shown at that spot.
void drawMonth(Toolkit& tk, Window& w, CalRun& c) {
  auto& t = tk.term();
  t.beginUpdate();
  int y = c.selected.year(), m = c.selected.month();
  std::string title = std::string(monthName(m)) + " " + std::to_string(y);
  int inner = w.right - w.left - 1;
  std::string bar(static_cast<std::size_t>(inner), ' ');
  // Centres the title: "februarie 2024" has 14 characters, so it starts (22 - 14) / 2 = 4 cells
  // in. The lower bound of 0 keeps a long title from giving a negative offset, and the line below
  // cuts it to the frame.
  bar.replace(static_cast<std::size_t>(std::max((inner - static_cast<int>(title.size())) / 2, 0)),
              title.size(), title);
  t.sayAttr(w.top + 1, w.left + 1, bar.substr(0, static_cast<std::size_t>(inner)),
            tk.attrOf(kTitle));
  t.sayAttr(w.top + 2, w.left + 1, std::string("  L  M  M  J  V  S  D").append(inner - 21, ' '),
            tk.attrOf(kBright));
  // Blanks the whole day area first, or days of a longer month would stay visible under a shorter
  // one.
  for (int r = w.top + 3; r < w.bottom; ++r)
    t.sayAttr(r, w.left + 1, std::string(static_cast<std::size_t>(inner), ' '), tk.attrOf(kNormal));
  w.zones = std::vector<MouseZone>{};
  Date first = Date::fromYmd(y, m, 1);
  int row = w.top + 3;
  for (int d = 1; d <= Date::daysInMonth(y, m); ++d) {
    Date day{first.day + d - 1};
    int col = w.left + 2 + mondayIndex(day) * 3;
    // A new row starts on each Monday except the 1st, which belongs on the first row even when it
    // is a Monday.
    if (d > 1 && mondayIndex(day) == 0) ++row;
    // The selection wins over the mark for today when both fall on the same day.
    int slot = day == c.selected ? kSelected : day == c.today ? kLocked : kNormal;
    t.sayAttr(row, col, (d < 10 ? " " : "") + std::to_string(d), tk.attrOf(slot));
    // Each day's zone covers its two digit cells and carries the date itself, so the click handler
    // need not work it out from the position.
    w.zones->push_back(MouseZone{"C", row, col, row, col + 1, Value::date(day)});
  }
  // The first member of each pair is the zone id that the run loop tests; change one only together
  // with the other.
  std::vector<Toolkit::Button> b{{"?", "Help"}, {"f", "Fx"}, {"D", "<<"}, {"d", "<"},
                                 {"H", "Home"}, {"u", ">"},  {"U", ">>"}};
  if (c.buttons.find('E') != std::string::npos) b.push_back({"S", "Enter"});
  if (c.buttons.find('a') != std::string::npos) b.push_back({"a", "An"});
  if (c.buttons.find('l') != std::string::npos) b.push_back({"l", "Lu"});
  if (c.buttons.find('z') != std::string::npos) b.push_back({"z", "Zi"});
  b.push_back({"x", "Esc"});
  tk.bld24MZones(*w.zones, b);
  t.endUpdate();
}

// Slot 13 {today, selected}; slot 14 {row, column of the selected day, buttons}.
void syncSlots(Window& w, const CalRun& c) {
  // Must follow drawMonth, since the position of the selected day is looked up in the zones.
  // Before the first draw there are none, and row and column stay 0.
  w.kindInOut = Value::array({Value::date(c.today), Value::date(c.selected)});
  int row = 0, col = 0;
  if (w.zones)
    for (const auto& z : *w.zones)
      if (z.id == "C" && z.value.isDate() && z.value.date() == c.selected)
        row = z.top, col = z.left;
  w.kindState = Value::array({Value::num(row), Value::num(col), Value::chr(c.buttons)});
}

// Shift-F1 and "Help": the exit keys, the moving keys and the function keys.
void calendarHelp(Toolkit& tk, Window& w) {
  std::vector<WindowRef> pages{
      tk.hlpExitKeys(w),
      tk.newMessage("", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                    std::string("Taste de navigare in calendar"), Value::chr(col::HELP),
                    {"Left      - ziua precedenta", "Right     - ziua urmatoare",
                     "Up        - saptamina precedenta", "Down      - saptamina urmatoare",
                     "PgUp      - luna precedenta", "PgDn      - luna urmatoare",
                     "Ctrl PgUp - anul precedent", "Ctrl PgDn - anul urmator",
                     "Home      - revenire la data de azi"}),
      tk.hlpFuncKeys(w)};
  // Never defined: it serves only as a type tag that picks this help's own instance of
  // lastHelpPage.
  struct CalendarHelp;
  tk.pMessages(pages, lastHelpPage<CalendarHelp>(tk));
}

// Builds the window and its keys without running it. The callbacks hold the shared run state by
// value, so it lives at least as long as they do.
WindowRef makeCalendar(Toolkit& tk, std::string flags, std::optional<int> top,
                       std::optional<int> left, Value palette, std::shared_ptr<CalRun> cp) {
  CalRun& c = *cp;
  if (flags.find('N') == std::string::npos) flags += 'N';
  int t = top.value_or((tk.maxRow() - kCalendarHeight) / 2);
  int l = left.value_or((tk.maxCol() - (kCalendarWidth - 1)) / 2);
  // Clamps the place so the frame stays on screen. The lowest top is maxRow - 11, which puts the
  // bottom edge at maxRow - 1 and leaves the last line free; the right edge may reach maxCol.
  t = std::clamp(t, 0, std::max(tk.maxRow() - kCalendarHeight, 0));
  l = std::clamp(l, 0, std::max(tk.maxCol() - (kCalendarWidth - 1), 0));
  auto w =
      tk.newWindow(std::move(flags), t, l, t + kCalendarHeight - 1, l + kCalendarWidth - 1,
                   std::nullopt, palette.isNil() ? Value::chr("CALENDAR") : std::move(palette));
  tk.setExitKey(
      w.get(),
      Key{key::Esc, c.buttons.empty() ? text::kEscBack : "Esc        - Revenire fara selectie",
          [](Toolkit&, const KeyCall&) { return Value::logical(false); }});
  // Enter becomes an exit key only when there is some button to accept with. The bottom line and
  // the double click later ask for this key to learn whether a day can be accepted.
  if (!c.buttons.empty())
    tk.setExitKey(w.get(), Key{key::Enter, "Enter      - Revenire cu data selectata",
                               [](Toolkit&, const KeyCall&) { return Value::logical(true); }});
  tk.setFuncKey(w.get(), Key{key::ShiftF1, text::kShiftF1Help, [](Toolkit& t, const KeyCall& kc) {
                               if (kc.window) calendarHelp(t, *kc.window);
                               return Value();
                             }});
  syncSlots(*w, c);
  w->postDraw = [cp](Toolkit& tk2, Window& win) {
    drawMonth(tk2, win, *cp);
    syncSlots(win, *cp);
    win.bottomLine = std::string(tk2.isExitKey(&win, key::Enter)
                                     ? "Shift F1-ajutor, ENTER-acceptare, ESC-revenire"
                                     : "Shift F1-ajutor, ESC-revenire");
  };
  // The loop ends with true for an accepted day and false for Esc. Clicks on days and on the
  // buttons that act at once are handled first; the rest goes on as a key.
  w->run = [cp](Toolkit& tk2, Window& win) -> Value {
    CalRun& c = *cp;
    if (!win.has('K')) tk2.setVar("H_DOCOPEL", Value::chr("wcalndr"));
    auto redraw = [&] {
      drawMonth(tk2, win, c);
      syncSlots(win, c);
    };
    for (;;) {
      int k = tk2.inkey(0);
      Toolkit::ZoneHit hit;
      bool click = k == key::LeftDown || k == key::LeftDouble;
      if (click && tk2.mZone(&win, "C", &hit)) {
        Date d = hit.value.date();
        c.selected = d;
        redraw();
        // A double click selects the day and also accepts it, but in a calendar without Enter it
        // only selects.
        if (k == key::LeftDouble && tk2.isExitKey(&win, key::Enter)) return Value::logical(true);
        continue;
      }
      if (click && tk2.mZone(&win, "?")) {
        calendarHelp(tk2, win);
        continue;
      }
      if (click && tk2.mZone(&win, "f")) {
        tk2.fx(&win);
        continue;
      }
      if (click && tk2.mZone(&win, "x")) return Value::logical(false);
      if (click && tk2.mZone(&win, "S")) return Value::logical(true);
      for (char p : {'a', 'l', 'z'})
        if (click && tk2.mZone(&win, std::string(1, p))) {
          // Remembers which filter button was used, so that hCalendar can type only that part of
          // the date.
          c.part = p;
          return Value::logical(true);
        }
      // The arrow and Home buttons are turned into their keys and take the same path as the
      // keyboard below.
      if (click) {
        if (tk2.mZone(&win, "D"))
          k = key::CtrlPgUp;
        else if (tk2.mZone(&win, "d"))
          k = key::PgUp;
        else if (tk2.mZone(&win, "u"))
          k = key::PgDn;
        else if (tk2.mZone(&win, "U"))
          k = key::CtrlPgDn;
        else if (tk2.mZone(&win, "H"))
          k = key::Home;
      }
      Key ek;
      // Exit keys come before the moves, so a key registered as an exit key ends the run even if
      // it would also move the date.
      if (tk2.isExitKey(&win, k, &ek))
        return ek.action ? ek.action(tk2, KeyCall{&win, "", 0, ""}) : Value();
      if (auto d = calendarMove(c.selected, c.today, k)) {
        c.selected = *d;
        redraw();
      } else if (k != key::MouseMove) {
        // Reached by unknown keys and by clicks outside the zones; mere mouse movement stays
        // silent.
        tk2.beepKey();
      }
    }
  };
  return w;
}

// Runs one calendar at a time per toolkit. A call made while one is open beeps and returns
// nothing, leaving the open one untouched.
std::optional<Date> runCalendar(Toolkit& tk, const std::shared_ptr<CalRun>& cp,
                                std::optional<int> top, std::optional<int> left) {
  CalGlobal& g = calendarOf(tk);
  if (g.open) {
    tk.beepKey();
    return std::nullopt;
  }
  g.open = true;
  // Clears the flag on every way out, exceptions included; otherwise the calendar could not be
  // opened again.
  struct Closing {
    CalGlobal& g;
    ~Closing() { g.open = false; }
  } closing{g};
  // Each coordinate is chosen on its own: the caller's, else the last one used, else the centre.
  auto w = makeCalendar(tk, "", top ? top : g.top, left ? left : g.left, Value(), cp);
  Value v = tk.popupWindow(w);
  // The place is kept even after Esc, whereas the date below is kept only when accepted.
  g.top = w->top;
  g.left = w->left;
  if (!v.logical()) return std::nullopt;
  g.last = cp->selected;
  return cp->selected;
}

}  // namespace

Date addMonths(Date d, int months) {
  int y = d.year(), m = d.month() - 1 + months, day = d.dayOfMonth();
  // The month is counted from 0 here, and the year must round down for negative values. January
  // 2024 less one month gives m = -1: (11 + 1) / 12 = 1 year back, and the next line turns -1 into
  // month 12, so December 2023.
  y += m >= 0 ? m / 12 : -((11 - m) / 12);
  m = ((m % 12) + 12) % 12 + 1;
  // Limits the day to the target month's length: 31 January plus one month is 29 February in 2024
  // and 28 in 2023.
  return Date::fromYmd(y, m, std::min(day, Date::daysInMonth(y, m)));
}

// Day and week moves work on the running day number, so they cross month and year ends without
// special care. An empty result tells the caller that the key is not a move.
std::optional<Date> calendarMove(Date s, Date today, int k) {
  switch (k) {
    case key::Left:
      return Date{s.day - 1};
    case key::Right:
      return Date{s.day + 1};
    case key::Up:
      return Date{s.day - 7};
    case key::Down:
      return Date{s.day + 7};
    case key::PgUp:
      return addMonths(s, -1);
    case key::PgDn:
      return addMonths(s, 1);
    case key::CtrlPgUp:
      return addMonths(s, -12);
    case key::CtrlPgDn:
      return addMonths(s, 12);
    case key::Home:
      return today;
  }
  return std::nullopt;
}

std::string formatFilterDate(Date d, const std::string& format, char part) {
  int y = d.year(), m = d.month(), day = d.dayOfMonth();
  bool four = format.find("aaaa") != std::string::npos;
  bool hasYear = format.find("aa") != std::string::npos;
  std::string year = four ? std::to_string(y) : two(y);
  if (part == 'a') return year;
  // With a year in the format the month is typed as "2024.02", always with a point; without one it
  // is just "02".
  if (part == 'l') return hasYear ? year + "." + two(m) : two(m);
  std::string out = format;
  // Replaces the first occurrence only, and does nothing when the format lacks that part.
  auto rep = [&](const std::string& from, const std::string& to) {
    auto p = out.find(from);
    if (p != std::string::npos) out.replace(p, from.size(), to);
  };
  rep(four ? "aaaa" : "aa", year);
  rep("ll", two(m));
  rep("zz", two(day));
  return out;
}

// Reads each part at the offset it has in the format, so the text must line up with it. For
// "2024.02" in "aaaa.ll" the year is at 0 and the month at 5; the missing day becomes 1.
Date parseFilterDate(const std::string& text, const std::string& format) {
  auto field = [&](const std::string& f) -> int {
    auto p = format.find(f);
    if (p == std::string::npos || p + f.size() > text.size()) return -1;
    try {
      return std::stoi(text.substr(p, f.size()));
    } catch (...) {
      return -1;
    }
  };
  int y = field("aaaa");
  if (y < 0) {
    y = field("aa");
    // Two-digit years below 50 belong to the 2000s, the others to the 1900s: 24 is 2024, 75 is
    // 1975.
    if (y >= 0) y += y < 50 ? 2000 : 1900;
  }
  int m = field("ll"), d = field("zz");
  return Date::fromYmd(y < 0 ? 2000 : y, m < 1 ? 1 : m, d < 1 ? 1 : d);
}

void setCalendarTarget(Toolkit& tk, DateTarget target) {
  calendarOf(tk).target = std::move(target);
}

std::optional<Date> calendar(Toolkit& tk, std::optional<int> top, std::optional<int> left,
                             std::optional<Date> date, Date today) {
  auto cp = std::make_shared<CalRun>();
  CalRun& c = *cp;
  c.today = today.empty() ? systemToday() : today;
  std::optional<std::function<std::string(Date)>> format;
  std::optional<Date> fieldDate;  // the date field's value, when it has one
  // The target is asked before the window opens, while the field's own window is still the active
  // one. An installed target decides alone: if it returns nothing, the form field is not tried.
  if (calendarOf(tk).target) {
    format = calendarOf(tk).target(tk);
  } else if (auto field = activeDateTarget(tk)) {
    format = field->format;
    fieldDate = field->value;
  }
  // Without a field to receive the date there is no Enter button, and the calendar is for viewing
  // only.
  if (format) c.buttons = "E";
  // Starting day in order of preference: the caller's date, the field's value, the last accepted
  // day, today.
  c.selected = date && !date->empty()         ? *date
               : fieldDate                    ? *fieldDate
               : !calendarOf(tk).last.empty() ? calendarOf(tk).last
                                              : c.today;
  auto chosen = runCalendar(tk, cp, top, left);
  if (chosen && format) {
    // Ctrl-Y must be queued ahead of the text, as the keys are read in that order.
    tk.term().stuff(key::CtrlY);
    tk.term().stuffText((*format)(*chosen));
  }
  return chosen;
}

std::optional<Date> hCalendar(Toolkit& tk, std::optional<int> top, std::optional<int> left,
                              const std::string& filterText, const std::string& format,
                              Date today) {
  auto cp = std::make_shared<CalRun>();
  CalRun& c = *cp;
  c.today = today.empty() ? systemToday() : today;
  c.selected = parseFilterDate(filterText, format);
  if (c.selected.empty()) c.selected = c.today;
  c.buttons = "E";
  // A part gets its button only where it makes sense: the year when a point follows it, the day
  // when a point precedes it. Thus "aaaa.ll" offers An and Lu, and a plain "ll" only Lu.
  if (format.find("aa.") != std::string::npos) c.buttons += 'a';
  if (format.find("ll") != std::string::npos) c.buttons += 'l';
  if (format.find(".zz") != std::string::npos) c.buttons += 'z';
  auto chosen = runCalendar(tk, cp, top, left);
  if (chosen) {
    tk.term().stuff(key::CtrlY);
    // Zi and Enter both type the whole format; for 9 February 2024 in "aaaa.ll.zz", Lu types
    // "2024.02" and An "2024".
    tk.term().stuffText(formatFilterDate(*chosen, format, c.part == 'z' ? 0 : c.part));
  }
  return chosen;
}

// Only builds the window: the open flag, the remembered position and the hand-back belong to the
// calls above and are not touched here.
WindowRef newCalendar(Toolkit& tk, std::string flags, std::optional<int> top,
                      std::optional<int> left, Value palette, Date today, Date selected,
                      std::string buttons) {
  auto cp = std::make_shared<CalRun>();
  cp->today = today.empty() ? systemToday() : today;
  cp->selected = selected.empty() ? cp->today : selected;
  cp->buttons = std::move(buttons);
  return makeCalendar(tk, std::move(flags), top, left, std::move(palette), cp);
}

void installCalendarKey(Toolkit& tk) {
  tk.setGlobalKey(Key{key::shiftF(9), "Shift F9   - Calendar", [](Toolkit& t, const KeyCall&) {
                        // The returned date is not needed, since calendar() has already queued the
                        // text for the field.
                        calendar(t);
                        return Value();
                      }});
}

}  // namespace qv::ui
