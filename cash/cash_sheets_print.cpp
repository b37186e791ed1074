// The user sheet of a journal. See cash_sheets_print.h.
//
// Layer: cash.
#include "cash/cash_sheets_print.h"

#include <memory>

#include "cash/sheet_rows.h"
#include "core/access.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/paths.h"
#include "core/station.h"
#include "entity/record/buffer.h"
#include "entity/record/run_tables.h"
#include "entity/record/table_scope.h"
#include "output/listdriver.h"
#include "output/memoprint.h"
#include "platform/formula/registry.h"
#include "platform/os/textfile.h"
#include "platform/value/datefmt.h"
#include "platform/value/text.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"
#include "ui/viewer/textview.h"

namespace qv::cash {
namespace {

using rundata::area;
using rundata::date;
using rundata::text;

// Prints the user sheets of a cash journal, each rendered as text through a sheet form.
// printSheets proposes a range with sheetRange, lets askRange change it, and runs walkSheets
// inside the print job; walkSheets calls back for each sheet, where renderSheet builds the text
// and printMemo prints it. Nearly all helpers move inc, so whoever needs its place saves and
// restores order and record. The forms are called by name and share state with this code through
// variables such as XI_SDCM and XI_SF, which must be declared in the frame before rendering
// starts.
int intVarOr(Runtime& rt, const char* name, int dflt) {
  const Value v = rt.getVar(name);
  return v.isNum() ? static_cast<int>(v.num()) : dflt;
}

// The rows of the journal's sheets in order 1: the live rows of a sheet.
struct SheetSpan {
  // Record numbers, so the rows can be revisited whatever order is set.
  std::vector<std::uint32_t> rows;  // without the balance row
  // Record number of the balance row; 0 when the sheet has none.
  std::uint32_t balance = 0;
  // Both stay empty when the sheet has no rows; callers test first for that.
  Date first, last;
};
// Leaves inc on the last row it read, not where the caller had it.
SheetSpan spanOf(table::Table& inc, const std::string& journal, const std::string& sheet) {
  SheetSpan s;
  s.rows = sheetRows(inc, journal, sheet);
  s.balance = hasBalance(inc, journal, sheet);
  for (const std::uint32_t at : s.rows) {
    (void)inc.goTo(at);
    const Date d = date(inc, col::DATA);
    // Rows need not come in date order: days 5, 3 and 9 give first 3 and last 9. The test for
    // empty lets the first row set the start.
    if (s.first.empty() || d < s.first) s.first = d;
    if (d > s.last) s.last = d;
  }
  return s;
}

// The sheets of the journal from..to (order 1), each once.
std::vector<std::string> sheetsBetween(table::Table& inc, const std::string& journal,
                                       const std::string& from, const std::string& to) {
  // The soft seek starts at the first sheet not below from, so from itself need not exist. Both
  // limits must be padded to six characters, as the sheets are compared as text.
  std::vector<std::string> out;
  (void)inc.setOrder(1);
  (void)inc.seek(Value::chr(journal + from), table::SeekMode::Soft);
  for (; !inc.eof(); (void)inc.skip(1)) {
    if (text(inc, col::NRJUR) != journal) break;
    const std::string sheet = text(inc, col::NRFILA);
    if (sheet > to) break;
    // Order 1 keeps a sheet's rows together, so comparing with the last sheet added is enough to
    // avoid duplicates. A sheet with deleted rows only is left out.
    if (!inc.deleted() && (out.empty() || out.back() != sheet)) out.push_back(sheet);
  }
  return out;
}

bool sheetExists(table::Table& inc, const std::string& journal, const std::string& sheet) {
  (void)inc.setOrder(1);
  // The journal must already be padded to five characters; with the sheet's six, the key has the
  // form "MIC  240001".
  const std::string key = journal + padRight(sheet, 6);
  (void)inc.seek(Value::chr(key), table::SeekMode::Soft);
  for (; !inc.eof(); (void)inc.skip(1)) {
    // The first row with another key ends the search; until then deleted rows are passed over, so
    // one live row is enough.
    if (text(inc, col::NRJUR) + text(inc, col::NRFILA) != key) return false;
    if (!inc.deleted()) return true;
  }
  return false;
}

std::string tempDirectory(Runtime& rt) {
  const int slot = slotOf(rt, "tmp");
  auto& reg = coreState(rt).registry;
  // Slots count from 1 and the registry from 0. An unknown slot gives "", and the report's file
  // name then has no directory.
  if (slot <= 0 || static_cast<std::size_t>(slot) > reg.size()) return "";
  return h_AddSl(reg[static_cast<std::size_t>(slot - 1)].dir);
}

}  // namespace

std::string sheetRangeError(table::Table& inc, const std::string& journal, const std::string& from,
                            const std::string& to) {
  // Record 0 marks a table at its end, where there is no row to go back to.
  const std::uint32_t at = inc.eof() ? 0 : inc.recNo();
  const int order = inc.order();
  std::string why;
  // Existence is tested before order, so the message about the order appears only for two sheets
  // that exist. An empty answer means the range is good.
  if (!sheetExists(inc, journal, from) || !sheetExists(inc, journal, to))
    why = "Fila inexistenta!";
  else if (padRight(from, 6) > padRight(to, 6))
    why = "Fila de la nu este <= Fila pana la!";
  (void)inc.setOrder(order);
  if (at) (void)inc.goTo(at);
  return why;
}

// Without month both ends are the current row's sheet. With it, order 5 is walked from the first
// day of that row's month, and the lowest and highest sheets of the journal are kept. At the end
// of the table both ends stay empty.
SheetRange sheetRange(table::Table& inc, const std::string& journal, bool month) {
  SheetRange r;
  if (inc.eof()) return r;
  r.from = r.to = text(inc, col::NRFILA);
  if (!month) return r;
  const std::uint32_t at = inc.recNo();
  const int order = inc.order();
  const Date d = date(inc, col::DATA);
  const Date start = Date::fromYmd(d.year(), d.month(), 1);
  (void)inc.setOrder(5);
  (void)inc.seek(Value::chr(dtos(start)), table::SeekMode::Soft);
  // Only the lower end is cleared; the upper one starts from the current sheet. With 240003
  // current and 240002 and 240005 also in the month, the range becomes 240002 to 240005.
  r.from.clear();
  for (; !inc.eof(); (void)inc.skip(1)) {
    const Date x = date(inc, col::DATA);
    if (x.year() != d.year() || x.month() != d.month()) break;
    // The date order mixes journals, so rows of others are skipped and do not end the walk.
    if (inc.deleted() || text(inc, col::NRJUR) != journal) continue;
    const std::string sheet = text(inc, col::NRFILA);
    if (r.from.empty() || sheet < r.from) r.from = sheet;
    if (sheet > r.to) r.to = sheet;
  }
  (void)inc.setOrder(order);
  (void)inc.goTo(at);
  // With no live row of the journal in the month, the range falls back to the current sheet.
  if (r.from.empty()) r.from = r.to;
  return r;
}

std::vector<std::string> walkSheets(table::Table& inc, const std::string& journal,
                                    const std::string& from, const std::string& to, bool range,
                                    const SheetPrinter& print) {
  // The header is three lines; printSheets compares the report's size with 3 to see whether a
  // sheet was reached, so the two must change together.
  std::vector<std::string> out = {
      "", std::string("Listare ") + (range ? "selectiva " : "") + "file utilizator:", ""};
  // The sheets are collected before the first is printed, because spanOf and the print callback
  // both move inc.
  for (const std::string& sheet : sheetsBetween(inc, journal, padRight(from, 6), padRight(to, 6))) {
    out.push_back("    " + trimBlanks(journal) + "/" + sheet);
    const SheetSpan s = spanOf(inc, journal, sheet);
    // A sheet with only a balance row is reported and not printed. renderSheet relies on this, as
    // it takes the first row without a test.
    if (s.rows.empty()) {
      out.push_back("*   Nu are incasari/plati !");
      continue;
    }
    // A fault goes into the report under its sheet, and the walk continues with the next sheet.
    const std::string fault = print(sheet, s.first, s.last);
    if (!fault.empty()) out.push_back(fault);
  }
  return out;
}

namespace {

// INC_PFILA2: the sheet's text through the sheet form `key`; the fault
// that stopped it ("" when printed).
std::string renderSheet(Runtime& rt, table::Table& inc, const std::string& key,
                        const std::string& journal, const std::string& sheet, std::string* all) {
  entity::AreaScope selected(rt, coreState(rt).areas.areaOf("inc"));
  Value cache = Value::array(std::vector<Value>{});
  auto render = [&](std::vector<Value> sections) {
    const std::optional<Value> part = callByName(
        rt, "TDOC_FRMPROCESS", {Value::chr(key), Value::array(std::move(sections)), cache});
    if (part && part->isText()) *all += part->str();
    // After each call the variable holds the whole text so far, not just the last part.
    rt.setVar("XI_SDCM", Value::chr(*all));
  };
  // Moves inc past its last record, so a section rendered there finds no current row.
  auto empty = [&inc] {
    (void)inc.goBottom();
    (void)inc.skip(1);
  };
  const SheetSpan s = spanOf(inc, journal, sheet);
  rt.setVar("XI_SF", Value::logical(false));
  // "#INCEPUT" on the previous sheet's balance row, so the form sees the
  // opening balance.
  (void)inc.setOrder(1);
  (void)inc.goTo(s.rows.front());
  (void)inc.skip(-1);
  // The row before the sheet counts only if it is a balance of the same journal. For a journal's
  // first sheet it belongs to another journal or does not exist, and the form then sees no row.
  if (inc.bof() || text(inc, col::NRJUR) != journal || text(inc, col::TIPIP) != "S") empty();
  render({Value::chr("#INCEPUT")});
  for (const std::uint32_t at : s.rows) {
    (void)inc.goTo(at);
    const std::string number = text(inc, col::NRFAC);
    if (!trimBlanks(number).empty()) {
      const bool in = text(inc, col::TIPIP) == "I";
      // A collection is looked up in fac by "MVF  " and number, any other row in tran by number
      // alone. The scope ends before the row is rendered.
      entity::TableScope doc(rt, in ? "fac" : "tran", in ? 5 : 1);
      table::Table* t = doc.table();
      const std::string wanted = in ? "MVF  " + number : number;
      // A missing document stops the whole sheet. The caller prints only a text without a fault,
      // so nothing of this copy reaches the printer.
      if (!t || !t->seek(Value::chr(wanted), table::SeekMode::Exact).ok() || !t->found())
        return in ? "**  MVF  /" + number + " -factura INEXISTENTA !"
                  : "**  " + number + "Receptie INEXISTENTA !";
    }
    (void)callByName(rt, "INC_INCEPUT");
    render({Value::chr("#RIND"), Value::chr("#SFIRSITPAGINA"), Value::chr("#INCEPUTPAGINA")});
  }
  // The closing section is rendered on the sheet's own balance row, with XI_SF true to tell it
  // from the sections before.
  if (s.balance)
    (void)inc.goTo(s.balance);
  else
    empty();
  rt.setVar("XI_SF", Value::logical(true));
  render({Value::chr("#SFIRSIT")});
  return "";
}

// The journal is kept padded to five characters, since keys are built by joining it with "FILA "
// and the model. The range enters the dialog as a proposal and leaves it as the choice.
struct SheetRun {
  std::string journal, model, from, to;
};

// The name of the sheet form `journal` + "FILA " + model, looked for in the
// journal and then in its parents, as the type itself is found; "" when none.
std::string sheetFormName(Runtime& rt, const std::string& journal, const std::string& model) {
  entity::TableScope scope(rt, "tdoc", 1);
  table::Table* t = scope.table();
  if (!t) return "";
  const std::string own = rtrimBlanks(journal);
  // The journal loses its last character at each step, so for model A "MIC" tries "MIC  FILA A",
  // "MI   FILA A" and "M    FILA A", and the nearest match wins. A blank journal tries nothing.
  for (std::size_t len = own.size(); len >= 1; --len) {
    const std::string key = padRight(own.substr(0, len), 5) + "FILA " + padRight(model, 1);
    if (t->seek(Value::chr(key), table::SeekMode::Exact).ok() && t->found())
      return rtrimBlanks(text(*t, col::DENUM));
  }
  return "";
}

// GET_PFILAP: the dialog; false on Esc.
bool askRange(Runtime& rt, table::Table& inc, SheetRun& run) {
  ui::Toolkit* tk = ui::uiOf(rt);
  // With no toolkit there is no dialog, and the proposed values are accepted as they are.
  if (!tk) return true;
  // The values are shared between the fields, their checks and the texts beside them. run gets
  // them only after the dialog is accepted, so Esc leaves it unchanged.
  auto model = std::make_shared<Value>(Value::chr(run.model));
  auto from = std::make_shared<Value>(Value::chr(padRight(run.from, 6)));
  auto to = std::make_shared<Value>(Value::chr(padRight(run.to, 6)));
  const std::string type = run.journal + "FILA ";
  ui::GetRef m = ui::newGet(col::MODEL, ui::bindValue(model), 2, 16, "!");
  m->postValidate = [&rt, type](ui::Get& g, bool) {
    const std::string v = g.bufferValue().str();
    if (!ui::hValid(!trimBlanks(v).empty(), "Cod model absent !")) return false;
    const std::optional<Value> ok = callByName(rt, "SR_TDOC", {Value::chr(type + v)});
    // SR_TDOC refuses a model only by an answer other than true; no answer at all lets it pass.
    return ui::hValid(!ok || (ok->isLogical() && ok->logical()), "Tip document INEXISTENT !");
  };
  m->cargo.f1 = [&rt, type](ui::Toolkit&, ui::Get&) {
    (void)callByName(
        rt, "HLP_TDOCMODEL",
        {Value::num(8), Value(), Value(), Value::logical(true), Value::chr(type.substr(0, 5)),
         Value::chr(type.substr(5, 5)), Value::chr("")});
  };
  auto sheetGet = [&](const char* name, std::shared_ptr<Value> v, int row, bool last) {
    ui::GetRef g = ui::newGet(name, ui::bindValue(v), row, 17, "@!");
    g->postValidate = [&rt, &inc, &run, from, to, last](ui::Get& x, bool) {
      const std::string typed = x.bufferValue().str();
      // The first field checks only its own sheet, with both ends equal to what was typed, so a
      // new start above the old end can be entered. The order of the two is checked when the last
      // field is left.
      const std::string a = last ? from->str() : typed, b = last ? typed : a;
      const std::string why = sheetRangeError(inc, run.journal, a, b);
      (void)rt;
      return ui::hValid(why.empty(), why);
    };
    g->cargo.f1 = [&rt, &run](ui::Toolkit& k, ui::Get&) {
      (void)callByName(rt, "HLP_INC",
                       {Value::num(7), Value::num(k.maxCol() / 4), Value::num(k.maxRow() - 2),
                        Value::chr(run.journal), Value::logical(true)});
    };
    return g;
  };
  auto dateOf = [&inc, &run](std::shared_ptr<Value> v) {
    return [&inc, &run, v] {
      // This moves inc each time the text is evaluated, which is why both callers of the dialog
      // save and restore its place.
      const SheetSpan s = spanOf(inc, run.journal, padRight(v->isText() ? v->str() : "", 6));
      return Value::chr("/ " +
                        (s.first.empty() ? std::string("???") : dtocFormat(s.first, "yyyy.mm.dd")));
    };
  };
  auto say = [](int row, int col, std::function<Value()> f) {
    auto s = std::make_shared<ui::SayItem>();
    s->row = row;
    s->col = col;
    s->text = std::move(f);
    return ui::FormItem(s);
  };
  auto typeName = [&rt, &run, model] {
    const std::string name =
        sheetFormName(rt, run.journal, model->isText() ? model->str() : std::string());
    return Value::chr(name.empty() ? std::string() : "--> " + name);
  };
  // Each sheet's first date follows it as it changes.
  ui::GetRef first = sheetGet("FILA1", from, 3, false), last = sheetGet("FILA2", to, 4, true);
  ui::FormItem firstDate = say(3, 25, dateOf(from)), lastDate = say(4, 25, dateOf(to));
  for (auto [g, d] : {std::pair{first, firstDate}, std::pair{last, lastDate}})
    g->cargo.dependents.push_back([s = std::get<std::shared_ptr<ui::SayItem>>(d)] {
      return ui::Dependent{s, nullptr};
    });
  // The frame, the title and its rule above the five rows, a row below.
  auto w = ui::newGetWindow(*tk, "", 7, 10, 16, 70,
                            std::string("Listare selectiva - Fila utilizator"), Value(),
                            {ui::sayItem(1, 2, "Tip document : " + type.substr(0, 10)),
                             ui::sayItem(2, 2, "Model       :"), m, say(2, 18, typeName),
                             ui::sayItem(3, 2, "Fila: de la  :"), first, firstDate,
                             ui::sayItem(4, 2, "      pana la:"), last, lastDate});
  const Value ok = tk->popupWindow(w);
  if (!ok.isLogical() || !ok.logical()) return false;
  run.model = model->isText() ? model->str() : "";
  run.from = from->isText() ? from->str() : "";
  run.to = to->isText() ? to->str() : "";
  return true;
}

bool printSheets(Runtime& rt, bool month) {
  Runtime::Frame frame(rt, "INC_PFILA");
  rt.declarePrivate("X_OPER", Value::chr("P"));
  // Declared here so that what the forms and setVar write to them ends with this frame.
  for (const char* v : {"XI_SDCM", "XI_SF", "XI_NREX", "XI_NRFILAL", "XI_DATAINC", "XI_DATASF",
                        "XTDCMKEY", "X_FILA1", "X_FILA2", "LERR"})
    rt.declarePrivate(v);
  ui::Toolkit* tk = ui::uiOf(rt);
  table::Table* inc = area(rt, "inc");
  if (!tk || !inc || !x_AccesTest(rt, "P")) return false;
  const Value jur = rt.getVar("X_JUR");
  SheetRun run;
  run.journal = padRight(jur.isText() ? jur.str() : "", 5);
  run.model = "A";
  const std::string type = run.journal + "FILA ";
  const std::optional<Value> found = callByName(rt, "SR_TDOC", {Value::chr(type)});
  if (found && !(found->isLogical() && found->logical())) {
    rundata::sayError(rt, "Tip document: " + type + " INEXISTENT !");
    return false;
  }
  const std::uint32_t record = inc->eof() ? 0 : inc->recNo();
  const int order = inc->order();
  struct Back {
    table::Table& t;
    int order;
    std::uint32_t record;
    // Runs on every return below, so a cancelled dialog and a finished print both give back inc's
    // order and row.
    ~Back() {
      (void)t.setOrder(order);
      if (record) (void)t.goTo(record);
    }
  } back{*inc, order, record};
  const SheetRange proposed = sheetRange(*inc, run.journal, month);
  // Happens when inc has no current row to propose a sheet from.
  if (proposed.from.empty()) {
    rundata::sayWarning(rt, "Jurnal vid!", 2);
    return false;
  }
  run.from = proposed.from;
  run.to = proposed.to;
  if (!askRange(rt, *inc, run)) return false;
  // Eleven characters, such as "MIC  FILA A"; GET_PFILAP reads the model back from the last of
  // them.
  const std::string key = type + padRight(run.model, 1);
  rt.setVar("XTDCMKEY", Value::chr(key));
  rt.setVar("X_FILA1", Value::chr(run.from));
  rt.setVar("X_FILA2", Value::chr(run.to));
  Value cache = Value::array(std::vector<Value>{});
  (void)callByName(rt, "TDOC_FRMEXISTS", {Value::chr(key), Value::chr("#INCEPUT"), cache});
  const bool range = run.from != run.to;
  output::JobSpec spec;
  const std::string station = trimBlanks(h_StatId());
  // A range is named after the station and a single sheet after itself, for example "F_240001"
  // before filtering.
  spec.code = output::filterListCode(range ? "FILE_S" + station : "F_" + trimBlanks(run.from));
  spec.name = (range ? "File: " + trimBlanks(run.from) + " - " + trimBlanks(run.to)
                     : "Fila: " + trimBlanks(run.from)) +
              " din: " + trimBlanks(run.journal);
  spec.pageLength = intVarOr(rt, "TDOC_LUPG", 62);
  spec.topMargin = intVarOr(rt, "TDOC_MSUS", 2);
  spec.bottomMargin = intVarOr(rt, "TDOC_MJOS", 4);
  spec.leftOdd = intVarOr(rt, "TDOC_MSTI", 12);
  spec.leftEven = intVarOr(rt, "TDOC_MSTP", 12);
  output::PrintJob job = output::newPrint(std::move(spec));
  job.lineWidth = intVarOr(rt, "TDOC_LATXT", 78);  // the job has no columns to measure
  std::vector<std::string> report;
  output::OutputHost host = output::hostFromRuntime(rt);
  (void)output::runList(*tk, host, job, [&](output::Printer& p, output::PrintJob& j) {
    j.titles.clear();
    report = walkSheets(*inc, run.journal, run.from, run.to, range,
                        [&](const std::string& sheet, Date first, Date last) -> std::string {
                          rt.setVar("XI_NRFILAL", Value::chr(sheet));
                          rt.setVar("XI_DATAINC", Value::date(first));
                          rt.setVar("XI_DATASF", Value::date(last));
                          const int copies = intVarOr(rt, "TDOC_NREX", 1);
                          // Each copy is rendered again with its own number in XI_NREX, so the
                          // form can show it. A TDOC_NREX of 0 prints nothing and reports no
                          // fault.
                          for (int copy = 1; copy <= copies; ++copy) {
                            rt.setVar("XI_NREX", Value::num(copy));
                            std::string all;
                            const std::string fault =
                                renderSheet(rt, *inc, key, run.journal, sheet, &all);
                            if (!fault.empty()) return fault;
                            if (!output::printMemo(p, j, all, 4, false, 254))
                              return "*** Listare intrerupta !";
                          }
                          return "";
                        });
    return true;
  });
  // The report, shown when the walk wrote more than its header.
  std::string text;
  for (const std::string& l : report) text += l + "\n";
  const std::string file = tempDirectory(rt) + "FILES_" + station + ".TXT";
  // The viewer opens only if the file was written.
  if (report.size() > 3 && writeWholeFile(runEnv(rt), file, text).ok())
    (void)ui::viewFile(*tk, file, "Listare file utilizator", 80, 0);
  return true;
}

}  // namespace

void registerSheetPrint(Registry& reg) {
  // GET_PFILAP(@cFrom, @cTo): the dialog of the user sheet print over the
  // browsed journal X_JUR, the sheets given proposed; the model proposed
  // and kept in XTDCMKEY when the caller declared it. False on Esc; the
  // sheets chosen handed back.
  reg.add(
      "GET_PFILAP",
      +[](Runtime& rt, Args& a) {
        table::Table* inc = area(rt, "inc");
        if (!inc) return Value::logical(false);
        auto text = [](const Value& v) { return v.isText() ? v.str() : std::string(); };
        SheetRun run;
        run.journal = padRight(text(rt.getVar("X_JUR")), 5);
        // The model is handed back through XTDCMKEY only if it was declared before the call;
        // otherwise the variable is left alone.
        const bool keyed = rt.hasVar("XTDCMKEY");
        const std::string key = keyed ? text(rt.getVar("XTDCMKEY")) : "";
        // The model is the character after the ten of journal and "FILA "; a shorter key proposes
        // "A".
        run.model = key.size() > 10 ? key.substr(10, 1) : "A";
        run.from = text(a[0]);
        run.to = text(a[1]);
        const std::uint32_t record = inc->eof() ? 0 : inc->recNo();
        const int order = inc->order();
        const bool ok = askRange(rt, *inc, run);
        (void)inc->setOrder(order);
        // The row is restored before the answer is tested, so Esc leaves inc in place as well.
        if (record) (void)inc->goTo(record);
        if (!ok) return Value::logical(false);
        // The references are written only after acceptance, so on Esc the caller keeps its own
        // sheets.
        a.setRef(0, Value::chr(run.from));
        a.setRef(1, Value::chr(run.to));
        if (keyed)
          rt.setVar("XTDCMKEY", Value::chr(run.journal + "FILA " + padRight(run.model, 1)));
        return Value::logical(true);
      },
      2, 2);
  // INC_PFILA(cMode): "S" proposes the sheets of the current row's month.
  reg.add(
      "INC_PFILA",
      +[](Runtime& rt, Args& a) {
        (void)printSheets(rt, a[0].isText() && trimBlanks(a[0].str()) == "S");
        // The answer is true even when the dialog was cancelled or the print refused.
        return Value::logical(true);
      },
      0, 1);
}

}  // namespace qv::cash
