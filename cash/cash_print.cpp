// The list of the browsed cash rows. See cash_print.h.
//
// Layer: cash.
#include "cash/cash_print.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/access.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/rounding.h"
#include "entity/record/run_tables.h"
#include "entity/record/table_scope.h"
#include "output/listdriver.h"
#include "output/listdriver_browse.h"
#include "platform/formula/registry.h"
#include "platform/value/arith.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::cash {
namespace {

using output::Column;
using output::ValueFn;
using rundata::date;
using rundata::num;
using rundata::text;

// Lists the browsed cash rows and finds the VAT operation of the document a row settles.
// cashListJob builds its columns as closures that hold the table by reference, so the same
// closures print one row after another as the job's skip moves the table. printList runs that job
// with inc's work area selected, inside a scope over the browse's rows, and then selects the
// caller's area again. The registered functions check their argument, the access right or the
// current row and hand over to these.
constexpr char kCurrencyPicture[] = "999999999.99";
constexpr char kLeiPicture[] = "9999999999.99";
constexpr char kRatePicture[] = "9999.9999";

Value listDate(Date d) {
  // An empty date becomes eight blanks, the width of the date picture, so the columns after it
  // stay aligned.
  return Value::chr(d.empty() ? std::string(8, ' ') : h_Dtoc(d, "zz/ll/aa"));
}

// A column: text to the left, numbers (picture given) to the right.
Column column(std::string caption, ValueFn value, const std::string& picture = "",
              std::size_t width = 0) {
  // The widest of the three wins: "Incasat lei" has 11 characters and kLeiPicture 13, so that
  // column is 13 wide plus one blank.
  width = std::max({width, picture.size(), caption.size()});
  caption = picture.empty() ? padRight(caption, width + 1) : padLeft(caption, width) + " ";
  std::optional<std::string> pic;
  // A caption wider than its picture would shift the numbers left; a 15-character caption over a
  // 12-character picture puts three blanks before the picture.
  if (!picture.empty()) pic = std::string(width - picture.size(), ' ') + picture;
  return output::newColumnLines({caption}, {std::move(value)}, {pic});
}

std::string partnerNameOrUnknown(Runtime& rt, const std::string& kind, const std::string& code) {
  if (trimBlanks(code).empty()) return "";
  std::vector<Value> a(15);
  a[0] = Value::chr(kind + code);
  const std::optional<Value> ok = rundata::callWithRefs(rt, "VF_PART", a);
  return ok && ok->isLogical() && ok->logical() && a[1].isText() ? trimBlanks(a[1].str()) : "???";
}

// The row's amount in the column of its kind.
double byKind(table::Table& t, const char* kind, const char* field) {
  // Rows of another kind count as 0, so each column's total adds up its own kind only.
  return text(t, col::TIPIP) == kind ? num(t, field) : 0;
}

}  // namespace

// The number is sought untrimmed, as the row stores it, and the operation comes back with its
// stored padding.
std::string vatOperationOf(Runtime& rt, table::Table& inc) {
  const std::string kind = text(inc, col::TIPIP);
  const std::string number = text(inc, col::NRFAC);
  if (kind == "S" || trimBlanks(number).empty()) return "";
  if (kind == "I") {
    // Order 5 of fac is sought with the five characters "MVF  " in front of the number, for
    // example "MVF  000201".
    entity::TableScope scope(rt, "fac", 5);
    table::Table* fac = scope.table();
    if (!fac || !fac->seek(Value::chr("MVF  " + number), table::SeekMode::Exact).ok() ||
        !fac->found())
      return "???";
    return text(*fac, col::OPTVA);
  }
  // A blank part is treated like "F" and goes on to the receipt; any other part has no operation.
  if (trimBlanks(text(inc, col::TIPFACT)) != "F" && !trimBlanks(text(inc, col::TIPFACT)).empty())
    return "";
  entity::TableScope scope(rt, "tran", 1);
  table::Table* tran = scope.table();
  if (!tran || !tran->seek(Value::chr(number), table::SeekMode::Exact).ok() || !tran->found())
    return "???";
  return text(*tran, col::OPTVA);
}

// The columns and the skip keep references to rt and t, so both must outlive the job. The job has
// no end condition of its own: the caller sets atEnd.
output::JobSpec cashListJob(Runtime& rt, table::Table& t, bool currency,
                            const std::string& journalName, const std::string& filter) {
  output::JobSpec spec;
  // The code takes the journal from the current row, so t must stand on a row of the list before
  // this call.
  spec.code = output::filterListCode("L_" + trimBlanks(text(t, col::NRJUR)));
  spec.name = journalName;
  spec.header = {journalName};
  spec.leftOdd = spec.leftEven = 8;
  std::vector<Column> cols;
  cols.push_back(column("Jurn.", [&t] { return Value::chr(text(t, col::NRJUR)); }));
  cols.push_back(column("Nr.fil", [&t] { return Value::chr(text(t, col::NRFILA)); }));
  cols.push_back(column(
      "Data fil", [&t] { return listDate(date(t, col::DATA)); }, "", 8));
  cols.push_back(column("/", [&t] { return Value::chr(text(t, col::TIPIP)); }));
  cols.push_back(column(
      "T.doc/M", [&t] { return Value::chr(text(t, col::TIPDOC) + "/" + text(t, col::MODEL)); }));
  cols.push_back(column(
      "Nr.document / data",
      [&t] {
        // 20 characters of number, a blank and 8 of date make up the 29 given as the column's
        // width.
        return Value::chr(fitRight(trimBlanks(text(t, col::NRDOC)), 20) + " " +
                          listDate(date(t, col::DATADOC)).str());
      },
      "", 29));
  cols.push_back(column("Re/Fac  ", [&t] {
    const std::string nr = trimBlanks(text(t, col::NRFAC));
    // Only kind "I" gets the invoice prefix; a number on any other kind is shown as "R-".
    return Value::chr(nr.empty() ? "" : std::string(text(t, col::TIPIP) == "I" ? "F-" : "R-") + nr);
  }));
  cols.push_back(column(
      "Partener / explicatii",
      [&rt, &t] {
        const std::string code = text(t, col::PARTENER);
        // Without a partner code the explanation takes the column, fitted to the same 32
        // characters as the partner's text.
        if (trimBlanks(code).empty())
          return Value::chr(fitRight(trimBlanks(text(t, col::OBS1FAC)), 32));
        return Value::chr(fitRight(text(t, col::TIPPART) + "-" + trimBlanks(code) + "-" +
                                       partnerNameOrUnknown(rt, text(t, col::TIPPART), code),
                                   32));
      },
      "", 32));
  std::vector<std::size_t> sums;
  auto amount = [&](const char* caption, std::function<double()> f, const char* picture) {
    // The index is noted before the column is added, so it is the place the new column will take.
    sums.push_back(cols.size());
    cols.push_back(column(
        caption, [f] { return Value::num(f(), 15, 2); }, picture));
  };
  if (currency) {
    amount(
        "Incasat val.", [&t] { return byKind(t, "I", col::SUMAVAL); }, kCurrencyPicture);
    amount(
        "Platit val.", [&t] { return byKind(t, "P", col::SUMAVAL); }, kCurrencyPicture);
    amount(
        "Sold val.", [&t] { return byKind(t, "S", col::SUMAVAL); }, kCurrencyPicture);
    cols.push_back(column("Mon", [&t] { return Value::chr(text(t, col::MONEDA)); }));
    cols.push_back(column(
        "Curs",
        [&t] {
          // Lei per unit of currency, without sign: 497.60 lei for 100.00 gives 4.9760. The column
          // is added directly and not through amount, because a sum of rates means nothing.
          return Value::num(std::fabs(h_Div(num(t, col::SUMA), num(t, col::SUMAVAL))), 12, 4);
        },
        kRatePicture));
  }
  amount(
      "Incasat lei", [&t] { return byKind(t, "I", col::SUMA); }, kLeiPicture);
  amount(
      "Platit lei", [&t] { return byKind(t, "P", col::SUMA); }, kLeiPicture);
  amount(
      "Sold lei", [&t] { return byKind(t, "S", col::SUMA); }, kLeiPicture);
  if (!currency) {
    cols.push_back(column(
        "OpTva", [&rt, &t] { return Value::chr(vatOperationOf(rt, t)); }, "", 5));
    amount(
        "TVA incasat", [&t] { return byKind(t, "I", col::TVAIP); }, kCurrencyPicture);
    amount(
        "TVA platit", [&t] { return byKind(t, "P", col::TVAIP); }, kCurrencyPicture);
  }
  cols.push_back(column("St.", [&t] { return Value::chr(text(t, col::STARE)); }));
  // Sized once the last column is in, so each entry matches its column. In the lei list the sums
  // are 8, 9, 10, 12 and 13 of 15 columns, as OpTva sits at 11.
  std::vector<std::optional<output::TotalCell::Kind>> totals(cols.size());
  for (std::size_t i : sums) totals[i] = output::TotalCell::Number;
  spec.titles.push_back([] { return std::optional<std::string>(""); });
  spec.titles.push_back(
      [journalName] { return std::optional<std::string>("Lista - " + journalName); });
  if (!filter.empty())
    spec.titles.push_back([filter] { return std::optional<std::string>(filter); });
  std::vector<output::FooterFn> footers = {
      [](const Value&) { return std::optional<std::string>(" TOTAL:"); }};
  spec.groups.push_back(output::newGroup({}, std::move(footers), {}, false, totals));
  // This is the only step that moves t; the column closures then read the new row.
  spec.skip = [&t](output::PrintJob&) { (void)t.skip(1); };
  spec.columns = std::move(cols);
  return spec;
}

namespace {

bool printList(Runtime& rt, bool currency) {
  Runtime::Frame frame(rt, "INC_PRINT");
  rt.declarePrivate("X_OPER", Value::chr("P"));
  ui::Toolkit* tk = ui::uiOf(rt);
  auto& areas = coreState(rt).areas;
  // Area 0 stands for inc not being open.
  const int at = areas.areaOf("inc");
  if (!tk || !at || !x_AccesTest(rt, "P")) return false;
  ui::WindowRef browse = ui::windowOf(rt.getVar("X_WFILE"));
  const int caller = areas.current();
  areas.select(at);
  bool printed = false;
  {
    // The inner block ends this scope before the caller's area is selected again below. X_WFILE
    // may yield no window, in which case the scope gets null and the list has no filter title.
    output::ListTableScope rows(rt, browse.get(), true);
    if (table::Table* t = areas.table(at)) {
      const Value name = rt.getVar("X_JURDENUM");
      const std::string filter = browse ? output::selectionDescription(*browse) : "";
      output::PrintJob job = output::newPrint(
          cashListJob(rt, *t, currency, name.isText() ? trimBlanks(name.str()) : "", filter));
      job.atEnd = [t] { return t->eof(); };
      output::OutputHost host = output::hostFromRuntime(rt);
      printed = output::runList(*tk, host, job).printed;
    }
  }
  areas.select(caller);
  return printed;
}

}  // namespace

void registerCashPrint(Registry& reg) {
  // INC_PRINT(cMode): "V" with the currency columns.
  reg.add(
      "INC_PRINT",
      +[](Runtime& rt, Args& a) {
        (void)printList(rt, a[0].isText() && trimBlanks(a[0].str()) == "V");
        // The answer is true even when access was refused or nothing was printed.
        return Value::logical(true);
      },
      0, 1);
  reg.add(
      "OPTVA",
      +[](Runtime& rt, Args&) {
        table::Table* inc = rundata::area(rt, "inc");
        // With inc closed or past its last row there is no row to read, so the answer is "".
        return Value::chr(inc && !inc->eof() ? vatOperationOf(rt, *inc) : "");
      },
      0, 0);
  // INC_REPO: the user lists of inc, family "INCU".
  reg.add(
      "INC_REPO",
      +[](Runtime& rt, Args&) {
        Runtime::Frame frame(rt, "INC_REPO");
        // Declared before the access test and kept until the frame ends, so X_REPO runs with it
        // too.
        rt.declarePrivate("X_OPER", Value::chr("P"));
        if (!x_AccesTest(rt, "P")) return Value::logical(true);
        (void)callByName(
            rt, "X_REPO",
            {Value::chr("inc"), Value::chr("INCU"), Value::chr("Incasari/Plati (uti)")});
        return Value::logical(true);
      },
      0, 0);
}

}  // namespace qv::cash
