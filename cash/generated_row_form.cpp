// The confirmation form of a generated row. See generated_row_form.h.
//
// Layer: cash.
#include "cash/generated_row_form.h"

#include <memory>
#include <string>
#include <vector>

#include "cash/sheet_numbers.h"
#include "core/columns/columns.h"
#include "entity/record/run_tables.h"
#include "entity/screen_parts.h"
#include "platform/value/text.h"
#include "ui/form/form.h"

namespace qv::cash {
namespace {

// Shows a popup window in which the user checks and corrects the sheet, dates, number and amount
// of a generated cash row. The fields are bound to the INC_ variables, so the caller must have
// declared and filled these beforehand and reads the results from them afterwards. incGetch ties a
// check to the sheet, date and number fields, decides which fields are locked or still to be
// filled, picks the starting field and runs the window. The return value says only whether the
// user accepted.
std::string bufText(Runtime& rt, const char* field) {
  Value v = rt.getVar(std::string("INC_") + field);
  return v.isText() ? v.str() : std::string();
}

// One accessor serves both directions: called with a value it stores it, and it returns the
// variable's current value either way. It captures the name and the runtime pointer by copy,
// because the get outlives this call.
ui::GetRef field(Runtime& rt, const char* name, int row, int col, const char* picture) {
  const std::string var = std::string("INC_") + name;
  Runtime* r = &rt;
  return ui::newGet(
      var,
      [r, var](const std::optional<Value>& v) {
        if (v) r->setVar(var, *v);
        return r->getVar(var);
      },
      row, col, picture);
}

// The working month holds the date.
bool inMonth(Runtime& rt, const Value& v) {
  const Value m = rt.getVar("DATAVELTO");
  // An empty date fails even when no working month is set; without a month any other date passes.
  if (!v.isDate() || v.date().empty()) return false;
  if (!m.isDate() || m.date().empty()) return true;
  // The year counts too: for March 2024, 2024-03-31 passes and 2023-03-15 fails.
  return v.date().year() == m.date().year() && v.date().month() == m.date().month();
}

}  // namespace

bool incGetch(Runtime& rt, bool found, bool closed) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  // Without a screen the values stand as given and count as accepted.
  if (!tk) return true;
  const std::string journal = bufText(rt, col::NRJUR), kind = bufText(rt, col::TIPIP);
  // Stays empty when the journal is not found, and the title then simply ends after the slash.
  std::string name;
  (void)rundata::lookUp(rt, "tjur", padRight(journal, 5),
                        [&](table::Table& t) { name = rtrimBlanks(rundata::text(t, col::DENUM)); });
  const std::string title =
      std::string(kind == "I" ? "INCASARE IN NUMERAR" : "PLATA IN NUMERAR") + " / " + name;
  ui::GetRef sheet = field(rt, col::NRFILA, 1, 12, "@!");
  ui::GetRef day = field(rt, col::DATA, 1, 26, "");
  ui::GetRef number = field(rt, col::NRDOC, 3, 12, "@!");
  ui::GetRef docDay = field(rt, col::DATADOC, 3, 40, "");
  ui::GetRef amount = field(rt, col::SUMA, 5, 17, "999999999999.99");
  Runtime* r = &rt;
  sheet->postValidate = [r, journal](ui::Get& g, bool) {
    const Value v = g.varGet();
    const std::string s = v.isText() ? v.str() : "";
    if (!ui::hValid(!trimBlanks(s).empty(), "Nr.fila este vid !")) return false;
    table::Table* inc = rundata::area(*r, "inc");
    // With inc not open the closed-sheet test is passed over.
    return ui::hValid(!inc || !sheetClosed(*inc, padRight(journal, 5), padRight(s, 6)),
                      "Fila este inchisa !");
  };
  day->postValidate = [r](ui::Get& g, bool) {
    return ui::hValid(inMonth(*r, g.varGet()), "Data nu este in luna curenta !");
  };
  number->postValidate = [r, journal, kind, found](ui::Get& g, bool) {
    const Value v = g.varGet();
    const std::string n = v.isText() ? v.str() : "";
    if (!ui::hValid(!trimBlanks(n).empty(), "Nr.document absent !")) return false;
    table::Table* inc = rundata::area(*r, "inc");
    // Here the number is tested for duplicates only on income rows of journals beginning with MIC.
    // For the others, confirm makes the test after the form has closed.
    if (!inc || journal.compare(0, 3, "MIC") != 0 || kind != "I") return true;
    auto date = [&](const char* f) {
      Value d = r->getVar(std::string("INC_") + f);
      return d.isDate() ? d.date() : Date{};
    };
    // The other values are read from the variables at the moment of checking, so a sheet or date
    // just typed in is the one compared.
    NumberCheck c{.journal = padRight(journal, 5),
                  .sheet = padRight(bufText(*r, col::NRFILA), 6),
                  .kind = kind,
                  .type = padRight(bufText(*r, col::TIPDOC), 5),
                  .number = padRight(n, 20),
                  .day = date(col::DATA),
                  .documentDay = date(col::DATADOC),
                  .add = !found};
    return ui::hValid(!numberTaken(*inc, c), "Numar document existent !");
  };
  // Filled fields are valid; a new row's empty sheet makes sheet and date
  // mandatory.
  const bool noSheet = trimBlanks(bufText(rt, col::NRFILA)).empty();
  // The statuses are set in layers, each overriding the one before: all valid, then unfilled for a
  // new row without a sheet, then locked for an existing row.
  for (const ui::GetRef& g : {sheet, day, number, docDay, amount}) g->cargo.status = ui::kGetValid;
  if (noSheet && !found)
    for (const ui::GetRef& g : {sheet, day}) g->cargo.status = ui::kGetUnfilled;
  if (found) {
    // A reused row keeps its number and document date. On a closed sheet the other three fields
    // are locked as well, leaving nothing to edit.
    number->cargo.status = ui::kGetLocked;
    docDay->cargo.status = ui::kGetLocked;
    if (closed)
      for (const ui::GetRef& g : {sheet, day, amount}) g->cargo.status = ui::kGetLocked;
  }
  const std::string s = bufText(rt, col::NRFILA), n = bufText(rt, col::NRDOC);
  const Value dd = rt.getVar("INC_DATADOC");
  // Counts the input fields in window order: 1 sheet, 3 number, 4 document date. A filled sheet
  // with a number that is empty or contains "..." starts at 3; with everything filled it starts at
  // 1.
  const int start = trimBlanks(s).empty()                                         ? 1
                    : trimBlanks(n).empty() || n.find("...") != std::string::npos ? 3
                    : !dd.isDate() || dd.date().empty()                           ? 4
                                                                                  : 1;
  // The order of the gets in this list must agree with the positions used for start.
  std::vector<ui::FormItem> items = {
      ui::sayItem(0, 1, "JURNAL  : " + journal),
      ui::sayItem(1, 1, "Nr.fila  :"),
      sheet,
      ui::sayItem(1, 20, "Data:"),
      day,
      ui::sayItem(2, 1, "DOCUMENT: " + bufText(rt, col::TIPDOC)),
      ui::sayItem(3, 1, "Nr.docum.:"),
      number,
      ui::sayItem(3, 34, "Data:"),
      docDay,
      ui::sayItem(5, 1, std::string("SUMA ") + (kind == "I" ? "INCASATA:" : "PLATITA:")),
      amount,
      ui::sayItem(5, 33, "lei")};
  auto w = ui::newGetWindow(*tk, "", 9, 4, 18, 74, title, Value(), std::move(items), start);
  const Value ok = tk->popupWindow(w);
  // Anything but a logical true counts as declined, after which addGenerated writes no row and
  // deletes one it had found, unless the sheet is closed.
  return ok.isLogical() && ok.logical();
}

}  // namespace qv::cash
