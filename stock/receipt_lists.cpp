// The receipts' lists: their shared frame and the list of receipts. See
// receipt_lists.h.
//
// Layer: stock.
#include "stock/receipt_lists.h"

#include <algorithm>
#include <memory>

#include "core/access.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/company.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "output/listdriver.h"
#include "output/listdriver_browse.h"
#include "platform/value/text.h"
#include "stock/purchase_journal.h"
#include "stock/receipt_data.h"
#include "stock/receipt_vars.h"
#include "stock/unpaid_receipts.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::stock {
namespace {

using output::Column;
using output::ValueFn;

// Builds and registers the receipts' lists on top of the browse that calls them. A list body gets
// the browse's table, filter and print function through ListContext, and receiptListJob turns them
// into a job of columns, totals and row stepping. The column functions read whichever `tran` row
// is current, so output follows the table's position: the job's skip moves it and TRAN_PRINT's end
// test watches for eof. Counter and width sit in shared pointers because the closures using them
// outlive the function that builds the job.
constexpr char kCurrencyAmount[] = "999999999.99";
constexpr char kLeiAmount[] = "9999999999.99";

// Gives exactly `n` places, cutting longer text and padding shorter, so that columns stay aligned.
std::string cut(const std::string& s, std::size_t n) {
  return padRight(s.substr(0, std::min(s.size(), n)), n);
}

}  // namespace

// ---- The frame ---------------------------------------------------------------

bool runOverBrowse(Runtime& rt, const char* name, const std::function<bool(ListContext&)>& body) {
  // The context lives only while `body` runs, so a body has to finish printing before it returns
  // and must not keep a reference to it.
  return entity::listOverBrowse(rt, name, "tran", [&body](entity::BrowseList& b) {
    ListContext c{b.rt, b.table, b.filter, b.print};
    return body(c);
  });
}

// ---- Lista receptiilor -----------------------------------------------------------

output::JobSpec receiptListJob(ListContext& c) {
  table::Table& t = c.tran;
  Runtime& rt = c.rt;
  output::JobSpec spec;
  spec.code = "TRANL";
  spec.name = "Lista receptiilor";
  spec.header = {spec.name};
  spec.leftOdd = spec.leftEven = 7;
  auto chr = [](std::string s) { return Value::chr(std::move(s)); };
  auto blank = [] { return Value(); };
  // For the customs and expenses creditors, whose kind is fixed to "F". An empty code gives 32
  // blanks instead of a lone dash and a pointless lookup. A 7-place code takes 10 places with its
  // indent and dash, leaving 22 for the name.
  auto firm = [&rt, &t](const char* field) {
    return [&rt, &t, field] {
      const std::string code = text(t, field);
      if (trimBlanks(code).empty()) return Value::chr(std::string(32, ' '));
      return Value::chr(cut("  " + code + "-" + partnerOf(rt, "F" + code).name, 32));
    };
  };
  auto rows = std::make_shared<long>(0);
  std::vector<Column> cols;
  cols.push_back(listColumn({"Gest"}, {[&t, chr] { return chr(" " + text(t, col::GEST)); }}));
  cols.push_back(listColumn({"Nr.rec"}, {[&t, chr] { return chr(text(t, col::NRTRAN)); }}));
  cols.push_back(listColumn({"T.doc"}, {[&t, chr] { return chr(text(t, col::TIPDCM)); }}));
  cols.push_back(
      listColumn({"Data rec"}, {[&t] { return listDate(date(t, col::DATAINT)); }}, "", 8));
  // In the columns with three functions, the same position belongs to the same creditor: supplier,
  // customs, expenses. A change of order here has to be repeated in the document, date and value
  // columns.
  cols.push_back(listColumn(
      {"Furnizor"},
      {[&rt, &t, chr] {
         const std::string code = text(t, col::TIPFURN) + "-" + text(t, col::FURNIZOR);
         return chr(cut(
             code + "-" + partnerOf(rt, text(t, col::TIPFURN) + text(t, col::FURNIZOR)).name, 32));
       },
       firm(col::FURVAMA), firm(col::FURCHEL)},
      "", 32));
  cols.push_back(
      listColumn({" Document furnizor  "}, {[&t, chr] { return chr(text(t, col::NRDOC)); },
                                            [&t, chr] { return chr(text(t, col::NRVAMA)); },
                                            [&t, chr] { return chr(text(t, col::NRCHEL)); }}));
  cols.push_back(listColumn({"Data fur"},
                            {[&t] { return listDate(date(t, col::DATADOC)); },
                             [&t] { return listDate(date(t, col::DATAVAMA)); },
                             [&t] { return listDate(date(t, col::DATACHEL)); }},
                            "", 8));
  // Only the supplier's part has a currency value; the two blanks hold the places of the others.
  cols.push_back(listColumn({" Val. valuta"},
                            {[&t] { return Value::num(num(t, col::VALDOL), 14, 2); }, blank, blank},
                            kCurrencyAmount));
  cols.push_back(listColumn({"Mon"}, {[&t, chr] { return chr(text(t, col::MONEDA)); }}));
  // This must remain the last column, since the total below is attached by position. The
  // supplier's amount is VAL plus VALREV, so the total includes both.
  cols.push_back(
      listColumn({" Valoare lei "},
                 {[&t] { return Value::num(num(t, col::VAL) + num(t, col::VALREV), 15, 2); },
                  [&t] { return Value::num(num(t, col::VALVAMA), 15, 2); },
                  [&t] { return Value::num(num(t, col::VALCHEL), 15, 2); }},
                 kLeiAmount));
  // Measured once all columns are in place; a column added after this point would not be counted.
  auto width = std::make_shared<int>(static_cast<int>(columnEnd(cols, cols.size() - 1)));
  spec.titles = listTitles(rt, {"", spec.name}, c.filter, width);
  std::vector<std::optional<output::TotalCell::Kind>> sums(cols.size());
  sums.back() = output::TotalCell::Number;
  // " TOTAL:" with the count of receipts under the number column.
  const std::size_t nrEnd = columnEnd(cols, 1) - 1;
  std::vector<output::FooterFn> footers = closingFooters(rt, "", 2, width);
  // Replaces the first closing footer. If the number column ends at 12 and 37 receipts were
  // printed, the label is padded to 10 places and "37" fills the last two. The comparison keeps
  // the unsigned subtraction from wrapping when the count is too wide.
  footers.front() = [rows, nrEnd](const Value&) {
    std::string count = std::to_string(*rows);
    std::string label = " TOTAL:";
    return std::optional<std::string>(
        padRight(label, nrEnd > count.size() ? nrEnd - count.size() : 0) + count);
  };
  spec.groups.push_back(output::newGroup({}, std::move(footers), {}, false, sums));
  // Starts the count afresh for each run, as the counter belongs to the job and would otherwise
  // carry over if it were printed again.
  spec.before = [rows](output::PrintJob&) { *rows = 0; };
  // Counting and moving go together: without the table's skip the end test would never see eof.
  spec.skip = [rows, &t](output::PrintJob&) {
    ++*rows;
    (void)t.skip(1);
  };
  // Moved only now, because the widths and the totals above still needed `cols`.
  spec.columns = std::move(cols);
  return spec;
}

// ---- Registration -------------------------------------------------------------

void registerReceiptLists(Registry& reg) {
  reg.addCallable("TRAN_PRINT", [](Runtime& rt, Args&) {
    (void)runOverBrowse(rt, "TRAN_PRINT", [](ListContext& c) {
      output::PrintJob job = output::newPrint(receiptListJob(c));
      // Holding `c` by reference is fine here, as the job is printed before the body returns.
      job.atEnd = [&c] { return c.tran.eof(); };
      return c.print(job);
    });
    return Value::logical(true);
  });
  registerUnpaidLists(reg);
  registerPurchaseJournal(reg);
  // The user list reports of the family "TRANU" over tran, with the
  // receipt's formula variables private to the run.
  reg.addCallable("TRAN_REPO", [](Runtime& rt, Args&) {
    // The frame comes first so that the variables declared after it end with it, on the early
    // return too.
    Runtime::Frame frame(rt, "TRAN_REPO");
    rt.declarePrivate("X_OPER", Value::chr("P"));
    // Refused access also answers true, so the caller cannot tell it from a finished report.
    if (!x_AccesTest(rt, "P")) return Value::logical(true);
    declareReceiptVars(rt);
    (void)callByName(
        rt, "X_REPO",
        {Value::chr("tran"), Value::chr("TRANU"), Value::chr("Receptii (utilizator)")});
    return Value::logical(true);
  });
}

}  // namespace qv::stock
