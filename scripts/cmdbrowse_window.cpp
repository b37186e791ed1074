// The command browser (see cmdbrowse_window.h).
#include "scripts/cmdbrowse_window.h"

#include <memory>
#include <vector>

#include "core/core_state.h"
#include "platform/os/env.h"
#include "scripts/cmdbrowse_rules.h"
#include "scripts/cmdbrowse_save.h"
#include "ui/browse.h"
#include "ui/field_input.h"
#include "ui/filemenu.h"
#include "ui/form.h"
#include "ui/memoedit.h"
#include "ui/menu.h"
#include "ui/record_save.h"
#include "ui/ui_runtime.h"

namespace qv::scripts {

namespace {

// Browses the gcmd table under a menu bar and carries out the view, edit, add, copy and delete
// actions. opGcmd opens the table and calls runCommandBrowser, whose actions read a record with
// its update counter, show it through commandForm and write only after acceptance. The counter
// read before the form opens is passed on to the save or delete, which refuses if the record has
// changed meanwhile. All steps share the table's current record, so each write names its record
// number instead of trusting the position.
constexpr int kMemoWidth = 250;

// Removes blanks only; tabs and line ends stay.
std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Looks for a live record with this code and then returns the table to where it stood, since the
// browse uses the same table. The loop stops at the first match.
bool codeExists(table::Table& t, const std::string& code) {
  int pCod = t.fieldPos("COD");
  std::uint32_t keep = t.recNo();
  bool found = false;
  std::string want = trimRight(code);
  for (std::uint32_t r = 1; r <= t.lastRec() && !found; ++r)
    found = t.goTo(r).ok() && !t.deleted() && trimRight(t.get(pCod).str()) == want;
  (void)t.goTo(keep);
  return found;
}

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

// Deletes record `record` under its lock when its counter is still `counter`.
bool deleteCommand(ui::Toolkit& tk, table::Table& t, std::uint32_t record, double counter) {
  // Without the lock, another user could save between the counter check and the deletion.
  if (!t.goTo(record).ok() || !t.lockRecord(record).ok()) {
    tk.mesErr(ui::text::kRecordLocked);
    return false;
  }
  bool ok = false;
  // Goes to the record again now that the lock is held, so the check sees its present state. If
  // the form read counter 3 and someone has saved since, the record holds 4 and the deletion is
  // refused.
  if (t.goTo(record).ok() && t.get(t.fieldPos("NB_UPD")).num() == counter && !t.deleted())
    ok = t.deleteRecord().ok() && t.commit(true).ok();
  else
    tk.mesErr(kDeletedElsewhere);
  (void)t.unlockRecord(record);
  return ok;
}

// Appends a blank record for an add and saves `f` into it; a refused save
// deletes the appended record again.
bool addCommand(Runtime& rt, table::Table& t, const CommandFields& f, std::uint32_t* added) {
  // If the append fails there is nothing to undo, and *added is left alone as on every other
  // failure.
  if (!t.append().ok()) return false;
  std::uint32_t rec = t.recNo();
  // The new record starts at counter 0, the value handed to saveCommand below as the one read.
  bool ok = t.put(t.fieldPos("NB_UPD"), Value::num(0)).ok() &&
            t.put(t.fieldPos("COD"), Value::chr(f.padded().cod)).ok() && t.commit(true).ok();
  (void)t.unlockAll();
  // The append's locks are released before this call. The save applies the duplicate rule, so a
  // clash with an open command is found only here, when the record already exists.
  if (ok && saveCommand(rt, t, rec, 0, f) == CommandSave::Saved) {
    *added = rec;
    return true;
  }
  // Best effort: if the record cannot be reached or locked, it stays in the table and the add
  // still returns false.
  if (t.goTo(rec).ok() && t.lockRecord(rec).ok()) {
    (void)t.deleteRecord();
    (void)t.commit(true);
    (void)t.unlockRecord(rec);
  }
  return false;
}

// Collects the application letters from the live records of `apl`. An empty result does not block
// editing: the form then accepts any letters.
std::string knownApplications(Runtime& rt) {
  int slot = slotOf(rt, "apl");
  auto& reg = coreState(rt).registry;
  if (slot <= 0 || static_cast<std::size_t>(slot) > reg.size()) return "";
  const auto& e = reg[static_cast<std::size_t>(slot - 1)];
  std::unique_ptr<table::Table> t;
  table::OpenMode mode;
  // Only codes are read here, so the table is opened without write access.
  mode.readOnly = true;
  if (e.removed || e.file.empty() ||
      !table::Table::open(Env::posix(), e.file + ".DBF", mode, nullptr, &t).ok())
    return "";
  std::string out;
  int pCode = t->fieldPos("CODE");
  for (Status st = t->goTop(); pCode > 0 && st.ok() && !t->eof(); st = t->skip(1))
    if (!t->deleted()) out += trimRight(t->get(pCode).str());
  return out;
}

}  // namespace

// Reads the counter, then the fields, then the counter again, and repeats while the two differ.
// After 50 tries the last reading is returned as it is, and a failed goTo ends the attempts early.
CommandFields readCommandRecord(table::Table& t, double* counter) {
  CommandFields f;
  std::uint32_t rec = t.recNo();
  for (int tries = 0; tries < 50; ++tries) {
    if (!t.goTo(rec).ok()) break;
    double before = t.get(t.fieldPos("NB_UPD")).num();
    f.cod = t.get(t.fieldPos("COD")).str();
    f.nume = t.get(t.fieldPos("NUME")).str();
    f.aplic = t.get(t.fieldPos("APLIC")).str();
    for (std::size_t i = 0; i < f.expl.size(); ++i)
      f.expl[i] = t.get(t.fieldPos("EXPL" + std::to_string(i + 1))).str();
    f.desch = t.get(t.fieldPos("DESCH")).logical() ? "D" : "N";
    f.cmd = t.get(t.fieldPos("CMD")).str();
    if (!t.goTo(rec).ok()) break;
    *counter = t.get(t.fieldPos("NB_UPD")).num();
    if (*counter == before) break;
  }
  return f;
}

// Shows the form and then the memo, and reports whether the user accepted. `fields` is replaced
// only for an accepted 'A' or 'E'; 'V' returns true however the memo is left.
bool commandForm(ui::Toolkit& tk, table::Table& gcmd, char mode, const std::string& known,
                 CommandFields& fields) {
  CommandFields f = fields.padded();
  bool edit = mode == 'A' || mode == 'E';
  auto cod = std::make_shared<Value>(Value::chr(f.cod));
  auto nume = std::make_shared<Value>(Value::chr(f.nume));
  auto aplic = std::make_shared<Value>(Value::chr(f.aplic));
  auto desch = std::make_shared<Value>(Value::chr(f.desch));
  std::vector<std::shared_ptr<Value>> expl;
  for (const auto& e : f.expl) expl.push_back(std::make_shared<Value>(Value::chr(e)));

  std::vector<ui::FormItem> items;
  auto field = [&](int row, const char* label, std::shared_ptr<Value> v, int col = 18) {
    items.push_back(ui::sayItem(row, 1, label));
    ui::GetRef g = ui::newGet(label, ui::bindValue(v), row, col);
    // Outside add and modify no field can be entered, so the form serves as a plain display.
    g->preValidate = [edit](ui::Get&) { return edit; };
    items.push_back(g);
    return g;
  };
  ui::GetRef gCod = field(0, "Cod:", cod);
  gCod->preValidate = [mode](ui::Get&) { return mode == 'A'; };
  // The code's shape is enforced, but an existing code is only pointed out: commands for different
  // applications may share one.
  gCod->postValidate = [&tk, &gcmd](ui::Get& g, bool changed) {
    std::string c = g.bufferValue().str();
    if (!ui::hValid(validCommandCode(c), kBadCode)) return false;
    if (changed && codeExists(gcmd, c)) tk.mesWar(kExistingCode);
    return true;
  };
  field(1, "Denumire:", nume);
  ui::GetRef gAplic = field(2, "Aplicatii:", aplic);
  gAplic->postValidate = [known](ui::Get& g, bool) {
    return known.empty() ||
           ui::hValid(!unknownApplication(g.bufferValue().str(), known), kUnknownApplication);
  };
  for (int i = 0; i < 4; ++i)
    field(3 + i, i == 0 ? "Explicatii  :" : "", expl[static_cast<std::size_t>(i)], 14);
  ui::GetRef gOpen = field(7, "Deschis ? [D,N]:", desch);
  gOpen->postValidate = [](ui::Get& g, bool) {
    std::string v = g.bufferValue().str();
    return ui::hValid(v == "D" || v == "N", kBadOpen);
  };

  auto form = ui::newGetWindow(tk, "", 2, 4, 11, 70, modeTitle(mode), Value(), items);
  bool accepted = true;
  // An edit runs the form first and the memo second, and both must be accepted. For view and
  // delete the form is just drawn, to stay on screen with the memo.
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
  auto memo = ui::newMemo(tk, "", 13, 0, tk.maxRow() - 1, tk.maxCol(), std::string("Comanda"),
                          Value(), f.cmd, ms);
  // The memo is drawn without being run, so the script is visible while the question is asked. The
  // answer starts as "N" and must become "D" to delete.
  if (mode == 'D') {
    tk.createWindow(memo);
    std::string answer = "N";
    accepted = tk.mesQry(kDeleteQuestion, "DN", answer) && answer == "D";
    tk.destroyWindow(memo);
  } else {
    Value v = tk.popupWindow(memo);
    if (edit) {
      accepted = v.isLogical() && v.logical();
      if (accepted) f.cmd = ui::memoText(*memo);
    }
  }
  if (!edit) tk.destroyWindow(form);
  // View and delete end here without copying anything back.
  if (!accepted || !edit) return accepted;
  f.cod = cod->str();
  f.nume = nume->str();
  f.aplic = aplic->str();
  f.desch = desch->str();
  for (std::size_t i = 0; i < f.expl.size(); ++i) f.expl[i] = expl[i]->str();
  fields = f.padded();
  return true;
}

// Sets up the browse and the menu actions and serves the bar until "Esc-revenire" returns logical
// false. The actions hold references to the arguments and locals of this call, so they must not
// outlive it.
void runCommandBrowser(Runtime& rt, ui::Toolkit& tk, table::Table& gcmd, const std::string& known) {
  int pDesch = gcmd.fieldPos("DESCH");
  std::vector<ui::FColumn> cols{
      ui::fieldColumn(gcmd, " Cod  ", "COD", ui::hFcar),
      ui::fieldColumn(gcmd, "           Denumire           ", "NUME", ui::hFcar),
      ui::fieldColumn(gcmd, "Aplicatii ", "APLIC", ui::hFcar),
      ui::newFColumn(
          "Desch?",
          [&gcmd, pDesch] { return Value::chr(gcmd.get(pDesch).logical() ? "  D   " : "  N   "); }),
  };
  auto browse = ui::newFileWindow(tk, "", 6, 0, tk.maxRow() - 1, tk.maxCol(), std::nullopt, Value(),
                                  cols, gcmd);
  ui::Window* bw = browse.get();
  // Gives 0 for an empty browse or an unreachable record. On success the table also stands on that
  // record, which readCommandRecord needs as its starting point.
  auto current = [&gcmd, bw]() -> std::uint32_t {
    std::uint32_t rec = ui::browseInfo(*bw).record;
    return rec && gcmd.goTo(rec).ok() ? rec : 0;
  };
  // Builds the menu action for one mode. The record number and counter are taken before the form
  // opens and used after it closes, so a change made while the user was typing is noticed.
  auto onCurrent = [&, current](char mode) {
    return [&, current, mode](ui::Toolkit&, ui::Window&) {
      std::uint32_t rec = current();
      if (!rec) {
        tk.beepErr();
        return Value::logical(true);
      }
      double counter = 0;
      CommandFields f = readCommandRecord(gcmd, &counter);
      if (commandForm(tk, gcmd, mode, known, f)) {
        // The outcome is not used here: the redraw below shows the stored record whether or not
        // the save went through.
        if (mode == 'E') (void)saveCommand(rt, gcmd, rec, counter, f);
        if (mode == 'D') (void)deleteCommand(tk, gcmd, rec, counter);
      }
      ui::hfRefrAll(tk, *bw);
      return Value::logical(true);
    };
  };
  auto add = [&, current](bool copy) {
    return [&, current, copy](ui::Toolkit&, ui::Window&) {
      CommandFields f;
      // A copy fills the form from the current record; with none, the form starts blank. The
      // source's counter is not used, because the new record begins its own at 0.
      if (copy) {
        double counter = 0;
        if (current()) f = readCommandRecord(gcmd, &counter);
      }
      std::uint32_t added = 0;
      // addCommand runs only after acceptance, so leaving the form or memo appends nothing. After
      // a successful add the browse moves to the new record.
      if (commandForm(tk, gcmd, 'A', known, f) && addCommand(rt, gcmd, f, &added))
        ui::hfRefrPos(tk, *bw, added);
      else
        ui::hfRefrAll(tk, *bw);
      return Value::logical(true);
    };
  };
  std::vector<ui::BCmd> bar{
      ui::newBCmd("Vizualizare", onCurrent('V')),
      ui::newBCmd("Modificare", {ui::newPCmd("Cu editor intern", onCurrent('E'))}),
      ui::newBCmd("Adaugare",
                  {ui::newPCmd("Creare", add(false)), ui::newPCmd("Copiere", add(true))}),
      ui::newBCmd("Stergere", onCurrent('D')),
      ui::newBCmd("Esc-revenire", [](ui::Toolkit&, ui::Window&) { return Value::logical(false); }),
  };
  auto menu = ui::newMenuBar(tk, "", 1, 0, tk.maxCol(), std::string(kCommandsTitle),
                             Value::chr("MENU"), bar);
  // Any result other than logical false brings the menu back, up to the guard's limit.
  for (int guard = 0; guard < 100000; ++guard) {
    Value v = ui::fileMenu(tk, browse, menu);
    if (v.isLogical() && !v.logical()) break;
  }
}

bool opGcmd(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  int slot = slotOf(rt, "gcmd");
  auto& reg = coreState(rt).registry;
  std::unique_ptr<table::Table> t;
  bool open = false;
  // Slots are numbered from 1, with 0 or less meaning that gcmd is not defined.
  if (slot > 0 && static_cast<std::size_t>(slot) <= reg.size()) {
    const auto& e = reg[static_cast<std::size_t>(slot - 1)];
    open = !e.removed && !e.file.empty() &&
           table::Table::open(Env::posix(), e.file + ".DBF", {}, nullptr, &t).ok();
  }
  // The message needs a toolkit; without one the call just returns false.
  if (!open || !tk) {
    if (tk) tk->mesErr(kNoCommandTable, 0);
    return false;
  }
  runCommandBrowser(rt, *tk, *t, knownApplications(rt));
  return true;
}

}  // namespace qv::scripts
