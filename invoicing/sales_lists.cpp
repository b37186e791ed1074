// The invoices' lists. See sales_lists.h.
//
// Layer: invoicing.
#include "invoicing/sales_lists.h"

#include <algorithm>
#include <memory>

#include "core/access.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "entity/record/run_tables.h"
#include "invoicing/invoice_loaders.h"
#include "invoicing/invoice_rules.h"
#include "invoicing/sales_journal.h"
#include "invoicing/sales_lists_unpaid.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

using entity::listColumn;
using output::Column;
using rundata::num;
using rundata::text;

// Ten places before the point and two after, 13 characters in all. The amount columns share it so
// that they keep one width.
constexpr char kAmount[] = "9999999999.99";

// Returns exactly n bytes, cutting a longer text and filling a shorter one with blanks, so the
// columns to its right stay aligned.
std::string cut(const std::string& s, std::size_t n) {
  return padRight(s.substr(0, std::min(s.size(), n)), n);
}

}  // namespace

// ---- Lista facturilor ---------------------------------------------------------------

output::JobSpec invoiceListJob(entity::BrowseList& c) {
  // Only describes the list; nothing is read from fac until the job runs. The column functions
  // hold references to the table and the runtime of c, so c must outlive the job. The caller adds
  // atEnd.
  table::Table& t = c.table;
  Runtime& rt = c.rt;
  output::JobSpec spec;
  spec.code = "FACL";
  spec.name = "Lista facturilor";
  spec.header = {spec.name};
  spec.leftOdd = spec.leftEven = 7;
  // Makes the reader of one text field. The table is held by reference, so each call sees the
  // current record; the field name is held as a pointer and must stay valid as long as the job.
  auto chr = [&t](const char* field) { return [&t, field] { return Value::chr(text(t, field)); }; };
  // Shared by "Total factura" and "De incasat", so both start from the same amount rounded to two
  // decimals.
  auto total = [&t] { return roundDecimal(num(t, col::VALINC) + num(t, col::VALREV), 2); };
  std::vector<Column> cols;
  cols.push_back(listColumn({"Jurnal"}, {chr(col::NRJUR)}, "", 6));
  cols.push_back(listColumn({"Tip"}, {chr(col::TIP)}, "", 5));
  cols.push_back(listColumn({"Numar"}, {chr(col::NRFAC)}, "", 6));
  cols.push_back(listColumn({"Nr.regim special"}, {chr(col::NRRS)}, "", 16));
  cols.push_back(listColumn(
      {"Data"}, {[&t] { return entity::listDate(rundata::date(t, col::DATAFAC)); }}, "", 8));
  // The partner's key is its type followed by its code. Name and locality share 30 characters: a
  // name of 20 leaves 9 for the locality after the hyphen, and the rest is cut.
  cols.push_back(listColumn({"Client"}, {[&rt, &t] {
                              entity::PartnerInfo p = entity::partnerOf(
                                  rt, text(t, col::TIPBENEF) + text(t, col::CODBENEF));
                              std::string s = p.name + (p.locality.empty() ? "" : "-" + p.locality);
                              return Value::chr(cut(s, 30));
                            }},
                            "", 30));
  // A vertical line in the DOS code pages, between the texts and the amounts. It counts as column
  // 6, which the indices of the totals below rely on.
  cols.push_back(listColumn({"\xB3"}, {[] { return Value::chr("\xB3"); }}));
  cols.push_back(
      listColumn({"Total factura"}, {[total] { return Value::num(total(), 15, 2); }}, kAmount));
  cols.push_back(listColumn({"De incasat"}, {[&t, total] {
                              return Value::num(
                                  restToCollect(total(), num(t, col::VALPLA), text(t, col::CODL),
                                                text(t, col::STARE)),
                                  15, 2);
                            }},
                            kAmount));
  cols.push_back(
      listColumn({"Tot. TVA"}, {[&t] { return Value::num(num(t, col::VALICM), 15, 2); }}, kAmount));
  cols.push_back(listColumn({"Total accize"},
                            {[&t] { return Value::num(num(t, col::VALACC), 15, 2); }}, kAmount));
  cols.push_back(listColumn({"St"}, {chr(col::STARE)}));
  // Measured once all columns are in place, and shared by the titles and the closing footers.
  auto width = std::make_shared<int>(static_cast<int>(entity::columnEnd(cols, cols.size() - 1)));
  spec.titles = entity::listTitles(rt, {"", spec.name}, c.filter, width);
  std::vector<std::optional<output::TotalCell::Kind>> sums(cols.size());
  // Columns 7 to 10, counted from 0, are the four amounts from "Total factura" to "Total accize".
  // A column inserted before or among them shifts these bounds.
  for (std::size_t i = 7; i <= 10; ++i) sums[i] = output::TotalCell::Number;
  spec.groups.push_back(
      output::newGroup({}, entity::closingFooters(rt, " TOTAL:", 0, width), {}, false, sums));
  spec.skip = [&t](output::PrintJob&) { (void)t.skip(1); };
  // Moved last, because the width and the size of sums are taken from cols above.
  spec.columns = std::move(cols);
  return spec;
}

// ---- Registration -----------------------------------------------------------------

void registerSalesLists(Registry& reg) {
  // Returns true whatever the outcome, so a caller cannot tell a cancelled list from a printed
  // one.
  reg.addCallable("FAC_PRINT", [](Runtime& rt, Args&) {
    (void)entity::listOverBrowse(rt, "FAC_PRINT", "fac", [](entity::BrowseList& c) {
      output::PrintJob job = output::newPrint(invoiceListJob(c));
      job.atEnd = [&c] { return c.table.eof(); };
      return c.print(job);
    });
    return Value::logical(true);
  });
  // The user list reports of the family "FACU" over fac, with the
  // document's formula variables private to the run.
  reg.addCallable("FAC_REPO", [](Runtime& rt, Args&) {
    // Opened before the declarations, so that X_OPER and the invoice variables belong to this run
    // and end with it, on the early return as well.
    Runtime::Frame frame(rt, "FAC_REPO");
    rt.declarePrivate("X_OPER", Value::chr("P"));
    if (!x_AccesTest(rt, "P")) return Value::logical(true);
    // Must come before X_REPO, whose reports may use these variables in their formulas.
    declareInvoiceVars(rt);
    (void)callByName(rt, "X_REPO",
                     {Value::chr("fac"), Value::chr("FACU"), Value::chr("Iesiri (utilizator)")});
    return Value::logical(true);
  });
  // An entry of the menus that lists nothing.
  reg.addCallable("FAC_IES", [](Runtime&, Args&) { return Value::logical(true); });
  // The journal and the unpaid lists are registered from here, so one call of registerSalesLists
  // brings in all the lists.
  registerSalesJournal(reg);
  registerUnpaidInvoiceLists(reg);
}

}  // namespace qv::invoicing
