// The core's hooks filled by the toolkit (see core_hooks.h).
#include "ui/toolkit/core_hooks.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/columns/columns.h"
#include "core/company.h"
#include "core/core_screen.h"
#include "core/core_state.h"
#include "core/register_records.h"
#include "core/scramble.h"
#include "core/startup.h"
#include "core/tables.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/form/form.h"
#include "ui/memo/memoedit.h"
#include "ui/toolkit/frames.h"
#include "ui/toolkit/optionbox.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {
namespace {

// The terminal as the start-up found it, given back by the shutdown.
struct StartScreen {
  // Stays false until the first save, and the restore does nothing while it is false.
  bool saved = false;
  std::string image;
  int row = 0, shape = 1;
  std::string colour;
};

int optionWindow(Toolkit& tk, const OptionRequest& r) {
  auto w = newOptions(tk, r.kind, std::nullopt, std::nullopt,
                      r.title.empty() ? std::nullopt : std::optional<std::string>(r.title),
                      Value::chr(r.palette), r.lines, r.buttons, r.defaultButton);
  Value v = tk.popupWindow(w);
  // An abandoned window gives 0, so callers can tell it from a chosen button.
  if (!v.logical()) return 0;
  return optionsChoice(*w);
}

}  // namespace

// `answer` goes in as the proposed letter and comes back as the one given. A false return from
// mesQry counts as "no", whatever letter `answer` then holds.
bool saveQuestion(Toolkit& tk, const std::string& question) {
  std::string answer = "D";
  return tk.mesQry(question, "DN", answer) && answer == "D";
}

namespace {

// The hooks keep plain pointers to the toolkit and its terminal, so `tk` must outlive their use.
// `start` and `bottom` are shared pointers because several hooks work on the same saved state, and
// copies of a hook must see it too.
void installScreen(Runtime& rt, Toolkit& tk) {
  Toolkit* t = &tk;
  term::Terminal* term = &tk.term();
  auto start = std::make_shared<StartScreen>();
  auto bottom = std::make_shared<std::vector<std::string>>();
  CoreScreen s;
  s.optionWindow = [t](const OptionRequest& r) { return optionWindow(*t, r); };
  s.alert = [t](const std::string& text, const std::vector<std::string>& buttons) {
    OptionRequest r;
    // A semicolon in the text starts a new line of the window: "a;b" shows two.
    r.lines = splitAt(text, ';');
    r.buttons = buttons;
    return optionWindow(*t, r);
  };
  s.messageLine = [t, term](std::string_view text) {
    if (text.empty())
      term->clear(term->maxRow(), 0, term->maxRow(), term->maxCol());
    else
      t->mesHlp(text);
    term->flush();
  };
  // Saved rows form a stack, so saves may nest. Each restore takes the latest image, and one
  // without a matching save does nothing.
  s.saveBottomRow = [term, bottom] {
    bottom->push_back(term->save(term->maxRow(), 0, term->maxRow(), term->maxCol()));
  };
  s.restoreBottomRow = [term, bottom] {
    if (bottom->empty()) return;
    term->restore(term->maxRow(), 0, term->maxRow(), term->maxCol(), bottom->back());
    bottom->pop_back();
    term->flush();
  };
  // Without a terminal nobody presses a key, but the core's waits between
  // retries still last their time: another workstation is being waited for.
  s.keyWait = [t, term](double seconds) {
    // Keys already queued are still read through inkey(), even in a batch run.
    if (t->batch() && !term->keysWaiting()) {
      // A wait without a time limit would never end here, so it is answered with Esc at once.
      if (seconds <= 0) return static_cast<int>(key::Esc);
      if (t->hooks().idle) t->hooks().idle("<");
      // Seconds become milliseconds, rounded to the nearest: 0.5 gives 500. The idle hook is
      // called before and after the sleep, and the 0 returned means that no key came.
      term->sleep(static_cast<long>(seconds * 1000 + 0.5));
      if (t->hooks().idle) t->hooks().idle(">");
      return 0;
    }
    return t->inkey(seconds);
  };
  struct Box {
    // A `bottom` of -1 means that no box is on the screen.
    int top = 0, left = 0, bottom = -1, right = -1;
    std::string under;  // the cells the box covers
  };
  s.waitBox = [term, box = std::make_shared<Box>()](const std::vector<std::string>& lines) {
    // The old box comes off before the new one is measured and saved. Otherwise `under` would hold
    // cells of the old box, and they would reappear later. An empty list stops after this removal.
    if (box->bottom >= 0) term->restore(box->top, box->left, box->bottom, box->right, box->under);
    box->bottom = -1;
    if (!lines.empty()) {
      std::size_t wide = 0;
      for (const std::string& l : lines) wide = std::max(wide, l.size());
      // The width adds a border and a blank on either side, the height the two border rows, both
      // capped at the screen. On 25 by 80, one line of 11 characters gives w = 15 and h = 3: rows
      // 11 to 13, columns 32 to 46.
      const int w = std::min(static_cast<int>(wide) + 4, term->maxCol() + 1);
      const int h = std::min(static_cast<int>(lines.size()) + 2, term->maxRow() + 1);
      box->top = (term->maxRow() + 1 - h) / 2;
      box->left = (term->maxCol() + 1 - w) / 2;
      box->bottom = box->top + h - 1;
      box->right = box->left + w - 1;
      box->under = term->save(box->top, box->left, box->bottom, box->right);
      term->clear(box->top, box->left, box->bottom, box->right);
      term->box(box->top, box->left, box->bottom, box->right, frames::kSingle);
      // The loop is bound by the height and not by the number of lines, so a capped box drops the
      // lines that do not fit: 30 lines on 25 rows show 23.
      for (int i = 0; i + 2 < h; ++i)
        term->say(box->top + 1 + i, box->left + 2,
                  lines[static_cast<std::size_t>(i)].substr(0, static_cast<std::size_t>(w - 4)));
    }
    term->flush();
  };
  s.errorTone = [t] { t->beepErr(); };
  s.saveStartScreen = [term, start] {
    start->saved = true;
    start->image = term->save(0, 0, term->maxRow(), term->maxCol());
    start->row = term->row();
    start->shape = term->shape();
    start->colour = term->colourText();
  };
  s.restoreStartScreen = [term, start] {
    if (!start->saved) return;
    term->restore(0, 0, term->maxRow(), term->maxCol(), start->image);
    term->setColour(start->colour);
    term->setShape(start->shape);
    // The cursor returns to its saved row, but to column 0.
    term->setPos(start->row, 0);
    term->flush();
  };
  // Gives an empty string until a start screen has been saved.
  s.startScreen = [start] { return start->image; };
  s.suspend = [term] { term->suspend(); };
  s.resume = [term] { term->resume(); };
  s.screenRows = [t] { return screenRows(*t); };
  setCoreScreen(rt, std::move(s));
}

// The splash, the palettes and the screen-demo hook of the start-up and the
// shutdown.
void installStartHooks(Runtime& rt, Toolkit& tk) {
  Runtime* r = &rt;
  Toolkit* t = &tk;
  splashHook(*r) = [r, t](const std::vector<std::string>& lines) { showSplash(*r, *t, lines); };
  CoreState& cs = coreState(rt);
  cs.loadColors = [t](const std::string& dir, const std::string& set) { t->loadColors(dir, set); };
  // H_DEMOSCREEN of the edition, when the program registered one.
  cs.demoScreen = [r](const Value& first, const std::string& when) {
    // The look-up is made at each call, so a function registered after this installation is still
    // found. Without one the hook does nothing.
    if (!r->registry().find("H_DEMOSCREEN")) return;
    std::vector<Value> args{first, Value::chr(when)};
    r->callFunction("H_DEMOSCREEN", args);
  };
}

}  // namespace

Value pickApplication(Runtime& rt, Toolkit& tk, const ApplicationPick& p) {
  // h_UseAlias fills this array and h_CloseAlias reads it at the end, so the same one must reach
  // both.
  auto save = std::make_shared<ArrayData>();
  CoreState& cs = coreState(rt);
  int area = cs.areas.current();
  if (!h_UseAlias(rt, {"apl"}, save.get(), "R")) {
    // The caller's area is selected again on failure as well, and the nil result reads like an
    // abandoned list.
    cs.areas.select(area);
    return Value();
  }
  table::Table& t = *cs.areas.table();
  std::string title = "Alegere fisier culori";
  if (!p.colour)
    for (const CatalogueEntry& e : cs.registry)
      if (!e.removed && e.alias == "apl") title = e.title;
  std::vector<FColumn> cols;
  if (p.colour) cols.push_back(fieldColumn(t, " Fisier culori ", col::COLOR, hFcar));
  cols.push_back(fieldColumn(t, " Cod ", col::CODE, hFcar));
  cols.push_back(fieldColumn(t, "  Nume DOS     ", col::EXE_FILE, hFcar));
  // The list starts on the current value.
  const char* field = p.colour ? col::COLOR : col::CODE;
  int pos = t.fieldPos(field), code = t.fieldPos(col::CODE);
  std::string want = trimBlanks(p.value);
  (void)t.setOrder(0);
  bool placed = false;
  // Finds the first record whose field begins with the wanted value, in record order. An empty
  // value is not searched for, as it would match any record.
  if (!want.empty() && pos > 0)
    for (Status st = t.goTop(); st.ok() && !t.eof(); st = t.skip(1))
      if (t.get(pos).str().rfind(want, 0) == 0) {
        placed = true;
        break;
      }
  // A failed search ends at the end of the file, so the list is started from the top instead.
  if (!placed) (void)t.goTop();
  auto w = newFileWindow(tk, "", p.top, p.left, p.bottom, std::nullopt, title, Value(),
                         std::move(cols), t);
  tk.setExitKey(w.get(), Key{key::Enter, text::kEnterBrowse,
                             [](Toolkit&, const KeyCall&) { return Value::logical(true); }});
  tk.setExitKey(w.get(), Key{key::Esc, text::kEscBrowse,
                             [](Toolkit&, const KeyCall&) { return Value::logical(false); }});
  Value result;
  // Three things must hold: the window ended with Enter, the browse stands on a record, and the
  // table can go there. Otherwise the result stays nil.
  if (tk.popupWindow(w).logical() && browseInfo(*w).record && t.goTo(browseInfo(*w).record).ok()) {
    result = Value::chr(trimBlanks(t.get(pos > 0 ? pos : code).str()));
    // In colour mode the choice travels in the return value alone, and no keys are sent to the
    // calling field.
    if (!p.colour && code > 0) handBack(tk, trimBlanks(t.get(code).str()), readConfirm(tk));
  }
  // The alias is closed while its own area is still selected; the caller's area comes back after
  // that.
  h_CloseAlias(rt, nullptr, save.get());  // the previous record, order and filter come back
  cs.areas.select(area);
  return result;
}

std::vector<std::string> screenRows(Toolkit& tk) {
  term::Terminal& term = tk.term();
  std::vector<std::string> rows;
  // maxRow() and maxCol() are the last indexes, not counts, hence <=. Blanks at the end of a row
  // are kept, so each string is as long as the screen is wide.
  for (int r = 0; r <= term.maxRow(); ++r) {
    std::string line;
    for (int c = 0; c <= term.maxCol(); ++c) line += static_cast<char>(term.cell(r, c).ch);
    rows.push_back(std::move(line));
  }
  return rows;
}

void showSplash(Runtime& rt, Toolkit& tk, const std::vector<std::string>& lines) {
  term::Terminal& term = tk.term();
  term.setColour("w/n");
  term.clear(0, 0, term.maxRow(), term.maxCol());
  std::vector<std::string> title;
  Value idnt = rt.hasVar("H_APPLIDNT") ? rt.getVar("H_APPLIDNT") : Value();
  // Gives an empty string when the variable is not an array, is too short or holds something other
  // than text in that place, so the title needs no checks of its own.
  auto slot = [&idnt](std::size_t i) {
    return idnt.isArray() && idnt.arrayRef()->items.size() > i && idnt.arrayRef()->items[i].isText()
               ? idnt.arrayRef()->items[i].str()
               : std::string();
  };
  // Without a product name in slot 1 the whole title is left out. The last line joins slot 3 and
  // slot 0, in that order.
  if (!slot(1).empty()) title = {slot(1), "", "versiunea " + slot(2), "", slot(3) + " " + slot(0)};
  int width = term.maxCol() + 1;
  for (std::size_t i = 0; i < title.size(); ++i) {  // rows 8 to 12
    const std::string& l = title[i];
    // On 80 columns, "versiunea 0.1.0" has 15 characters and starts at column 32. A line wider
    // than the screen starts at column 0.
    int col = std::max(0, (width - static_cast<int>(l.size())) / 2);
    term.say(8 + static_cast<int>(i), col, l);
  }
  // The box has fixed corners, so a screen without row 23 or column 64 goes without it. Inside are
  // rows 19 to 22, hence four lines, and 39 characters from column 25 end at column 63, just
  // before the border.
  if (term.maxRow() >= 23 && term.maxCol() >= 64) {
    term.box(18, 15, 23, 64, frames::kSingle);
    for (std::size_t i = 0; i < lines.size() && i < 4; ++i)
      term.say(19 + static_cast<int>(i), 25, lines[i].substr(0, 39));
  }
  term.flush();
}

std::optional<std::string> passwordPrompt(Toolkit& tk, const PasswordPrompt& p) {
  // The requested size is a minimum request: the window gets at least 3 rows and room for the
  // field plus 4 columns, and is then centred, with row and column 0 as the lower limit.
  int rows = std::max(p.rows, 3), cols = std::max(p.cols, p.width + 4);
  int top = std::max(0, (tk.maxRow() + 1 - rows) / 2);
  int left = std::max(0, (tk.maxCol() + 1 - cols) / 2);
  // The entry starts as `width` blanks, which gives the field its length.
  auto entry =
      std::make_shared<Value>(Value::chr(std::string(static_cast<std::size_t>(p.width), ' ')));
  // The prompt starts at column 0 and the field one blank after it: a text of 19 characters puts
  // the field at column 20.
  GetRef field = newGet("PAROLA", bindValue(entry), 1, 1 + static_cast<int>(p.text.size()),
                        p.upper ? "@!" : "");
  field->cargo.blind = p.masked;
  WindowRef w = newGetWindow(tk, "", top, left, top + rows - 1, left + cols - 1, std::nullopt,
                             Value::chr(p.palette), {sayItem(1, 0, p.text), field});
  bool ok = tk.popupWindow(w).logical();
  // The text is copied out first because the entry is overwritten next, whether the window was
  // confirmed or left.
  std::string typed = entry->str();
  // No copy stays in the form: the field's own text is overwritten in place.
  wipeText(const_cast<std::string&>(entry->str()));
  *entry = Value::chr(std::string(typed.size(), ' '));
  if (!ok) {
    wipeText(typed);
    return std::nullopt;
  }
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  // The padding blanks are gone by now. A confirmed but blank entry gives an empty string, which
  // callers can tell from the nullopt of an abandoned prompt.
  return typed;
}

// Calls made through these hooks use `rt` and `tk` by pointer, so both must live as long as the
// hooks can be called.
void installCoreUiHooks(Runtime& rt, Toolkit& tk) {
  installScreen(rt, tk);
  installStartHooks(rt, tk);
  Toolkit* t = &tk;
  RecordsUiHooks h;
  h.message = [t](const std::string& m) { t->mesErr(m, 0); };
  // There is a single button, so the result of the window is not read: the call just holds the run
  // until the user has answered.
  h.warn = [t](const std::vector<std::string>& lines) {
    std::vector<std::string> body = lines;
    auto w = newOptions(*t, "OW", std::nullopt, std::nullopt, std::string(" Atentie ! "),
                        Value::chr(col::WARNING), body, {" Continuare "}, 1);
    t->popupWindow(w);
  };
  h.refuse = [t](const std::vector<std::string>& lines) {
    auto w = newOptions(*t, "OE", std::nullopt, std::nullopt, std::string(kAccessRefused),
                        Value::chr("ERROR"), lines, {" Continuare "}, 1);
    t->popupWindow(w);
  };
  h.ask = [t](const PasswordPrompt& p) { return passwordPrompt(*t, p); };
  h.question = [t](const std::string& q) { return saveQuestion(*t, q); };
  Runtime* r = &rt;
  h.pickApplication = [r, t](const ApplicationPick& p) { return pickApplication(*r, *t, p); };
  h.memoWindow = [t](std::string& text, const std::string& title, bool view) -> char {
    MemoSettings ms;
    ms.mode = view ? 'V' : 'E';
    auto w = newMemo(*t, "", std::nullopt, std::nullopt, std::nullopt, std::nullopt, title, Value(),
                     text, ms);
    Value v = t->popupWindow(w);
    // An abandoned window returns 'x' and leaves the caller's text untouched. Otherwise the
    // window's text is written back before 's' is returned.
    if (!v.logical()) return 'x';
    text = memoText(*w);
    return 's';
  };
  // The hooks are moved in, so every field of `h` must be filled before this call.
  setRecordsUiHooks(rt, std::move(h));
  // The refusal of a connection has its own slot outside RecordsUiHooks, so it is set separately.
  linkRefusal(rt) = [t](const std::vector<std::string>& lines) {
    auto w =
        newOptions(*t, "OE", std::nullopt, std::nullopt, std::string(" Conectare nereusita ! "),
                   Value::chr("ERROR"), lines, {" Continuare "}, 1);
    t->popupWindow(w);
  };
}

}  // namespace qv::ui
