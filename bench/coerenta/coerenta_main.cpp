// bench_coerenta [dir]: the global check of the maintenance utility over a
// demo database grown to 10,000 items, 500 firms, 20,000 receipts with
// 60,000 lots, 50,000 validated invoices with 250,000 rows and 80,000 cash
// rows (40,000 collections of the invoices, 40,000 payments of the
// receipts), every document's paid total equal to its payments and every
// lot's exits to its rows: a clean database. Prints the seconds and the
// records read of each phase and of the whole check, and the errors found.
// Goal: the whole check under 30 s. Nothing here fails on a goal: it prints.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bulk_fill.h"
#include "core/core_state.h"
#include "core/journal_binding.h"
#include "core/register_records.h"
#include "core/schema_demo.h"
#include "core/startup.h"
#include "core/tables.h"
#include "platform/table/table.h"
#include "programs/utility/check_output.h"
#include "programs/utility/checks.h"

using namespace qv;
using qv::bench::fillTable;
using qv::bench::put;

namespace {

// The counts hang together: kPayments is twice kReceipts, so each receipt gets two payments, and
// kCollections stays below kInvoices, so the last 10,000 invoices remain unpaid. Changing one
// count means checking the formulas in grow that pair documents by index.
constexpr long kItems = 10000, kFirms = 500, kReceipts = 20000, kLotsPerReceipt = 3,
               kInvoices = 50000, kRowsPerInvoice = 5, kCollections = 40000, kPayments = 40000;

// Takes the steady clock, so a change of the system time during a run cannot distort a measure.
double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Five padded digits keep every code at six characters up to 99999; the highest number used here
// is 79999, for the cash documents.
std::string numbered(char letter, long n) {
  char c[32];
  std::snprintf(c, sizeof c, "%c%05ld", letter, n);
  return c;
}

// Wraps at kItems, so a lot number can be passed directly: lot 52648 holds item I02648, a code
// that the NOMM fill creates.
std::string item(long k) {
  char c[32];
  std::snprintf(c, sizeof c, "I%05ld", k % kItems);
  return c;
}

// Wraps at kFirms, giving 0000100 to 0000599. Receipts, invoices and cash rows pass their
// document's index, so a payment names the same firm as the document it pays.
std::string firm(long k) {
  char c[32];
  std::snprintf(c, sizeof c, "%07ld", 100 + k % kFirms);
  return c;
}

// Builds the demo database first, then appends the bulk rows table by table. Once a fill fails,
// the && chain skips the later ones and the answer is false.
bool grow(const std::string& dir) {
  if (!schema::buildDemoDatabase(dir, {.month = Date::fromYmd(2024, 3, 1)}).ok()) return false;
  const long lots = kReceipts * kLotsPerReceipt;
  // Spreads the invoice rows over the lots repeatably. 7919 shares no factor with 60,000, so for a
  // given row number no two invoices hit the same lot. Invoice 1, row 1 gives (7919 + 104729) %
  // 60000 = lot 52648.
  auto lotOf = [lots](long invoice, long row) { return (invoice * 7919 + row * 104729) % lots; };
  // The exits of each lot are summed before any table is filled, because LOTM is written before
  // the FACR rows that cause them. The quantity 1 + r % 3 must stay the same here and in the FACR
  // fill, or the lots no longer agree with their rows.
  std::vector<double> issued(static_cast<std::size_t>(lots), 0);
  for (long d = 0; d < kInvoices; ++d)
    for (long r = 0; r < kRowsPerInvoice; ++r)
      issued[static_cast<std::size_t>(lotOf(d, r))] += 1 + static_cast<double>(r % 3);
  // Depends on the lot number alone, so a lot and the invoice rows issued from it carry the same
  // price: lot 52648 costs 5 + 1 + 0.25 = 6.25. Quarters are exact in binary, so no rounding
  // difference arises.
  auto price = [](long k) { return 5.0 + static_cast<double>(k % 7) + 0.25; };
  // Collections: invoice d gets 100 lei when d < kCollections; payments:
  // receipt r gets 50 lei twice when 2r < kPayments.
  bool ok = fillTable(dir, "NOMM", 5, [](table::Table& t) {
    for (long k = 0; k < kItems; ++k) {
      (void)t.append();
      put(t, "COD", Value::chr(item(k)));
      put(t, "DENUM", Value::chr("Articol " + std::to_string(k)));
      put(t, "UM", Value::chr("BUC"));
      put(t, "GRUPA", Value::chr("MARF"));
    }
  });
  ok = ok && fillTable(dir, "FIRM", 4, [](table::Table& t) {
         for (long k = 0; k < kFirms; ++k) {
           (void)t.append();
           put(t, "COD", Value::chr(firm(k)));
           put(t, "DENUM", Value::chr("Firma " + std::to_string(k)));
           put(t, "LOCALITATE", Value::chr("Bucuresti"));
         }
       });
  ok = ok && fillTable(dir, "TRAN", 5, [&](table::Table& t) {
         for (long r = 0; r < kReceipts; ++r) {
           (void)t.append();
           put(t, "NRJUR", Value::chr("MR"));
           put(t, "NRTRAN", Value::chr(numbered('R', r)));
           put(t, "GEST", Value::chr("01"));
           put(t, "TIPDCM", Value::chr("NIRC"));
           // Receipts fall on 1 to 28 February and invoices in March, so no lot is issued before
           // it came in.
           put(t, "DATAINT", Value::date(Date::fromYmd(2024, 2, 1 + static_cast<int>(r % 28))));
           put(t, "TIPFURN", Value::chr("F"));
           put(t, "FURNIZOR", Value::chr(firm(r)));
           put(t, "STARE", Value::chr("V  "));
           put(t, "CODL", Value::chr("F"));
           put(t, "VAL", Value::num(1000));
           put(t, "PLA", Value::num(2 * r < kPayments ? 100 : 0));
         }
       });
  ok = ok && fillTable(dir, "LOTM", 4, [&](table::Table& t) {
         for (long k = 0; k < lots; ++k) {
           (void)t.append();
           // Three consecutive lots share a receipt: lots 6, 7 and 8 belong to R00002. Their items
           // differ, so receipt and item together point to one lot.
           put(t, "NRTRAN", Value::chr(numbered('R', k / kLotsPerReceipt)));
           put(t, "CODMAT", Value::chr(item(k)));
           put(t, "GEST", Value::chr("01"));
           put(t, "GRUPA", Value::chr("MARF"));
           put(t, "PCONT", Value::num(price(k)));
           // Ample for the exits: a lot gets at most one row of each row number, so at most 1 + 2
           // + 3 + 1 + 2 = 9 units.
           put(t, "STOCI", Value::num(1000));
           put(t, "IESIRI", Value::num(issued[static_cast<std::size_t>(k)]));
         }
       });
  ok = ok && fillTable(dir, "FAC", 6, [&](table::Table& t) {
         for (long d = 0; d < kInvoices; ++d) {
           (void)t.append();
           put(t, "NRJUR", Value::chr("MVF"));
           put(t, "TIP", Value::chr("FTVA"));
           put(t, "NRFAC", Value::chr(numbered('F', d)));
           put(t, "DATAFAC", Value::date(Date::fromYmd(2024, 3, 1 + static_cast<int>(d % 31))));
           put(t, "TIPBENEF", Value::chr("F"));
           put(t, "CODBENEF", Value::chr(firm(d)));
           put(t, "STARE", Value::chr("V  "));
           put(t, "CODL", Value::chr("F"));
           put(t, "VALINC", Value::num(500));
           put(t, "VALPLA", Value::num(d < kCollections ? 100 : 0));
         }
       });
  ok = ok && fillTable(dir, "FACR", 4, [&](table::Table& t) {
         for (long d = 0; d < kInvoices; ++d)
           for (long r = 0; r < kRowsPerInvoice; ++r) {
             // Item, receipt and price below all derive from this lot number. Lot 52648 gives
             // I02648, R17549 and 6.25, the values its LOTM record holds.
             const long k = lotOf(d, r);
             (void)t.append();
             put(t, "TIP", Value::chr("FTVA"));
             put(t, "NRFAC", Value::chr(numbered('F', d)));
             put(t, "CODMAT", Value::chr(item(k)));
             put(t, "GEST", Value::chr("01"));
             put(t, "NRTRAN", Value::chr(numbered('R', k / kLotsPerReceipt)));
             put(t, "GRUPA", Value::chr("MARF"));
             put(t, "CANT", Value::num(1 + static_cast<double>(r % 3)));
             put(t, "PUCONT", Value::num(price(k)));
           }
       });
  ok = ok && fillTable(dir, "INC", 6, [&](table::Table& t) {
         for (long i = 0; i < kCollections + kPayments; ++i) {
           const bool collection = i < kCollections;
           // Integer division gives two consecutive payments the same receipt: i = 40004 and 40005
           // both give 2, so R00002 receives 50 + 50, the 100 stored in its PLA.
           const long n = collection ? i : (i - kCollections) / 2;
           (void)t.append();
           put(t, "NRJUR", Value::chr(collection ? "MIC" : "MIB"));
           // Fifty cash rows share a sheet. The 40,000 collections fill S00000 to S00799 exactly,
           // so payments start on S00800 and no sheet mixes the two journals.
           put(t, "NRFILA", Value::chr(numbered('S', i / 50)));
           put(t, "DATA", Value::date(Date::fromYmd(2024, 3, 1 + static_cast<int>(i % 28))));
           put(t, "TIPIP", Value::chr(collection ? "I" : "P"));
           put(t, "TIPDOC", Value::chr(collection ? "CHIT" : "OP"));
           put(t, "NRDOC", Value::chr(numbered('D', i)));
           put(t, "NRFAC", Value::chr(numbered(collection ? 'F' : 'R', n)));
           put(t, "TIPFACT", Value::chr(collection ? " " : "F"));
           put(t, "TIPPART", Value::chr("F"));
           put(t, "PARTENER", Value::chr(firm(n)));
           put(t, "SUMA", Value::num(collection ? 100 : 50));
           put(t, "SUMAFAC", Value::num(collection ? 100 : 50));
           put(t, "STARE", Value::chr("V  "));
         }
       });
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "/tmp/qv_bench_coerenta";
  // Whatever stands at the given path is deleted, so the argument must name a scratch folder. The
  // database built here is left in place after the run.
  std::filesystem::remove_all(dir);
  auto t0 = std::chrono::steady_clock::now();
  if (!grow(dir)) {
    std::fprintf(stderr, "cannot build %s\n", dir.c_str());
    return 1;
  }
  std::printf("build %.3f s (not timed below)\n", since(t0));

  Runtime rt;
  // Both publics are declared before h_Begin, so they already exist while it runs.
  rt.declarePublic("H_APPLCODE", Value::chr("M"));
  rt.declarePublic("APELBAT", Value::logical(true));
  BeginRequest begin;
  begin.dataPath = dir;
  begin.splash = false;
  h_Begin(rt, begin);
  installParamContext(rt);

  struct Phase {
    const char* name;
    bool (*run)(Runtime&, bool);
  };
  // The phases run in this order on one runtime and add to the same record counter.
  const Phase phases[] = {{"1 unicitate coduri", utility::checkUniqueCodes},
                          {"2 stocuri", utility::checkStockLots},
                          {"3 iesiri", utility::checkOutputLines},
                          {"4 incasari si plati", utility::checkCashRecords},
                          {"5 solduri furnizori", utility::checkReceiptPayments},
                          {"6 solduri clienti", utility::checkInvoiceCollections},
                          {"7 nomenclatoare", utility::checkReferences}};
  utility::CheckOutput& out = utility::checkOutput(rt);
  (void)utility::errNrrw(rt, true);
  utility::checkStarts(rt);
  // The whole time starts before the first xSetMes and ends after the second, so it is a little
  // more than the sum of the phases.
  const auto whole = std::chrono::steady_clock::now();
  if (!utility::xSetMes(rt)) std::printf("the report cannot be written\n");
  long total = 0;
  for (const Phase& p : phases) {
    // recordsRead keeps growing across phases, so a phase's own reads are the difference around
    // its run.
    const long before = out.recordsRead;
    const auto s = std::chrono::steady_clock::now();
    // A false answer only marks the line as INTERRUPTED; the remaining phases still run and count
    // in the total.
    const bool done = p.run(rt, false);
    const long read = out.recordsRead - before;
    total += read;
    std::printf("phase %-22s %7.3f s %9ld records%s\n", p.name, since(s), read,
                done ? "" : " INTERRUPTED");
  }
  (void)utility::xSetMes(rt);
  std::printf("whole check              %7.3f s %9ld records, %d errors (goal: under 30 s)\n",
              since(whole), total, utility::errNrrw(rt, false));
  // Errors found or an interrupted phase do not change the exit code; a script must read the
  // printed lines. Only a failed build returns 1.
  return 0;
}
