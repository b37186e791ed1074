// The stored-list, export-error and report-form functions of formulas: see
// register_lists.h.
//
// Layer: output.
#include "output/register_lists.h"

#include <memory>
#include <optional>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/textutil.h"
#include "output/frm_value.h"
#include "output/jobvalue.h"
#include "output/listdriver.h"
#include "output/listutility.h"
#include "output/table_rows.h"
#include "output/xlsxml.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"
#include "platform/os/env.h"
#include "platform/term/keys.h"
#include "ui/browse/browse.h"
#include "ui/list/listwin.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv {

namespace {

// Text that is missing, of another type or only blanks comes out as the empty string, so the
// callers have a single test for "not given".
std::string textArg(const Args& a, int i) {
  return a[i].isText() ? trimBlanks(a[i].str()) : std::string();
}

// The list a function acts on: the catalogue's list of the code given,
// else the one the utility stands on.
std::optional<output::ListEntry> listArg(Runtime& rt, const Args& a, int i) {
  std::string code = textArg(a, i);
  if (code.empty()) return output::utilityList(rt);
  auto lst = output::openListCatalogue(rt);
  if (!lst) return std::nullopt;
  auto e = output::findStoredList(*lst, code);
  (void)lst->close();
  // An empty result here means that a code was given but is not in the catalogue. It does not fall
  // back to the utility's list, so a mistyped code cannot make LIST_DELETE or LIST_PRINT act on
  // another list.
  return e;
}

// The name and the update counter go back through the second and third arguments. They are written
// only when the list was found, so on a false result the caller's variables keep what they held.
Value vfLst3(Runtime& rt, Args& a) {
  auto lst = output::openListCatalogue(rt);
  if (!lst) return Value::logical(false);
  std::uint32_t rec = 0;
  auto e = output::findStoredList(*lst, textArg(a, 0), &rec);
  int counter = 0;
  // The lookup also gives the record number, and the table is put on that record before the
  // counter is read. If the move fails, or the column is absent or not numeric, the counter stays
  // 0 and the function still answers true with the name.
  if (e && lst->goTo(rec).ok()) {
    int pos = lst->fieldPos(col::NB_UPD);
    if (pos && lst->get(pos).isNum()) counter = static_cast<int>(lst->get(pos).num());
  }
  (void)lst->close();
  // Tested only after the catalogue is closed, so both outcomes leave it closed.
  if (!e) return Value::logical(false);
  a.setRef(1, Value::chr(e->name));
  a.setRef(2, Value::num(counter));
  return Value::logical(true);
}

// HLP_PRAPL([top, left, bottom]): the applications' codes and program
// names; the chosen code is handed back to the field or filter.
Value hlpPrapl(Runtime& rt, Args& a) {
  ui::Toolkit* tk = ui::uiOf(rt);
  int slot = slotOf(rt, "apl");
  auto& reg = coreState(rt).registry;
  // Slots count from 1 and the registry vector from 0: slot 1 is reg[0], and a slot equal to
  // reg.size() is the last entry. 0 or less means that the table is not registered.
  if (!tk || slot <= 0 || static_cast<std::size_t>(slot) > reg.size()) return Value();
  std::unique_ptr<table::Table> t;
  table::OpenMode mode;
  mode.readOnly = true;
  const CatalogueEntry& entry = reg[static_cast<std::size_t>(slot - 1)];
  if (entry.removed || !table::Table::open(runEnv(rt), entry.file + ".DBF", mode, nullptr, &t).ok())
    return Value();
  // Shared, because the column functions below each copy the pointer and may be called as long as
  // the window lives. The rows are read into memory first, so the table can be closed before the
  // list is shown.
  auto rows = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
  output::forEachRow(*t, [&] {
    rows->push_back({output::rowText(*t, col::CODE), output::rowText(*t, col::EXE_FILE)});
  });
  (void)t->close();
  if (rows->empty()) return Value();
  // Rows count from 1 as the list window numbers them; a row outside the range gives empty text
  // instead of reading past the vector.
  auto cell = [rows](int r, bool code) {
    if (r < 1 || r > static_cast<int>(rows->size())) return Value::chr("");
    const auto& row = (*rows)[static_cast<std::size_t>(r - 1)];
    std::string s = code ? row.first : " " + row.second;
    // Pads or cuts to the width of the column's heading: 4 for the code, 15 for the name. The
    // name's leading blank takes one of those, so 14 characters of it can show.
    s.resize(code ? 4 : 15, ' ');
    return Value::chr(s);
  };
  std::vector<ui::LColumn> cols = {
      ui::newLColumn(Value::chr("Cod "), [cell](int r) { return cell(r, true); }),
      ui::newLColumn(Value::chr("  Nume DOS     "), [cell](int r) { return cell(r, false); })};
  // A position that was not given stays an empty optional instead of becoming 0, which keeps it
  // apart from a real row or column 0.
  std::optional<int> top, left, bottom;
  if (a[0].isNum()) top = static_cast<int>(a[0].num());
  if (a[1].isNum()) left = static_cast<int>(a[1].num());
  if (a[2].isNum()) bottom = static_cast<int>(a[2].num());
  auto w = ui::newListWindow(*tk, "", top, left, bottom, std::string("Aplicatii"), Value::chr("*"),
                             cols, static_cast<int>(rows->size()));
  tk->setExitKey(w.get(),
                 ui::Key{key::Enter, "Enter      - Selectie",
                         [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(true); }});
  // A false answer ends the function with no value, and nothing is handed back to the field or
  // filter.
  if (!tk->popupWindow(w).logical()) return Value();
  auto chosen = ui::listChoice(*w);
  if (!chosen) return Value();
  // The choice counts from 1, so choice 3 reads index 2. The code is taken from the stored row,
  // not from the padded cell text.
  std::string code = (*rows)[static_cast<std::size_t>(*chosen - 1)].first;
  ui::handBack(*tk, code, false);
  return Value::chr(code);
}

// Calls the registered DESCEND instead of computing the text here, so the result is the same as
// that of a formula calling DESCEND itself.
Value descA(Runtime& rt, Args&) {
  std::vector<Value> args{Value::chr("A")};
  return rt.callFunction("DESCEND", args);
}

Value listDPrint(Runtime& rt, Args& a) {
  ui::Toolkit* tk = ui::uiOf(rt);
  auto e = listArg(rt, a, 0);
  return Value::logical(tk && e && output::directPrint(*tk, rt, *e));
}

// LIST_PRINT(first, last[, code]): the pages to the printer.
Value listPrint(Runtime& rt, Args& a) {
  auto e = listArg(rt, a, 2);
  if (!e) return Value::logical(false);
  // Without page numbers the whole list is printed. For a list of 12 pages, LIST_PRINT(3) prints 3
  // to 12 and LIST_PRINT(, 5) prints 1 to 5.
  int first = a[0].isNum() ? static_cast<int>(a[0].num()) : 1;
  int last = a[1].isNum() ? static_cast<int>(a[1].num()) : e->pages;
  output::OutputHost host = output::hostFromRuntime(rt);
  // This printer lives for the one call and is separate from the run's engine that runPrinter()
  // gives, so a job open there is not the one used here.
  output::Printer printer(host.context);
  std::string error;
  // The directory is joined to the code with no separator between them, so listDir must already
  // end in one.
  bool ok = output::printStoredList(printer, *e, host.context.listDir + e->code + ".LST", first,
                                    last, &error);
  // The message depends on the error text, not on ok. Without a screen only the logical result
  // reaches the caller.
  if (!error.empty()) {
    if (ui::Toolkit* tk = ui::uiOf(rt)) tk->mesErr(error, 0);
  }
  return Value::logical(ok);
}

Value xViewList(Runtime& rt, Args& a) {
  ui::Toolkit* tk = ui::uiOf(rt);
  auto e = listArg(rt, a, 0);
  return Value::logical(tk && e && output::viewList(*tk, rt, *e));
}

Value listDelete(Runtime& rt, Args& a) {
  ui::Toolkit* tk = ui::uiOf(rt);
  // listArg opens and closes the catalogue for itself when a code is given; the catalogue opened
  // below is a second opening, handed to the deletion and closed after it.
  auto e = listArg(rt, a, 0);
  if (!tk || !e) return Value::logical(false);
  auto lst = output::openListCatalogue(rt);
  if (!lst) return Value::logical(false);
  bool ok = output::deleteListAsked(*tk, rt, *lst, *e);
  (void)lst->close();
  return Value::logical(ok);
}

// EXEC_PPRINT(command[, code]).
Value execPPrint(Runtime& rt, Args& a) {
  // Put in upper case so that the formula may write the command in either case.
  std::string command = upperAscii(textArg(a, 0));
  auto e = listArg(rt, a, 1);
  if (command.empty() || !e) return Value::logical(false);
  return Value::logical(output::execSpool(rt, command, *e, output::runListDir(rt)));
}

Value listImplFn(Runtime& rt, Args&) {
  return Value::logical(output::listImpl(rt));
}

// EXP_ERR(code[, file]).
Value expErr(Runtime&, Args& a) {
  int code = a[0].isNum() ? static_cast<int>(a[0].num()) : 0;
  return Value::chr(output::xlsErrorText(code, a[1].isText() ? a[1].str() : std::string()));
}

// FRM_LOAD(job, bytes): the form's message when it is damaged.
Value frmLoadFn(Runtime& rt, Args& a) {
  output::JobObject* job = output::jobOf(a[0]);
  std::string why;
  // A wrong job, bytes that are not text and a refused form all fall through to the same message
  // and a false result.
  if (job && a[1].isText() && output::frmLoadInto(rt, *job, a[1].str(), &why))
    return Value::logical(true);
  if (ui::Toolkit* tk = ui::uiOf(rt)) tk->mesErr(output::kFrmDamaged, 0);
  return Value::logical(false);
}

Value xVariabileFn(Runtime& rt, Args&) {
  return output::xVariabile(rt);
}

}  // namespace

void registerListFunctions(Registry& reg) {
  // The two numbers are the fewest and the most arguments. The handlers still test the type of
  // what they read, since a formula may leave out an argument in the middle.
  reg.add("VF_LST3", &vfLst3, 1, 3);
  reg.add("HLP_PRAPL", &hlpPrapl, 0, 3);
  reg.add("A__", &descA, 0, 0);
  reg.add("LIST_DPRINT", &listDPrint, 0, 1);
  reg.add("LIST_PRINT", &listPrint, 0, 3);
  reg.add("X_VIEWLIST", &xViewList, 0, 1);
  reg.add("LIST_DELETE", &listDelete, 0, 1);
  // These two start the system's print command.
  reg.add("EXEC_PPRINT", &execPPrint, 1, 2).scriptsOnly();
  reg.add("LIST_IMPL", &listImplFn, 0, 0).scriptsOnly();
  reg.add("EXP_ERR", &expErr, 1, 2);
  // A form's expressions run with the reach of scripts.
  reg.add("FRM_LOAD", &frmLoadFn, 2, 2).scriptsOnly();
  reg.add("X_VARIABILE", &xVariabileFn, 0, 0);
}

}  // namespace qv
