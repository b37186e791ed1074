// bench_stockcards [dir]: the stock cards of March 2024 over a demo
// database grown to 5,000 items in 2 warehouses, 40,000 lots (half of them
// received before the month, so 20,000 entries in it) and 180,000 exit
// lines in 30,000 validated documents of the month; every lot is costed by
// monthly weighted average. Prints the seconds of the per-account
// extraction and of the costing (inside the journalled transaction), the
// rows and records written and the peak memory. Goal: extraction plus
// costing under 5 s. Beside each time the processor seconds of the run
// (user + system), which a loaded machine stretches less than the clock's.
// Nothing here fails on a goal: it prints.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/bulk_fill.h"
#include "core/core_state.h"
#include "core/journal_binding.h"
#include "core/register_records.h"
#include "core/schema_demo.h"
#include "core/startup.h"
#include "core/submemo_port.h"
#include "core/tables.h"
#include "platform/table/table.h"
#include "stock/costing.h"
#include "stock/stock_card_extract.h"

using namespace qv;
using qv::bench::fillTable;
using qv::bench::put;

namespace {

constexpr int kItems = 5000, kLots = 40000, kLotsPerReceipt = 10, kDocuments = 30000,
              kLinesPerDocument = 6;

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string numbered(char letter, long n) {
  char c[32];
  std::snprintf(c, sizeof c, "%c%05ld", letter, n);
  return c;
}

std::string item(long k) {
  char c[32];
  std::snprintf(c, sizeof c, "I%05ld", k % kItems);
  return c;
}

bool grow(const std::string& dir) {
  if (!schema::buildDemoDatabase(dir, {.month = Date::fromYmd(2024, 3, 1)}).ok()) return false;
  const int receipts = kLots / kLotsPerReceipt;
  auto lotPrice = [](long k) { return 5.0 + static_cast<double>(k % 7) + 0.25; };
  auto lotGest = [](long k) { return (k / kItems) % 2 ? "02" : "01"; };
  // Every lot is costed by monthly weighted average.
  bool ok = fillTable(dir, "STARE", 0, [](table::Table& t) {
    (void)t.goTop();
    std::string descr = t.get(t.fieldPos("DESCR")).str();
    std::string params = subMemoGet(descr, "S_PARAM").value_or("");
    params += "\r\n[FISE_MAGAZIE]\r\nCRIT_CMPL = .T.\r\n";
    (void)subMemoPut(descr, "S_PARAM", params);
    (void)t.lockRecord();
    put(t, "DESCR", Value::memo(descr));
  });
  ok = ok && fillTable(dir, "TRAN", 5, [&](table::Table& t) {
         for (long r = 0; r < receipts; ++r) {
           (void)t.append();
           put(t, "NRJUR", Value::chr("MR"));
           put(t, "NRTRAN", Value::chr(numbered('R', r)));
           put(t, "TIPDCM", Value::chr("NIRC"));
           put(t, "DATAINT",
               Value::date(r % 2 ? Date::fromYmd(2024, 3, 1 + static_cast<int>(r % 28))
                                 : Date::fromYmd(2024, 2, 1 + static_cast<int>(r % 28))));
           put(t, "TIPFURN", Value::chr("F"));
           put(t, "STARE", Value::chr("V  "));
         }
       });
  ok = ok && fillTable(dir, "LOTM", 4, [&](table::Table& t) {
         for (long k = 0; k < kLots; ++k) {
           (void)t.append();
           put(t, "NRTRAN", Value::chr(numbered('R', k / kLotsPerReceipt)));
           put(t, "CODMAT", Value::chr(item(k)));
           put(t, "GEST", Value::chr(lotGest(k)));
           put(t, "GRUPA", Value::chr("MARF"));
           put(t, "CONT", Value::chr("371"));
           put(t, "PCONT", Value::num(lotPrice(k)));
           put(t, "STOCI", Value::num(1000));
         }
       });
  ok = ok && fillTable(dir, "FAC", 6, [&](table::Table& t) {
         for (long d = 0; d < kDocuments; ++d) {
           (void)t.append();
           put(t, "NRJUR", Value::chr(d % 10 ? "VZ" : "MVI"));
           put(t, "TIP", Value::chr("FACT"));
           put(t, "NRFAC", Value::chr(numbered('F', d)));
           put(t, "DATAFAC", Value::date(Date::fromYmd(2024, 3, 1 + static_cast<int>(d % 31))));
           put(t, "TIPBENEF", Value::chr(d % 20 ? "C" : "G"));
           put(t, "STARE", Value::chr("V  "));
         }
       });
  ok = ok && fillTable(dir, "FACR", 4, [&](table::Table& t) {
         for (long d = 0; d < kDocuments; ++d)
           for (long l = 0; l < kLinesPerDocument; ++l) {
             const long k = (d * 7919 + l * 104729) % kLots;
             (void)t.append();
             put(t, "TIP", Value::chr("FACT"));
             put(t, "NRFAC", Value::chr(numbered('F', d)));
             put(t, "CODMAT", Value::chr(item(k)));
             put(t, "GEST", Value::chr(lotGest(k)));
             put(t, "NRTRAN", Value::chr(numbered('R', k / kLotsPerReceipt)));
             put(t, "GRUPA", Value::chr("MARF"));
             put(t, "CANT", Value::num(1 + static_cast<double>(l % 3)));
             put(t, "PUCONT", Value::num(lotPrice(k)));
           }
       });
  return ok;
}

// User + system seconds of the process so far.
double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

long peakKilobytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "/tmp/qv_bench_stockcards";
  std::filesystem::remove_all(dir);
  auto t0 = std::chrono::steady_clock::now();
  if (!grow(dir)) {
    std::fprintf(stderr, "cannot build %s\n", dir.c_str());
    return 1;
  }
  std::printf("build %.3f s (%d lots, %d exit lines, not timed below)\n", since(t0), kLots,
              kDocuments * kLinesPerDocument);

  Runtime rt;
  rt.declarePublic("H_APPLCODE", Value::chr("M"));
  BeginRequest begin;
  begin.dataPath = dir;
  begin.splash = false;
  h_Begin(rt, begin);
  installParamContext(rt);
  rt.setVar("DATAVELTO", Value::date(Date::fromYmd(2024, 3, 1)));
  rt.setVar("DATAARHIVA", Value::date(Date::fromYmd(2024, 2, 29)));

  stock::CardCriteria c;
  c.start = Date::fromYmd(2024, 3, 1);
  c.end = Date::fromYmd(2024, 3, 31);
  auto s = std::chrono::steady_clock::now();
  double cpu = cpuSeconds();
  const stock::Extraction x = stock::extractByAccount(rt, c);
  const double extraction = since(s), extractionCpu = cpuSeconds() - cpu;
  std::printf("extraction    %.3f s (cpu %.3f s)   %zu rows of lotf%s\n", extraction, extractionCpu,
              x.rows.size(), x.done ? "" : (" FAILED: " + x.error).c_str());

  stock::CardPeriod p;
  const stock::CostingStop stop = stock::costingRefusal(rt, &p);
  s = std::chrono::steady_clock::now();
  cpu = cpuSeconds();
  const stock::Costing k =
      stop == stock::CostingStop::None ? stock::costMonthly(rt, p) : stock::Costing{};
  const double costing = since(s), costingCpu = cpuSeconds() - cpu;
  std::printf(
      "costing       %.3f s (cpu %.3f s)   %zu cards costed, %zu lines and %zu documents "
      "written%s\n",
      costing, costingCpu, k.cards, k.linesWritten, k.documentsWritten,
      k.done ? "" : (" FAILED: " + k.error + costingRefusalText(stop)).c_str());
  std::printf("total         %.3f s (cpu %.3f s)   (goal < 5 s)\n", extraction + costing,
              extractionCpu + costingCpu);
  std::printf("peak memory   %ld KB\n", peakKilobytes());
  std::filesystem::remove_all(dir);
  return x.done && k.done ? 0 : 1;
}
