// The print of an outgoing document. See invoice_print.h.
//
// Layer: invoicing.
#include "invoicing/invoice_print.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/station.h"
#include "entity/document_page.h"
#include "entity/record/buffer.h"
#include "entity/record/run_tables.h"
#include "entity/record/run_vars.h"
#include "invoicing/invoice_loaders.h"
#include "output/memoprint.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::invoicing {
namespace {

using rundata::area;
using rundata::callWithRefs;
using rundata::num;
using rundata::text;

// Renders the current fac document section by section from its type's template and sends the text,
// once per copy, to the screen, a printer or an installed destination. printInvoice checks the
// document, declares the private variables, has the page format loaded and then executes DOC_PR.
// printInvoiceJob, registered as FAC_PRINTD, reads those variables to build the job, whose body
// runs printInvoiceCopies and, through it, renderInvoice. The sections and the registered XF_
// functions share state through the XF_ variables, the selected work area and the VAT rates kept
// in InvoicePrintRun.
constexpr char kIncomplete[] = "Factura/doc.iesire incomplet. Nu poate fi listat !";
// Declared private by printInvoice before the page format is loaded; printInvoiceJob later reads
// TDOC_MDRI and TDOC_MDRP from here, and printInvoiceCopies reads TDOC_NREX.
constexpr const char* kPageVars[] = {"TDOC_LUPG", "TDOC_LAPG", "TDOC_LUTXT", "TDOC_LATXT",
                                     "TDOC_MSUS", "TDOC_MJOS", "TDOC_MSTI",  "TDOC_MSTP",
                                     "TDOC_MDRI", "TDOC_MDRP", "TDOC_NREX"};
constexpr const char* kPrintVars[] = {"XF_SDCM", "XF_SFGRUPA", "XF_SF", "XF_NREX", "XF_1",
                                      "XF_2",    "XF_3",       "XF_4",  "XF_5",    "XF_6",
                                      "XF_7",    "XF_8",       "XF_9"};

// The run-wide state of the print: the destination installed instead of
// the dialog, the VAT rates of the last document asked for.
struct InvoicePrintRun {
  // Empty until installInvoicePrinter sets it; printInvoiceJob tests it before turning to the
  // toolkit.
  InvoicePrinter printer;
  // The type and number the rates belong to. No value means nothing is kept, which differs from a
  // document that was read and has no rates.
  std::optional<std::string> ratesOf;
  std::vector<double> rates;
};

// A value that is not a number gives dflt; decimals are cut off by the cast.
int intVar(Runtime& rt, const char* name, int dflt) {
  const Value v = rt.getVar(name);
  return v.isNum() ? static_cast<int>(v.num()) : dflt;
}

// The type key of the current document: journal, type, model.
std::string typeKey(table::Table& fac) {
  // Padding keeps the parts at fixed places: a journal of up to 5 characters leaves the type at
  // offset 5, and a type of up to 5 leaves the model at offset 10.
  return padRight(text(fac, col::NRJUR), 5) + padRight(text(fac, col::TIP), 5) +
         padRight(text(fac, col::MODEL), 1);
}

// A table's order and record, given back at the end of the scope.
struct Position {
  table::Table& t;
  int order;
  // 0 stands for a table that was at its end, where there is no record to return to.
  std::uint32_t record;
  explicit Position(table::Table& table)
      : t(table), order(table.order()), record(table.eof() ? 0 : table.recNo()) {}
  // The order comes back first, because the last record that goBottom finds depends on it. For a
  // table that was at its end, the bottom plus one skip brings that state back.
  ~Position() {
    (void)t.setOrder(order);
    if (record)
      (void)t.goTo(record);
    else
      (void)t.goBottom(), (void)t.skip(1);
  }
};

// The records of the document's rows in order 4 (type + number).
std::vector<std::uint32_t> rowsOf(table::Table& facr, const std::string& docKey) {
  // Leaves facr in order 4 and on another record, so callers hold a Position around the call.
  // Record numbers are returned so that they can revisit the rows with goTo.
  std::vector<std::uint32_t> rows;
  (void)facr.setOrder(4);
  // The soft seek may stop at a later key when the document has no rows; the comparison below then
  // ends the loop at once and the list stays empty.
  for (Status s = facr.seek(Value::chr(docKey), table::SeekMode::Soft); s.ok() && !facr.eof();
       s = facr.skip(1)) {
    // The two fields are compared whole with docKey, so the caller must pass the same blanks that
    // the fields carry.
    if ((text(facr, col::TIP) + text(facr, col::NRFAC)) != docKey) break;
    // A deleted row is passed over without ending the walk, since live rows of the same document
    // may follow it.
    if (!facr.deleted()) rows.push_back(facr.recNo());
  }
  return rows;
}

}  // namespace

void installInvoicePrinter(Runtime& rt, InvoicePrinter printer) {
  // An empty printer makes printInvoiceJob use the toolkit's list again.
  rt.ext<InvoicePrintRun>().printer = std::move(printer);
}

// ---- Keys and rates ---------------------------------------------------------------

std::string keyOfOrder(Runtime& rt, table::Table& t, int order) {
  const std::string expr = t.indexKey(order);
  if (expr.empty() || t.eof()) return "";
  // The evaluation gets the expression but not the table, so t should be the selected area;
  // renderInvoice selects facr for this reason.
  const Value v = rt.eval(expr);
  return v.isText() ? v.str() : "";
}

// The grouping part of a row's key. When the index expression contains "//", the key is cut just
// after its first "//": "AB12//0007" gives "AB12//". Without it in the expression the whole key is
// the group, even if the data happens to contain "//".
std::string groupKey(Runtime& rt, table::Table& t, int order) {
  std::string key = keyOfOrder(rt, t, order);
  if (t.indexKey(order).find("//") == std::string::npos) return key;
  const std::size_t at = key.find("//");
  return at == std::string::npos ? key : key.substr(0, at + 2);
}

// The distinct rates of a document, in the order its rows first show them. The last document's
// list is kept, so repeated calls don't walk facr again; changed rows are seen only after another
// document is asked for or printInvoiceCopies clears the key.
std::vector<double> vatRatesOf(Runtime& rt, const std::string& type, const std::string& number) {
  InvoicePrintRun& run = rt.ext<InvoicePrintRun>();
  const std::string docKey = type + number;
  if (run.ratesOf && *run.ratesOf == docKey) return run.rates;
  std::vector<double> rates;
  if (table::Table* facr = area(rt, "facr")) {
    // Puts facr back afterwards, so a caller in the middle of its own walk over the rows keeps its
    // place.
    Position back(*facr);
    for (std::uint32_t r : rowsOf(*facr, docKey)) {
      (void)facr->goTo(r);
      const double rate = num(*facr, col::ICM);
      if (std::find(rates.begin(), rates.end(), rate) == rates.end()) rates.push_back(rate);
    }
  }
  // The list is stored even when it is empty, so a document without rows is not searched for again
  // either.
  run.ratesOf = docKey;
  run.rates = rates;
  return rates;
}

// ---- The rendering --------------------------------------------------------------

std::string renderInvoice(Runtime& rt, bool* ok) {
  *ok = false;
  table::Table* fac = area(rt, "fac");
  table::Table* facr = area(rt, "facr");
  if (!fac || !facr || fac->eof()) return "";
  auto& areas = coreState(rt).areas;
  const std::string key = typeKey(*fac);
  // One cache value serves all the sections of this rendering.
  Value cache = Value::array(std::vector<Value>{});
  std::string all;
  auto append = [&](const char* section) {
    all += callByNameRequired(rt, "TDOC_FRMPROCESS",
                              {Value::chr(key),
                               Value::array({Value::chr(section), Value::chr("#SFIRSITPAGINA"),
                                             Value::chr("#INCEPUTPAGINA")}),
                               cache})
               .str();
    // While a section is processed, XF_SDCM holds the text of the sections before it.
    rt.setVar("XF_SDCM", Value::chr(all));
  };
  rt.setVar("XF_SDCM", Value::chr(""));
  rt.setVar("XF_SFGRUPA", Value::logical(false));
  rt.setVar("XF_SF", Value::logical(false));
  const std::string docKey = text(*fac, col::TIP) + text(*fac, col::NRFAC);
  // Rows and their group keys are gathered first, index for index, so that the loop below can
  // compare a row with its neighbours without moving facr.
  std::vector<std::uint32_t> rows;
  std::vector<std::string> groups;
  {
    Position back(*facr);
    entity::AreaScope selected(rt, areas.areaOf("facr"));
    rows = rowsOf(*facr, docKey);
    for (std::uint32_t r : rows) {
      (void)facr->goTo(r);
      groups.push_back(groupKey(rt, *facr, 4));
    }
    if (!rows.empty()) (void)facr->goTo(rows.front());
    // Taken from the first row before the header is loaded and #INCEPUT is rendered. A document
    // without rows gets three blanks and a rate of 0.
    rt.setVar("XF_TIPTVA", Value::chr(rows.empty() ? "   " : text(*facr, col::TVAPOZ)));
    rt.setVar("XF_TVA", Value::num(rows.empty() ? 0 : num(*facr, col::ICM)));
  }
  loadInvoiceHeader(rt, *fac);
  append("#INCEPUT");
  {
    Position back(*facr);
    // Groups A, A, B render as #INCEPUTGRUPA, #RIND, #RIND, #SFIRSITGRUPA, then #INCEPUTGRUPA,
    // #RIND, #SFIRSITGRUPA. Only neighbours are compared, so this depends on the rows coming in
    // order 4. Without rows just #INCEPUT and #SFIRSIT are rendered.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      (void)facr->goTo(rows[i]);
      rt.setVar("XF_SFGRUPA", Value::logical(false));
      // Loaded before the group's opening section, which can therefore use the values of the
      // group's first row.
      loadInvoiceRow(rt, *facr, true);
      if (i == 0 || groups[i] != groups[i - 1]) append("#INCEPUTGRUPA");
      append("#RIND");
      if (i + 1 == rows.size() || groups[i + 1] != groups[i]) {
        // True from the group's closing section until the next row clears it; after the last group
        // it stays true through #SFIRSIT.
        rt.setVar("XF_SFGRUPA", Value::logical(true));
        append("#SFIRSITGRUPA");
      }
    }
  }
  // Set before endInvoice and #SFIRSIT, so XF_SF is false for all the earlier sections.
  rt.setVar("XF_SF", Value::logical(true));
  endInvoice(rt);
  append("#SFIRSIT");
  *ok = true;
  return all;
}

// ---- The job and its copies --------------------------------------------------------

bool printInvoiceCopies(Runtime& rt, output::Printer& p, output::PrintJob& job) {
  job.titles.clear();
  // Makes the first request for rates read the rows again instead of using a list from an earlier
  // run.
  rt.ext<InvoicePrintRun>().ratesOf.reset();
  // A TDOC_NREX that is not a number means one copy; 0 or less prints nothing and still returns
  // true.
  const int copies = intVar(rt, "TDOC_NREX", 1);
  for (int copy = 1; copy <= copies; ++copy) {
    // Each copy is rendered anew after its number is set, because a template may show XF_NREX. A
    // failure stops the run, but copies already handed to printMemo are not taken back.
    rt.setVar("XF_NREX", Value::num(copy));
    bool ok = false;
    const std::string rendered = renderInvoice(rt, &ok);
    if (!ok) return false;
    if (!output::printMemo(p, job, rendered, 4, false, 254)) return false;
  }
  return true;
}

bool printInvoiceJob(Runtime& rt) {
  table::Table* fac = area(rt, "fac");
  if (!fac || fac->eof()) return false;
  const Value dest = rt.getVar("PRT_DEST");
  const std::string destination = dest.isText() ? trimBlanks(dest.str()) : "";
  output::JobSpec spec;
  Value keys;
  // For "E" the list's code is built from the station, otherwise from the document number; any
  // other destination goes into the job's flags as it is.
  if (destination == "E") {
    spec.flags = "D";
    spec.code = "ECRAN" + trimBlanks(h_StatId());
    keys = Value::array({Value::chr("ECRAN"), Value::num(13)});
  } else {
    spec.flags = destination;
    spec.code = "F" + trimBlanks(text(*fac, col::NRFAC));
    keys = Value::array({Value::num(13)});
  }
  // The number comes from the data: only the list-code filter's characters
  // reach the list's file name.
  spec.code = output::filterListCode(spec.code);
  spec.name = "Factura/iesire: " + trimBlanks(text(*fac, col::TIP)) + " " +
              trimBlanks(text(*fac, col::NRFAC));
  output::PrintJob job = entity::documentPrint(rt, std::move(spec));
  job.rightOdd = intVar(rt, "TDOC_MDRI", 0);
  job.rightEven = intVar(rt, "TDOC_MDRP", 0);
  // Printing may move fac, so its record is kept here and restored before returning.
  const std::uint32_t record = fac->recNo();
  output::ListBody body = [&rt](output::Printer& p, output::PrintJob& j) {
    return printInvoiceCopies(rt, p, j);
  };
  // Stays false when there is neither an installed printer nor a toolkit.
  bool printed = false;
  // An installed printer takes precedence and gets the same job and body, but neither the prepared
  // keys nor the list dialog. findExt may give null, hence the test of run.
  if (const InvoicePrintRun* run = rt.findExt<InvoicePrintRun>(); run && run->printer) {
    printed = run->printer(job, body);
  } else if (ui::Toolkit* tk = ui::uiOf(rt)) {
    h_Keyboard(rt, keys);
    output::OutputHost host = output::hostFromRuntime(rt);
    printed = output::runList(*tk, host, job, body, 4, 4).printed;
  }
  (void)fac->goTo(record);
  return printed;
}

// Each path returns true, also when there is no document or a check refuses it, so the result
// doesn't tell whether anything was printed.
bool printInvoice(Runtime& rt, const std::string& destination) {
  table::Table* fac = area(rt, "fac");
  if (!fac || fac->eof()) return true;
  auto& areas = coreState(rt).areas;
  Runtime::Frame frame(rt, "FAC_MODEL");
  declareInvoiceVars(rt);
  for (const char* v : kPrintVars) rt.declarePrivate(v);
  for (const char* v : kPageVars) rt.declarePrivate(v);
  // printInvoiceJob takes its destination from this variable, so it must be set before DOC_PR is
  // executed.
  rt.declarePrivate("PRT_DEST", Value::chr(destination));
  // The mode and the caller's area come back however the run ends.
  struct Restore {
    Runtime& rt;
    int caller;
    table::Table& fac;
    std::uint32_t record;
    // restore is declared after frame and so is destroyed before it: the mode is reset while the
    // private variables of FAC_MODEL still exist. The early returns below pass through here too.
    ~Restore() {
      (void)fac.goTo(record);
      coreState(rt).areas.select(caller);
      setInvoiceRunMode(rt, ' ');
    }
  } restore{rt, areas.current(), *fac, fac->recNo()};
  setInvoiceRunMode(rt, 'M');
  // An "X" anywhere in the state refuses the print.
  if (text(*fac, col::STARE).find('X') != std::string::npos) {
    rundata::sayError(rt, kIncomplete);
    return true;
  }
  const std::string key = typeKey(*fac);
  if (!callByNameRequired(rt, "VF_TDOC", {Value::chr(key)}).logical()) {
    rundata::sayError(rt, "Tip document: " + key + " INEXISTENT !");
    return true;
  }
  // The type's page format into the TDOC_ variables.
  Value cache = Value::array(std::vector<Value>{});
  (void)callByNameRequired(rt, "TDOC_FRMEXISTS", {Value::chr(key), Value::chr("#INCEPUT"), cache});
  // Loads the header's variables before the command runs; renderInvoice loads them again for each
  // copy.
  loadInvoiceHeader(rt, *fac);
  (void)callByNameRequired(rt, "GCMD_EXEC", {Value::chr("DOC_PR"), Value::chr("")});
  return true;
}

// ---- Registration ---------------------------------------------------------------

namespace {

bool selected(Runtime& rt, const char* alias) {
  auto& areas = coreState(rt).areas;
  const int at = areas.areaOf(alias);
  // An area number of 0 doesn't count as selected, even if the current area were 0 as well.
  return at && at == areas.current();
}

using rundata::varText;

// The lot of the current row variables (XF_NRREC, XF_CODM, XF_GEST): its
// packaging unit and conversion factor.
bool lotPackaging(Runtime& rt, std::string* unit, double* factor) {
  // The three values are joined in this order to form the lookup key. Callers preset the factor to
  // 0 and ignore the result, so a lot that isn't found is treated like one without packaging.
  return rundata::lookUp(rt, "lotm",
                         varText(rt, "XF_NRREC") + varText(rt, "XF_CODM") + varText(rt, "XF_GEST"),
                         [&](table::Table& l) {
                           *unit = text(l, col::UMAMB);
                           *factor = num(l, col::FCTCV);
                         });
}

// A number as STR(n, 10) left-trimmed: no decimals when whole, else up to
// three.
std::string shortNumber(double v) {
  // Whole numbers are handled first, because stripping the zeros of "10.000" below would leave
  // "10.". So 2.0004 gives "2", and 2.5 goes through "2.500" to "2.5".
  if (std::fabs(v - std::round(v)) < 0.0005) return trimBlanks(formatNumber(v, 10, 0));
  std::string s = trimBlanks(formatNumber(v, 14, 3));
  while (!s.empty() && s.back() == '0') s.pop_back();
  return s;
}

}  // namespace

// A quantity in packaging units. With a whole factor, 26 at 12 per BOX gives "2 BOX + 2", -26
// gives "-2 BOX + -2", and 10 gives an empty text as it fills no unit. With a fractional factor
// the quotient keeps three decimals: 1 at 2.5 gives "0.400 BOX".
std::string packagingQuantity(double quantity, double factor, const std::string& unit) {
  // Leaves before the divisions below, which need a factor other than 0.
  if (factor == 0) return "";
  const std::string u = trimBlanks(unit);
  if (std::fabs(factor - std::trunc(factor)) < 0.0001) {
    // Truncation and a remainder with the quantity's sign, also below zero.
    const double whole = std::trunc(quantity / factor);
    if (whole == 0) return "";
    std::string s = trimBlanks(formatNumber(whole, 10, 0)) + " " + u;
    // Rounding to thousandths removes floating-point residue, so a remainder of 0.0000001 doesn't
    // add a "+" part.
    const double rest = std::round(std::fmod(quantity, factor) * 1000) / 1000;
    if (rest != 0) s += " + " + shortNumber(rest);
    return s;
  }
  return trimBlanks(formatNumber(quantity / factor, 10, 3)) + " " + u;
}

// Makes the print and the template helpers callable by name. Several helpers take their input from
// the XF_ variables or the selected area instead of arguments, so they depend on what was loaded
// before the call.
void registerInvoicePrint(Registry& reg) {
  reg.add(
      "FAC_MODEL",
      +[](Runtime& rt, Args& a) {
        return Value::logical(printInvoice(rt, a[0].isText() ? a[0].str() : ""));
      },
      0, 1);
  reg.addCallable("FAC_PRINTD",
                  [](Runtime& rt, Args&) { return Value::logical(printInvoiceJob(rt)); });
  // FAC_2STR(@ok): the rendered document.
  reg.add(
      "FAC_2STR",
      +[](Runtime& rt, Args& a) {
        bool ok = false;
        std::string s = renderInvoice(rt, &ok);
        // The flag goes back through the first argument, which lets a caller tell a failed
        // rendering from an empty text.
        a.setRef(0, Value::logical(ok));
        return Value::chr(s);
      },
      0, 1);
  for (const char* name : {"XF_CHEIE", "XF_GRCHEIE"}) {
    // Compared as a std::string, since == on the two char pointers would compare addresses. The
    // result is captured by value and outlives the loop.
    const bool group = std::string(name) == "XF_GRCHEIE";
    reg.addCallable(name, [group](Runtime& rt, Args& a) {
      auto& areas = coreState(rt).areas;
      table::Table* t = areas.table();
      // The order applies to the selected table; an argument that isn't a number counts as order
      // 0.
      const int order = a[0].isNum() ? static_cast<int>(a[0].num()) : 0;
      if (!t) return Value::chr("");
      return Value::chr(group ? groupKey(rt, *t, order) : keyOfOrder(rt, *t, order));
    });
  }
  reg.addCallable("XF_COTETVA", [](Runtime& rt, Args&) {
    std::vector<Value> out;
    for (double r : vatRatesOf(rt, varText(rt, "XF_TIPFAC"), varText(rt, "XF_NRFAC")))
      out.push_back(Value::num(r));
    return Value::array(std::move(out));
  });
  reg.addCallable("XF_VARIABILE", [](Runtime& rt, Args&) {
    table::Table* fac = area(rt, "fac");
    table::Table* facr = area(rt, "facr");
    // With fac selected only the header is loaded; with facr selected, its document is looked up
    // and both header and row are loaded. With another area selected nothing changes.
    if (selected(rt, "fac") && fac) {
      loadInvoiceHeader(rt, *fac);
    } else if (selected(rt, "facr") && facr && fac) {
      const std::string key = text(*facr, col::TIP) + text(*facr, col::NRFAC);
      (void)fac->setOrder(1);
      // When the document isn't found, fac is moved past its last record, so the header isn't
      // loaded from an unrelated document. fac stays in order 1 at the place reached here.
      if (!fac->seek(Value::chr(key), table::SeekMode::Exact).ok() || !fac->found())
        (void)fac->goBottom(), (void)fac->skip(1);
      loadInvoiceHeader(rt, *fac);
      loadInvoiceRow(rt, *facr, true);
    }
    return Value();
  });
  reg.addCallable("XF_UMAMB", [](Runtime& rt, Args&) {
    if (!rt.hasVar("XF_UM") || !rt.getVar("XF_UM").isText()) return Value::chr("");
    const std::string unit = rt.getVar("XF_UM").str();
    std::string packaging;
    double factor = 0;
    (void)lotPackaging(rt, &packaging, &factor);
    if (factor != 0)
      return Value::chr(packaging + " = " + formatNumber(factor, 10, 3) + " " + unit);
    // The 17 blanks match what the other form adds to the unit when the packaging has three
    // characters: 3 + 3 for " = " + 10 for the number + 1 blank.
    return Value::chr(unit + std::string(17, ' '));
  });
  reg.addCallable("XF_CANTAMB", [](Runtime& rt, Args&) {
    if (!rt.hasVar("XF_CANTIT") || !rt.getVar("XF_CANTIT").isNum()) return Value::chr("");
    std::string packaging;
    double factor = 0;
    (void)lotPackaging(rt, &packaging, &factor);
    // Without a lot the factor is still 0, and packagingQuantity returns an empty text.
    return Value::chr(packagingQuantity(rt.getVar("XF_CANTIT").num(), factor, packaging));
  });
  // XF_FCTINT(value, {{limit, factor}, ...}).
  reg.addCallable("XF_FCTINT", [](Runtime&, Args& a) {
    if (!a[0].isNum() || !a[1].isArray()) return Value::num(0);
    // Takes the first pair whose limit is not below the value, so limits should ascend. With {{10,
    // 1}, {50, 0.9}}, 10 gives 1, 20 gives 0.9 and 60 gives 0. Malformed pairs are skipped.
    for (const Value& pair : a[1].arrayRef()->items) {
      if (!pair.isArray() || pair.arrayRef()->items.size() < 2) continue;
      const auto& p = pair.arrayRef()->items;
      if (p[0].isNum() && p[0].num() >= a[0].num()) return p[1];
    }
    return Value::num(0);
  });
  reg.addCallable("XF_DENOPTVA", [](Runtime& rt, Args&) {
    const Value optva = Value::chr(varText(rt, "XF_OPTVA"));
    std::string letters;
    for (const char* cls : {"A", "a"})
      if (std::optional<Value> v = callByName(rt, "GET_OPTVA", {Value::chr(cls), optva});
          v && v->isText())
        letters += v->str();
    // The letters found for the two classes are padded to two places to complete the dictionary
    // key. The second element receives the description, which is why the arguments live in a named
    // vector that is read after the call.
    std::vector<Value> args = {Value::chr("Oper.TVA-den" + padRight(letters, 2)), Value::chr(""),
                               Value()};
    std::optional<Value> found = callWithRefs(rt, "VF_DICT", args);
    if (!found || !found->isLogical() || !found->logical()) return Value::chr("");
    return Value::chr(args[1].isText() ? rtrimBlanks(args[1].str()) : "");
  });
  // XF_CONT(warehouse, group, nine outputs by reference): the stock accounts.
  reg.add(
      "XF_CONT",
      +[](Runtime& rt, Args& a) {
        std::vector<Value> args(11);
        args[0] = a[0];
        args[1] = a[1];
        std::optional<Value> found = callWithRefs(rt, "CNTS_GETCONT", args);
        // Elements 2 to 10 are handed back whether or not the accounts were found, so callers
        // should look at the result before using them.
        for (int i = 2; i < 11; ++i) a.setRef(i, args[static_cast<std::size_t>(i)]);
        return Value::logical(found && found->isLogical() && found->logical());
      },
      2, 11);
}

}  // namespace qv::invoicing
