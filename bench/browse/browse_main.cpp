// bench_browse [records] [dir]: a browse over a table of `records` records
// (1,000,000 by default) with an index on its code, on the headless
// terminal. Prints one line per step: its name, the seconds it took and the
// records it read:
//   first_screen  draw the browse on the first records of the index
//   page_down     PgDn
//   end           End: the last records of the index
//   quick_search  "K0001" typed in the indexed column: that range only
// The reads stay near one screen of rows whatever the table's size, because
// the browse walks only the rows it shows and the index range of a filter.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/table/table.h"
#include "platform/term/keys.h"
#include "platform/term/terminal.h"
#include "platform/term/virtual_backend.h"
#include "ui/browse/browse.h"
#include "ui/toolkit/toolkit.h"

using namespace qv;

namespace {

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

table::FieldDesc field(const char* name, char type, int width, int dec = 0) {
  table::FieldDesc f;
  f.name = name;
  f.type = type;
  f.width = width;
  f.dec = dec;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  long n = argc > 1 ? std::atol(argv[1]) : 1000000;
  std::string dir = argc > 2 ? argv[2] : "/tmp/qv_bench_browse";
  std::filesystem::create_directories(dir);
  std::string path = dir + "/BIG.DBF";
  auto t0 = std::chrono::steady_clock::now();
  std::unique_ptr<table::Table> t;
  if (!table::Table::create(
           Env::posix(), path,
           {field("CODE", 'C', 8), field("NAME", 'C', 30), field("QTY", 'N', 10, 2)})
           .ok() ||
      !table::Table::open(Env::posix(), path, {true, false}, &table::fieldKeyCompiler(), &t).ok()) {
    std::fprintf(stderr, "cannot create %s\n", path.c_str());
    return 1;
  }
  // Codes in scrambled order so that the index order differs from the file's.
  for (long i = 0; i < n; ++i) {
    long k = (i * 7919) % n;
    char code[32];
    std::snprintf(code, sizeof code, "%c%06ld", 'A' + static_cast<int>(k % 26), k / 26);
    t->append();
    t->put(1, Value::chr(code));
    t->put(2, Value::chr(std::string("Articol ") + code));
    t->put(3, Value::num(static_cast<double>(k % 1000), 10, 2));
  }
  t->flush();
  if (!t->createIndex(dir + "/BIGCOD.NTX", "CODE").ok()) {
    std::fprintf(stderr, "cannot index\n");
    return 1;
  }
  std::printf("build %.3f s (%ld records, not timed below)\n", since(t0), n);

  auto* vb = new term::VirtualBackend(25, 80);
  term::Terminal term{std::unique_ptr<term::Backend>(vb)};
  ui::Toolkit tk(term);
  std::vector<ui::FColumn> cols{
      ui::fieldColumn(*t, "Cod     ", "CODE", ui::hFcar, 1),
      ui::fieldColumn(*t, "Denumire                      ", "NAME", ui::hFname),
      ui::fieldColumn(*t, "  Cantitate", "QTY", ui::hFnum)};
  t->goTop();
  auto w = ui::newFileWindow(tk, "", 2, std::nullopt, 22, std::nullopt, std::string("Articole"),
                             Value(), std::move(cols), *t);
  std::uint64_t reads = 0;
  auto step = [&](const char* name, auto&& f) {
    auto s = std::chrono::steady_clock::now();
    f();
    auto info = ui::browseInfo(*w);
    std::printf("%-13s %.6f s  %llu records read\n", name, since(s),
                static_cast<unsigned long long>(info.reads - reads));
    reads = info.reads;
  };
  step("first_screen", [&] { tk.begWindow(w); });
  step("page_down", [&] { ui::hfPageDown(tk, *w); });
  step("end", [&] { ui::hfEnd(tk, *w); });
  step("quick_search", [&] {
    vb->type("K0001");
    vb->push(term::Event{key::Esc});
    tk.runWindow();
  });
  auto info = ui::browseInfo(*w);
  std::printf("quick_search shows %zu rows from %s\n", info.rows.size(),
              info.rows.empty() ? "-" : (t->goTo(info.rows.front()), t->get(1).str().c_str()));
  tk.endWindow(w);
  t->close();
  std::filesystem::remove_all(dir);
  return 0;
}
