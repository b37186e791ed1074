// bench_definable: the demo's definable file N6 "Contracte" grown to
// 100,000 records in a temporary directory, then
//   - a record pass (SAL_CALCN) whose stage recomputes the value field of
//     every record and rewrites it; goal: under 2 s;
//   - a columnar list grouped on the partner with the value totalled,
//     printed to a list file; goal: under 2 s.
// Prints:
//   pass records <n> seconds <s> cpu <s>
//   list records <n> seconds <s> cpu <s> bytes <b>
// Usage: bench_definable [records]   (default 100000)
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/definable/definable_run.h"
#include "bench/support/clock.h"
#include "core/core_state.h"
#include "core/schema_demo.h"
#include "core/tables.h"
#include "definable/layout.h"
#include "definable/list_print.h"
#include "definable/operation_run.h"
#include "definable/registry.h"
#include "output/printer.h"

namespace {

using namespace qv;

bool put(table::Table& t, const char* field, const Value& v) {
  const int pos = t.fieldPos(field);
  return pos && t.put(pos, v).ok();
}

}  // namespace

int main(int argc, char** argv) {
  long records = argc > 1 ? std::atol(argv[1]) : 100000;
  if (records < 3) records = 3;
  char tmpl[] = "/tmp/bench_definable_XXXXXX";
  const std::string dir = ::mkdtemp(tmpl) ? tmpl : "";
  const std::string data = dir + "/db";
  if (dir.empty() || !schema::buildDemoDatabase(data).ok()) {
    std::fprintf(stderr, "no demo database\n");
    return 1;
  }
  Runtime rt;
  try {
    bench::startDefinableRun(rt, data, "N6");
    if (!h_UseAlias(rt, {"n6"})) throw bench::RunEnded{"n6"};
  } catch (const bench::RunEnded& e) {
    std::fprintf(stderr, "the run did not start: %s\n", e.text.c_str());
    return 1;
  }
  table::Table& t = *coreState(rt).areas.table();
  if (!t.lockFile().ok()) return 1;
  char code[16];
  for (long i = static_cast<long>(t.lastRec()); i < records; ++i) {
    std::snprintf(code, sizeof code, "B%05ld", i % 100000);
    if (!t.append().ok() || !put(t, "SN601", Value::chr(code)) ||
        !put(t, "SN602", Value::chr("P" + std::to_string(i % 40))) ||
        !put(t, "SN603", Value::num(static_cast<double>(i % 17 + 1))) ||
        !put(t, "SN604", Value::num(static_cast<double>(i % 100) + 0.5)) ||
        !put(t, "SN605", Value::chr("N"))) {
      std::fprintf(stderr, "append failed at %ld\n", i);
      return 1;
    }
  }
  (void)t.commit(true);

  definable::Definition pass;
  pass.kind = "1";
  pass.number = "90";
  pass.oper[1] = "ART_CALCUL('')";
  bench::Clock clock;
  const bool passed = definable::sal_CalcN(rt, pass, {});
  const double passSeconds = clock.seconds(), passCpu = clock.cpuSeconds();
  // The pass computed the value: quantity times price on every record.
  (void)t.goTo(t.lastRec());
  const double want = t.get(t.fieldPos("SN603")).num() * t.get(t.fieldPos("SN604")).num();
  const bool computed = std::abs(t.get(t.fieldPos("SN606")).num() - want) < 0.005;
  std::printf("pass records %ld seconds %.3f cpu %.3f%s\n", records, passSeconds, passCpu,
              passed && computed ? "" : " (failed)");

  definable::Definition list;
  list.kind = "5";
  list.number = "01";
  list.name = "Contracte pe parteneri";
  list.listKind = "L";
  list.groups[0] = "N602";
  clock = bench::Clock();
  std::shared_ptr<definable::ListRows> rows = definable::listRows(rt, t, list);
  output::PrintJob job = output::newPrint(definable::salListSpec(rt, list, t, rows));
  job.atEnd = [rows] { return rows->at >= rows->recnos.size(); };
  job.flags = "D";
  job.pageLength = 60;
  job.lineWidth = 132;
  output::PrintContext ctx;
  ctx.listDir = dir + "/";
  output::Printer p(ctx);
  const bool printed = p.begin(job) && p.report(job, false) && p.end(job);
  const double listSeconds = clock.seconds(), listCpu = clock.cpuSeconds();
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(dir + "/" + job.code + ".LST", ec);
  std::printf("list records %zu seconds %.3f cpu %.3f bytes %lld%s\n", rows->recnos.size(),
              listSeconds, listCpu, static_cast<long long>(ec ? 0 : bytes),
              printed ? "" : " (failed)");
  std::filesystem::remove_all(dir, ec);
  return passed && computed && printed ? 0 : 1;
}
