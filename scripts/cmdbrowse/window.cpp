// The command browser (see window.h).
#include "scripts/cmdbrowse/window.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "platform/os/env.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/cmdbrowse/ops.h"
#include "scripts/cmdbrowse/rules.h"
#include "scripts/cmdbrowse/save.h"
#include "scripts/devtools/editor.h"
#include "scripts/devtools/menu.h"
#include "ui/browse/browse.h"
#include "ui/browse/filemenu.h"
#include "ui/form/field_input.h"
#include "ui/form/form.h"
#include "ui/form/record_save.h"
#include "ui/memo/memoedit.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::scripts {

namespace {

// Shows the gcmd table in a browse under a menu bar and hands the chosen operations to functions
// that work on a CommandDesk. opGcmd is the way in: with an operation letter it goes through
// withCommandDesk, without one it opens the table and enters runCommandBrowser. While a browser
// runs, the BrowserSession kept in the runtime points at its desk and window, so withCommandDesk
// works on the same table and view. The table has one current record shared by its users, so
// codeExists restores it after a scan and the menu actions position it before an operation.
constexpr int kMemoWidth = 250;

// Scans the records one by one, skipping deleted ones, and compares without trailing blanks, so
// "ABC" matches a stored "ABC   ". The scan moves the table that the browser and form are using,
// hence the return to the starting record.
bool codeExists(table::Table& t, const std::string& code) {
  int pCod = t.fieldPos(col::COD);
  std::uint32_t keep = t.recNo();
  bool found = false;
  std::string want = rtrimBlanks(code);
  for (std::uint32_t r = 1; r <= t.lastRec() && !found; ++r)
    found = t.goTo(r).ok() && !t.deleted() && rtrimBlanks(t.get(pCod).str()) == want;
  (void)t.goTo(keep);
  return found;
}

// 'E' and 'O' both fall to the default and share the modify title.
std::string modeTitle(char mode) {
  switch (mode) {
    case 'V':
      return "VIZUALIZARE COMANDA";
    case 'A':
      return "ADAUGARE COMANDA";
    case 'D':
      return "STERGERE COMANDA";
    default:
      return "MODIFICARE COMANDA";
  }
}

// Joins the trimmed codes of the live records into one string: records "U" and "I" give "UI". An
// undefined, removed or unopenable table gives "", which commandForm takes as leave to skip the
// letters check.
std::string knownApplications(Runtime& rt) {
  int slot = slotOf(rt, "apl");
  auto& reg = coreState(rt).registry;
  // Slots count from 1, so slot 1 is reg[0] and a slot equal to the size is the last valid one.
  if (slot <= 0 || static_cast<std::size_t>(slot) > reg.size()) return "";
  const auto& e = reg[static_cast<std::size_t>(slot - 1)];
  std::unique_ptr<table::Table> t;
  table::OpenMode mode;
  mode.readOnly = true;
  if (e.removed || e.file.empty() ||
      !table::Table::open(runEnv(rt), e.file + ".DBF", mode, nullptr, &t).ok())
    return "";
  std::string out;
  int pCode = t->fieldPos(col::CODE);
  // A pCode that is not positive stops the loop before the first read and leaves the result empty.
  for (Status st = t->goTop(); pCode > 0 && st.ok() && !t->eof(); st = t->skip(1))
    if (!t->deleted()) out += rtrimBlanks(t->get(pCode).str());
  return out;
}

// The browser open in this run: its desk and browse window.
struct BrowserSession {
  CommandDesk* desk = nullptr;
  ui::Window* browse = nullptr;
};
// A session with a null desk means that no browser is open in this run.
BrowserSession& browserSession(Runtime& rt) {
  return rt.ext<BrowserSession>();
}

// Returns null for a table that is undefined, removed, without a file name or impossible to open;
// showing the message is left to the caller. The caller owns the table and must keep it alive as
// long as any desk refers to it.
std::unique_ptr<table::Table> openCommandTable(Runtime& rt) {
  int slot = slotOf(rt, "gcmd");
  auto& reg = coreState(rt).registry;
  std::unique_ptr<table::Table> t;
  if (slot <= 0 || static_cast<std::size_t>(slot) > reg.size()) return nullptr;
  const auto& e = reg[static_cast<std::size_t>(slot - 1)];
  if (e.removed || e.file.empty() ||
      !table::Table::open(runEnv(rt), e.file + ".DBF", {}, nullptr, &t).ok())
    return nullptr;
  return t;
}

// The table on the first live record of `code` (trimmed), else the first one.
void placeOnCommand(table::Table& t, const std::string& code) {
  std::string want = rtrimBlanks(code);
  int pCod = t.fieldPos(col::COD);
  // An empty code must not be searched for, as it would match a live record whose code is blank.
  if (!want.empty())
    for (std::uint32_t r = 1; r <= t.lastRec(); ++r)
      if (t.goTo(r).ok() && !t.deleted() && rtrimBlanks(t.get(pCod).str()) == want) return;
  (void)t.goTop();
}

// F1 on "Aplicatii": the applications' pick list hands the code back.
void pickApplicationIntoField(Runtime& rt, int top, int left) {
  // A runtime without HLP_APL registered makes the key do nothing.
  if (!rt.registry().find("HLP_APL")) return;
  std::vector<Value> args{Value::num(top), Value::num(left), Value::num(top + 10)};
  (void)rt.callFunction("HLP_APL", args);
}

}  // namespace

// Makes at most 50 attempts and then returns the last one, stable or not. If the first goTo fails,
// the fields stay at their defaults and *counter is not written, so callers should initialise it.
CommandFields readCommandRecord(table::Table& t, double* counter) {
  CommandFields f;
  std::uint32_t rec = t.recNo();
  for (int tries = 0; tries < 50; ++tries) {
    if (!t.goTo(rec).ok()) break;
    double before = t.get(t.fieldPos(col::NB_UPD)).num();
    f.cod = t.get(t.fieldPos(col::COD)).str();
    f.nume = t.get(t.fieldPos(col::NUME)).str();
    f.aplic = t.get(t.fieldPos(col::APLIC)).str();
    // The columns are numbered from 1: expl[0] comes from EXPL1.
    for (std::size_t i = 0; i < f.expl.size(); ++i)
      f.expl[i] = t.get(t.fieldPos("EXPL" + std::to_string(i + 1))).str();
    f.desch = t.get(t.fieldPos(col::DESCH)).logical() ? "D" : "N";
    f.cmd = t.get(t.fieldPos(col::CMD)).str();
    // Positions again before the second counter read, so that the comparison is not made against
    // values already fetched. If another user's save moves the counter from 4 to 5 in between, the
    // two differ and the whole record is read again.
    if (!t.goTo(rec).ok()) break;
    *counter = t.get(t.fieldPos(col::NB_UPD)).num();
    if (*counter == before) break;
  }
  return f;
}

bool commandForm(ui::Toolkit& tk, table::Table& gcmd, char mode, const std::string& known,
                 CommandFields& fields, const CommandFormKeys& keys) {
  // Works on a padded copy, so the caller's fields change only when the form is accepted.
  CommandFields f = fields.padded();
  bool edit = mode == 'A' || mode == 'E';
  // An edited command that already names a wrong application says so at once.
  if (mode == 'E' && !known.empty() && unknownApplication(f.aplic, known))
    tk.mesErr(kUnknownApplication);
  // The form items edit these shared values, not f. They are copied back at the end, after the
  // memo has been accepted too.
  auto cod = std::make_shared<Value>(Value::chr(f.cod));
  auto nume = std::make_shared<Value>(Value::chr(f.nume));
  auto aplic = std::make_shared<Value>(Value::chr(f.aplic));
  auto desch = std::make_shared<Value>(Value::chr(f.desch));
  std::vector<std::shared_ptr<Value>> expl;
  for (const auto& e : f.expl) expl.push_back(std::make_shared<Value>(Value::chr(e)));

  std::vector<ui::FormItem> items;
  // Adds a label and its input field at one row and returns the field, so that the caller can
  // replace or add checks. A false preValidate keeps the cursor out, which makes the field display
  // only outside 'A' and 'E'.
  auto field = [&](int row, const char* label, std::shared_ptr<Value> v, int col = 18) {
    items.push_back(ui::sayItem(row, 1, label));
    ui::GetRef g = ui::newGet(label, ui::bindValue(v), row, col);
    g->preValidate = [edit](ui::Get&) { return edit; };
    items.push_back(g);
    return g;
  };
  ui::GetRef gCod = field(0, "Cod:", cod);
  // Stricter than the check set by field(): the code can be typed for a new command but not
  // altered on an existing one.
  gCod->preValidate = [mode](ui::Get&) { return mode == 'A'; };
  // A malformed code is refused, while an existing one only brings a warning, because the same
  // code may serve different applications. The real duplicate rule is applied at save time.
  // Testing `changed` first avoids a table scan when the user merely passes through the field.
  gCod->postValidate = [&tk, &gcmd](ui::Get& g, bool changed) {
    std::string c = g.bufferValue().str();
    if (!ui::hValid(validCommandCode(c), kBadCode)) return false;
    if (changed && codeExists(gcmd, c)) tk.mesWar(kExistingCode);
    return true;
  };
  field(1, "Denumire:", nume);
  ui::GetRef gAplic = field(2, "Aplicatii:", aplic);
  if (keys.applications) gAplic->cargo.f1 = keys.applications;
  // Captures the letters by value, so the check does not depend on the caller's string.
  gAplic->postValidate = [known](ui::Get& g, bool) {
    return known.empty() ||
           ui::hValid(!unknownApplication(g.bufferValue().str(), known), kUnknownApplication);
  };
  // The four explanation lines take rows 3 to 6, and only the first carries the label.
  for (int i = 0; i < 4; ++i)
    field(3 + i, i == 0 ? "Explicatii  :" : "", expl[static_cast<std::size_t>(i)], 14);
  ui::GetRef gOpen = field(7, "Deschis ? [D,N]:", desch);
  gOpen->postValidate = [](ui::Get& g, bool) {
    std::string v = g.bufferValue().str();
    return ui::hValid(v == "D" || v == "N", kBadOpen);
  };

  auto form = ui::newGetWindow(tk, "", 2, 4, 13, 70, modeTitle(mode), Value(), items);
  bool accepted = true;
  // When editing, the form runs to its end before the memo opens, and leaving it without
  // acceptance skips the memo. In the other modes it is only drawn, stays visible beside the memo
  // and has to be destroyed below.
  if (edit) {
    Value v = tk.popupWindow(form);
    accepted = v.isLogical() && v.logical();
    if (!accepted) return false;
  } else {
    tk.createWindow(form);
  }
  ui::MemoSettings ms;
  ms.mode = edit ? 'E' : 'V';
  ms.lineWidth = kMemoWidth;
  auto memo = ui::newMemo(tk, "", 14, 0, tk.maxRow() - 1, tk.maxCol(), std::string("Comanda"),
                          Value(), f.cmd, ms);
  // In view and open/close modes Enter leaves the memo (accepting the flip).
  if (!edit && mode != 'D')
    tk.setExitKey(memo.get(),
                  ui::Key{key::Enter, kEnterLeaves,
                          [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(true); }});
  if (keys.documentation)
    tk.setFuncKey(memo.get(),
                  ui::Key{key::F1, kDocumentationKey,
                          [help = keys.documentation](ui::Toolkit&, const ui::KeyCall&) {
                            help();
                            return Value();
                          }});
  if (mode == 'D') {
    tk.createWindow(memo);
    // Starts from "N", so deletion needs both a completed question and an explicit "D".
    std::string answer = "N";
    accepted = tk.mesQry(kDeleteQuestion, "DN", answer) && answer == "D";
    tk.destroyWindow(memo);
  } else {
    Value v = tk.popupWindow(memo);
    // 'V' ignores how the memo was left and keeps accepted true: viewing has nothing to refuse.
    if (edit || mode == 'O') accepted = v.isLogical() && v.logical();
    if (edit && accepted) f.cmd = ui::memoText(*memo);
  }
  if (!edit) tk.destroyWindow(form);
  // No field was editable in 'O', so this hands back the padded input with desch not yet flipped;
  // the caller makes that change.
  if (mode == 'O' && accepted) fields = f;
  if (!accepted || !edit) return accepted;
  // Reached only for an accepted 'A' or 'E'. The memo text is already in f, so the remaining
  // fields complete it before the caller's copy is replaced in one step.
  f.cod = cod->str();
  f.nume = nume->str();
  f.aplic = aplic->str();
  f.desch = desch->str();
  for (std::size_t i = 0; i < f.expl.size(); ++i) f.expl[i] = expl[i]->str();
  fields = f.padded();
  return true;
}

// Builds the browse, publishes its desk as the run's session and serves the menu bar until the
// user leaves. The table must outlive the call, since the columns, desk and menu actions hold
// references to it.
void runCommandBrowser(Runtime& rt, ui::Toolkit& tk, table::Table& gcmd, const std::string& known) {
  int pDesch = gcmd.fieldPos(col::DESCH);
  std::vector<ui::FColumn> cols{
      ui::fieldColumn(gcmd, " Cod  ", col::COD, ui::hFcar),
      ui::fieldColumn(gcmd, "           Denumire           ", col::NUME, ui::hFcar),
      ui::fieldColumn(gcmd, "Aplicatii ", col::APLIC, ui::hFcar),
      ui::newFColumn(
          "Desch?",
          [&gcmd, pDesch] { return Value::chr(gcmd.get(pDesch).logical() ? "  D   " : "  N   "); }),
  };
  cols[2].f1 = [&rt](ui::Toolkit&, ui::FColumn&) { pickApplicationIntoField(rt, 7, 10); };
  auto browse = ui::newFileWindow(tk, "", 6, 0, tk.maxRow() - 1, tk.maxCol(), std::nullopt, Value(),
                                  cols, gcmd);
  ui::Window* bw = browse.get();
  CommandDesk desk{rt, tk, gcmd, known};
  // Lets desk functions walk the commands as the browse shows them: true as the argument goes to
  // the top, false steps down one row. A step that does not move exactly one row reports the end.
  desk.listed = [bw](bool first) { return first ? ui::hfGoTop(*bw) : ui::hfSkip(*bw, 1) == 1; };
  // The session is the enclosing one again however the browser ends.
  struct SessionScope {
    BrowserSession& session;
    BrowserSession outer;
    ~SessionScope() { session = outer; }
  } scope{browserSession(rt), browserSession(rt)};
  // Set only after scope has copied the outer session. As scope is declared after browse and desk,
  // it is destroyed first, so the session never keeps pointers to dead locals.
  scope.session = {&desk, bw};
  // Moves the table to the browsed record and returns its number, or 0 when the view is empty or
  // the record cannot be reached. Callers rely on the positioning as much as on the number.
  auto current = [&gcmd, bw]() -> std::uint32_t {
    std::uint32_t rec = ui::browseInfo(*bw).record;
    return rec && gcmd.goTo(rec).ok() ? rec : 0;
  };
  // An operation on the current command; the browse is redrawn after it.
  auto onCurrent = [&, current](std::function<void()> op) {
    // Logical true keeps the menu loop going, even after the beep for a missing record.
    return [&, current, op](ui::Toolkit&, ui::Window&) {
      if (!current()) {
        tk.beepErr();
        return Value::logical(true);
      }
      op();
      ui::hfRefrAll(tk, *bw);
      return Value::logical(true);
    };
  };
  auto edit = [&](EditMode m) { return onCurrent([&desk, m] { (void)editCommand(desk, m); }); };
  // The browse filter is cleared during an add and restored afterwards.
  auto add = [&, current](AddMode m) {
    return [&, current, m](ui::Toolkit&, ui::Window&) {
      // Only a copy needs a source record; creating and importing also work in an empty browse.
      if (m == AddMode::Copy && !current()) {
        tk.beepErr();
        return Value::logical(true);
      }
      std::vector<std::string> filters;
      auto* fc = ui::browseColumns(*bw);
      // Takes each column's filter out and remembers it by position, so the saved list lines up
      // with the columns when they are restored.
      if (fc)
        for (auto& c : *fc) filters.push_back(std::exchange(c.filter, std::string()));
      std::uint32_t added = addCommand(desk, m);
      if (fc)
        for (std::size_t i = 0; i < fc->size() && i < filters.size(); ++i)
          (*fc)[i].filter = filters[i];
      // addCommand returns the new record number, or 0 when nothing was added. The filters are
      // back in place before either redraw.
      if (added)
        ui::hfRefrPos(tk, *bw, added);
      else
        ui::hfRefrAll(tk, *bw);
      return Value::logical(true);
    };
  };
  std::vector<ui::BCmd> bar{
      ui::newBCmd("Vizualizare", onCurrent([&desk] { (void)viewCommand(desk); })),
      ui::newBCmd("Modificare", {ui::newPCmd("Cu editor extern", edit(EditMode::External)),
                                 ui::newPCmd("Cu editor intern", edit(EditMode::Internal)),
                                 ui::newPCmd("Import", edit(EditMode::Import)),
                                 ui::newPCmd("Deschide/Inchide", edit(EditMode::OpenClose))}),
      ui::newBCmd("Adaugare", {ui::newPCmd("Creare", add(AddMode::Create)),
                               ui::newPCmd("Copiere", add(AddMode::Copy)),
                               ui::newPCmd("Import", add(AddMode::Import))}),
      ui::newBCmd("Stergere", onCurrent([&desk] { (void)deleteCommand(desk); })),
      ui::newBCmd("Export", onCurrent([&desk] { (void)exportCommand(desk); })),
      ui::newBCmd("Listare selectiva",
                  [&](ui::Toolkit&, ui::Window&) {
                    // Listing walks the table through desk.listed, so the record is noted first
                    // and the browse is put back on it afterwards.
                    std::uint32_t keep = gcmd.recNo();
                    (void)printCommands(desk);
                    ui::hfRefrPos(tk, *bw, keep);
                    return Value::logical(true);
                  }),
      ui::newBCmd("Esc-revenire", [](ui::Toolkit&, ui::Window&) { return Value::logical(false); }),
  };
  auto menu = ui::newMenuBar(tk, "", 1, 0, tk.maxCol(), std::string(kCommandsTitle),
                             Value::chr("MENU"), bar);
  // Only a logical false, as returned by "Esc-revenire", ends the loop early; other results show
  // the menu again. The guard bounds the number of rounds.
  for (int guard = 0; guard < 100000; ++guard) {
    Value v = ui::fileMenu(tk, browse, menu);
    if (v.isLogical() && !v.logical()) break;
  }
}

// The settings count only when their application code equals H_APPLCODE without trailing blanks. A
// variable that is not text is taken as "", which matches settings with a blank application code.
std::string settingsCommand(Runtime& rt) {
  EditorSettings s = readEditorSettings(runEnv(rt), editorSettingsFile(rt));
  Value appl = rt.getVar("H_APPLCODE");
  std::string mine = appl.isText() ? rtrimBlanks(appl.str()) : std::string();
  if (s.commandCode.empty() || rtrimBlanks(s.applCode) != mine) return "";
  return s.commandCode;
}

bool opGcmd(Runtime& rt, const std::string& operation) {
  ui::Toolkit* tk = ui::uiOf(rt);
  std::string op = rtrimBlanks(operation);
  if (!devToolsGate(rt)) return false;
  if (!op.empty()) {
    // Unknown letters are turned away before any table is opened or desk built.
    if (op != "V" && op != "A" && op != "E" && op != "D") return false;
    return withCommandDesk(rt, [&rt, &op](CommandDesk& d) {
      // The access test runs once a desk exists, so a missing table is reported before a refused
      // right.
      if (!x_AccesTest(rt, op)) return false;
      if (op == "A") return addCommand(d, AddMode::Create) != 0;
      if (op == "V") return viewCommand(d);
      if (op == "E") return editCommand(d, EditMode::Internal);
      return deleteCommand(d);
    });
  }
  // Owned here for the whole browser run, because the desk holds only a reference.
  std::unique_ptr<table::Table> t = openCommandTable(rt);
  if (!t || !tk) {
    if (tk) tk->mesErr(kNoCommandTable, 0);
    return false;
  }
  // Entering the browser needs just the view right.
  if (!x_AccesTest(rt, "V")) return false;
  placeOnCommand(*t, settingsCommand(rt));
  runCommandBrowser(rt, *tk, *t, knownApplications(rt));
  return true;
}

// Looks for a desk in three places: the open browser, the gcmd work area, then a table opened for
// this call. A desk from the last two lives only until f returns, so f must not keep a reference
// to it.
bool withCommandDesk(Runtime& rt, const std::function<bool(CommandDesk&)>& f) {
  if (!devToolsGate(rt)) return false;
  BrowserSession& session = browserSession(rt);
  if (session.desk) {
    std::uint32_t rec = ui::browseInfo(*session.browse).record;
    // An empty view stands on no command: the phantom record past the end.
    table::Table& t = session.desk->gcmd;
    (void)t.goTo(rec ? rec : t.lastRec() + 1);
    // The result is held back until the browse is redrawn, since f may have changed or moved the
    // records it shows.
    bool ok = f(*session.desk);
    ui::hfRefrAll(session.desk->tk, *session.browse);
    return ok;
  }
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return false;
  CoreState& cs = coreState(rt);
  // An open work area keeps its own position: its current record is the command, and the editor
  // settings are not consulted.
  if (int area = cs.areas.areaOf("gcmd"); area > 0 && cs.areas.table(area)) {
    CommandDesk desk{rt, *tk, *cs.areas.table(area), knownApplications(rt)};
    return f(desk);
  }
  std::unique_ptr<table::Table> t = openCommandTable(rt);
  if (!t) {
    tk->mesErr(kNoCommandTable, 0);
    return false;
  }
  // A freshly opened table has no position chosen by the user, so the command named in the
  // settings supplies one.
  placeOnCommand(*t, settingsCommand(rt));
  CommandDesk desk{rt, *tk, *t, knownApplications(rt)};
  return f(desk);
}

}  // namespace qv::scripts
