// bench_report: 100,000 rows, two group levels with number totals, pages of
// 60 lines, printed by the report engine to a list file. The goal is well
// under a second.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "output/printer.h"
#include "output/printjob.h"

using namespace qv;
using namespace qv::output;

int main(int argc, char** argv) {
  long rows = argc > 1 ? std::atol(argv[1]) : 100000;
  // The process number keeps two runs at the same time out of each other's directory.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qv_bench_report_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The current row, and the only data there is: columns, group keys and the end test all capture
  // it by reference, so advancing it moves them together.
  long at = 0;
  // Changes every 20,000 rows, so 100,000 rows give five region groups, NORD first and last. A
  // city lasts 500 rows, which makes 40 to a region and 200 in all.
  auto region = [&] { return Value::chr(at / 20000 % 2 ? "SUD" : "NORD"); };
  auto city = [&] { return Value::num(static_cast<double>(at / 500)); };
  JobSpec s;
  s.flags = "D";
  s.code = "BENCH";
  s.header = {"SC EXEMPLU SRL"};
  s.titles = {[] { return std::optional<std::string>("Lista de proba"); }};
  s.columns = {
      newColumn(
          "Cod       ", [&] { return Value::num(static_cast<double>(at), 10, 0); }, "9999999999"),
      newColumn("Denumire produs     ", [&] { return Value::chr("Produs de proba"); }),
      newColumn(
          "   Cantitate", [&] { return Value::num(static_cast<double>(at % 17), 12, 3); },
          " 99999999.999"),
      newColumn(
          "      Valoare", [&] { return Value::num((at % 1000) * 1.25, 13, 2); },
          " 9999999999.99")};
  using K = TotalCell::Kind;
  // One entry per column, in column order: code and name have no total, quantity and value are
  // summed.
  std::vector<std::optional<K>> totals = {std::nullopt, std::nullopt, K::Number, K::Number};
  auto footer = [](const char* t) {
    return FooterFn([t](const Value&) { return std::optional<std::string>(t); });
  };
  // From the outermost group in: the whole report, whose key stays true until the rows run out,
  // then region, then city.
  s.groups = {
      newGroup(
          {}, {footer("Total general")}, [&] { return Value::logical(at < rows); }, false, totals),
      newGroup(
          {[](bool, const Value& k) { return std::optional<std::string>("Regiunea " + k.str()); }},
          {footer("Total regiune")}, region, false, totals),
      newGroup({[](bool, const Value&) { return std::optional<std::string>("Oras"); }},
               {footer("Subtotal")}, city, false, totals)};
  s.pageLength = 60;
  PrintJob job = newPrint(std::move(s));
  job.atEnd = [&] { return at >= rows; };
  job.nextRecord = [&] { ++at; };
  PrintContext ctx;
  ctx.listDir = dir.string() + "/";
  Printer p(ctx);
  auto t0 = std::chrono::steady_clock::now();
  bool ok = p.begin(job) && p.report(job, false);
  int pages = job.page;
  // end comes first in the expression so that it runs even after a failure; the other way round,
  // && would skip it.
  ok = p.end(job) && ok;
  auto t1 = std::chrono::steady_clock::now();
  double secs = std::chrono::duration<double>(t1 - t0).count();
  // Read after end, when the list is finished; the name comes from the job's code, BENCH.
  auto size = std::filesystem::file_size(dir / "BENCH.LST");
  std::printf("report: %ld rows, %d pages, %llu bytes in %.3f s (%s)\n", rows, pages,
              static_cast<unsigned long long>(size), secs, ok ? "ok" : "FAILED");
  // With an error code the removal does not throw, so a failed cleanup leaves the result as it is.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return ok ? 0 : 1;
}
