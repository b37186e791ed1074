// bench_items [items] [dir]: the item catalogue over a demo database grown
// to `items` items (200,000 by default), headless. Prints one line per step
// and the goal beside it:
//   first_screen   the item browse (layout 1) drawn on the first codes
//   quick_search   "K0001" typed in the code column: that range only
//   vf_nomm        100,000 key look-ups of VF_NOMM, look-ups per second
//   recalc_all     the selective recalculation ("L") of every item at a day
// Goals: screen and search under 0.1 s, over 200,000 look-ups a second,
// the recalculation under 5 s. Nothing here fails on a goal: it prints.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/core_state.h"
#include "core/schema_demo.h"
#include "core/shutdown.h"
#include "core/startup.h"
#include "core/tables.h"
#include "entity/record/lookup.h"
#include "platform/table/table.h"
#include "platform/term/keys.h"
#include "platform/term/terminal.h"
#include "platform/term/virtual_backend.h"
#include "reference/items.h"
#include "reference/items_recalc.h"
#include "reference/register_reference.h"
#include "ui/browse/browse.h"
#include "ui/toolkit/toolkit.h"

using namespace qv;

namespace {

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string code(long k) {
  char c[32];
  std::snprintf(c, sizeof c, "%c%06ld", 'A' + static_cast<int>(k % 26), k / 26);
  return c;
}

// The demo database with n items more in NOMM.DBF, its indexes rebuilt.
bool grow(const std::string& dir, long n) {
  if (!schema::buildDemoDatabase(dir).ok()) return false;
  std::unique_ptr<table::Table> t;
  if (!table::Table::open(Env::posix(), dir + "/NOMM.DBF", {true, false},
                          &table::fieldKeyCompiler(), &t)
           .ok())
    return false;
  const int cod = t->fieldPos("COD"), den = t->fieldPos("DENUM"), um = t->fieldPos("UM"),
            grupa = t->fieldPos("GRUPA"), pvinv = t->fieldPos("PVINV"), mon = t->fieldPos("MONEDA"),
            pvin = t->fieldPos("PVIN"), tva = t->fieldPos("TVA"), tip = t->fieldPos("TVAPOZ");
  for (long i = 0; i < n; ++i) {
    long k = (i * 7919) % n;  // scrambled: the index order is not the file's
    std::string c = code(k);
    t->append();
    t->put(cod, Value::chr(c));
    t->put(den, Value::chr("Articol " + c));
    t->put(um, Value::chr("BUC"));
    t->put(grupa, Value::chr(k % 2 ? "MARF" : "ALIM"));
    t->put(pvinv, Value::num(static_cast<double>(k % 997) + 0.5, 12, 3));
    t->put(mon, Value::chr(k % 3 ? "EUR" : "USD"));
    t->put(pvin, Value::num(static_cast<double>(k % 991), 12, 2));
    t->put(tva, Value::num(19, 3, 0));
    t->put(tip, Value::chr("AS"));
  }
  if (!t->flush().ok()) return false;
  // The indexes are built once, over every row.
  for (int o = 1; o <= 5; ++o)
    if (!t->openIndex(dir + "/NOMM" + std::to_string(o) + ".NTX").ok()) return false;
  return t->reindex().ok() && t->close().ok();
}

}  // namespace

int main(int argc, char** argv) {
  long n = argc > 1 ? std::atol(argv[1]) : 200000;
  std::string dir = argc > 2 ? argv[2] : "/tmp/qv_bench_items";
  std::filesystem::remove_all(dir);
  auto t0 = std::chrono::steady_clock::now();
  if (!grow(dir, n)) {
    std::fprintf(stderr, "cannot build %s\n", dir.c_str());
    return 1;
  }
  std::printf("build %.3f s (%ld items, not timed below)\n", since(t0), n);

  Runtime rt;
  rt.declarePublic("H_APPLCODE", Value::chr("M"));
  BeginRequest begin;
  begin.dataPath = dir;
  begin.splash = false;
  h_Begin(rt, begin);
  reference::registerReferenceFunctions(rt.registry());
  if (!h_UseAlias(rt, {"csch", "nomm"})) {
    std::fprintf(stderr, "cannot open nomm\n");
    return 1;
  }
  auto& areas = coreState(rt).areas;
  table::Table& t = *areas.table(areas.areaOf("nomm"));

  // The browse of layout 1: code, name, unit, the two prices in lei.
  auto* vb = new term::VirtualBackend(25, 80);
  term::Terminal term{std::unique_ptr<term::Backend>(vb)};
  ui::Toolkit tk(term);
  std::vector<ui::FColumn> cols{
      ui::fieldColumn(t, "      Cod      ", "COD", ui::hFcar, 1),
      ui::fieldColumn(t, "Denumire                      ", "DENUM", ui::hFname),
      ui::fieldColumn(t, "U.M", "UM", ui::hFcar),
      ui::fieldColumn(t, "Pret liv-lei", "PVIN", ui::hFnum),
      ui::fieldColumn(t, "Pret van-lei", "PVINA", ui::hFnum)};
  (void)t.setOrder(1);
  (void)t.goTop();
  auto w =
      ui::newFileWindow(tk, "", 6, 0, 23, 79,
                        std::string("Nomenclator articole [ 1. Pret livrare si vanzare in lei]"),
                        Value(), std::move(cols), t);
  auto step = [](const char* name, const char* goal, auto&& f) {
    auto s = std::chrono::steady_clock::now();
    f();
    std::printf("%-13s %.6f s   (goal %s)\n", name, since(s), goal);
  };
  step("first_screen", "< 0.1 s", [&] { tk.begWindow(w); });
  step("quick_search", "< 0.1 s", [&] {
    vb->type("K0001");
    vb->push(term::Event{key::Esc});
    tk.runWindow();
  });
  auto info = ui::browseInfo(*w);
  std::printf("quick_search shows %zu rows from %s\n", info.rows.size(),
              info.rows.empty() ? "-" : (t.goTo(info.rows.front()), t.get(1).str().c_str()));
  tk.endWindow(w);

  auto def = reference::itemsEntity();
  const long lookups = 100000;
  long found = 0;
  auto s = std::chrono::steady_clock::now();
  for (long i = 0; i < lookups; ++i) {
    std::string k = code((i * 104729) % n);
    k.resize(15, ' ');
    found += entity::lookupKey(rt, *def, k).found ? 1 : 0;
  }
  double secs = since(s);
  std::printf("vf_nomm       %.6f s   %.0f look-ups/s, %ld found   (goal > 200000/s)\n", secs,
              lookups / secs, found);

  std::vector<std::uint32_t> all;
  for (std::uint32_t r = 1; r <= t.lastRec(); ++r) all.push_back(r);
  (void)t.lockFile();
  reference::RecalcCount c;
  step("recalc_all", "< 5 s",
       [&] { c = reference::recalcItems(rt, t, all, 'L', Date::fromYmd(2024, 3, 6)); });
  std::printf("recalc_all wrote %ld items, %ld without a rate\n", c.items, c.noRate);
  (void)t.unlockAll();
  std::filesystem::remove_all(dir);
  return 0;
}
