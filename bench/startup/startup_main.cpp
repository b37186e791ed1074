// Start-up of QBRANI on a freshly made demo database, headless: the core,
// the records, the operations log's start record, the main menu shown, then
// Esc and " Da " and the end record. Goal: a few tens of milliseconds.
// And a table opened from "Tipuri / Tabele" (the operations log, from the
// Enter that chooses it to its browse waiting for a key), timed alone.
// Goal: as quick as the other screens, about 10 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/core_state.h"
#include "core/register_core.h"
#include "core/register_records.h"
#include "core/schema_demo.h"
#include "platform/table/formula/formula_binding.h"
#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"
#include "programs/operations/operations_run.h"
#include "programs/startup/colour_table.h"
#include "ui/bindings/register_forms.h"
#include "ui/bindings/register_ui.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/core_hooks.h"
#include "ui/toolkit/ui_runtime.h"

namespace {

struct Ended {
  int level;
};

void BM_StartupToMenuAndEnd(benchmark::State& state) {
  std::string dir = "/tmp/qv_bench_startup_" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  if (!qv::schema::buildDemoDatabase(dir).ok()) {
    state.SkipWithError("demo database not built");
    return;
  }
  ::setenv("STATION", "A ", 1);
  qv::operations::DbfColourTable colours(qv::Env::posix());
  for (auto _ : state) {
    qv::Runtime rt;
    qv::registerCoreFunctions(rt.registry());
    qv::ui::registerUiFunctions(rt.registry());
    auto* vb = new qv::term::VirtualBackend(25, 80);
    qv::ui::Toolkit& tk = qv::ui::attachUi(
        rt, std::make_unique<qv::term::Terminal>(std::unique_ptr<qv::term::Backend>(vb)));
    tk.setColourTable(&colours);
    qv::ui::installMenuPullDown(tk);
    qv::ui::installCoreUiHooks(rt, tk);  // the password gate and the core's windows
    vb->keys({qv::key::Esc, qv::key::Enter});
    qv::operations::EditionHooks ed;
    qv::CoreState& cs = qv::coreState(rt);
    cs.console = [](const std::string&) {};
    cs.endHook = [](int level) { throw Ended{level}; };
    try {
      qv::operations::runMain(rt, tk, ed, {dir, ""});
    } catch (const Ended& e) {
      if (e.level != 0) state.SkipWithError("the run did not end with 0");
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartupToMenuAndEnd)->Unit(benchmark::kMillisecond);

// The headless terminal that times the span from the key marked to the
// wait for the next key (the screen it opened drawn and waiting; the next
// key comes a virtual second later, so the screen is idle by then). Its
// pauses are real ones, as a terminal's are.
class Stopwatch : public qv::term::VirtualBackend {
 public:
  void sleep(long ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    VirtualBackend::sleep(ms);
  }
  std::optional<qv::term::Event> read(long timeoutMs) override {
    auto called = std::chrono::steady_clock::now();
    if (scriptLeft() == 0 && ++idle_ > 1000) throw std::runtime_error("keys ran out");
    auto e = VirtualBackend::read(timeoutMs);
    if (!e) return e;
    ++served_;
    if (served_ == mark) start_ = std::chrono::steady_clock::now();
    if (served_ == mark + 1) seconds = std::chrono::duration<double>(called - start_).count();
    if (served_ == mark + 1 && shown) shown();
    return e;
  }
  std::function<void()> shown;  // what was on the screen then (debugging)
  int mark = 0;                 // the number of the key that opens the screen
  double seconds = 0;

 private:
  int served_ = 0, idle_ = 0;
  std::chrono::steady_clock::time_point start_;
};

void BM_TabeleOpensATable(benchmark::State& state) {
  std::string dir = "/tmp/qv_bench_tabele_" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  if (!qv::schema::buildDemoDatabase(dir).ok()) {
    state.SkipWithError("demo database not built");
    return;
  }
  ::setenv("STATION", "A ", 1);
  qv::operations::DbfColourTable colours(qv::Env::posix());
  using namespace qv::key;
  for (auto _ : state) {
    qv::Runtime rt;
    qv::registerCoreFunctions(rt.registry());
    qv::ui::registerUiFunctions(rt.registry());
    qv::registerRecordFunctions(rt.registry());
    qv::table::registerTableFunctions(rt.registry());
    qv::ui::registerFormFunctions(rt.registry());
    auto* vb = new Stopwatch;
    qv::ui::Toolkit& tk = qv::ui::attachUi(
        rt, std::make_unique<qv::term::Terminal>(std::unique_ptr<qv::term::Backend>(vb)));
    tk.setColourTable(&colours);
    qv::ui::installMenuPullDown(tk);
    qv::ui::installCoreUiHooks(rt, tk);
    // The bar opens on Tipuri (its second entry here); Tabele; the
    // operations log (fifth); back to the end.
    vb->keys({Down, Down, Enter, Down, Down, Down, Down, Enter});
    vb->push(qv::term::Event{Esc}, 1000);
    vb->keys({Esc, Esc, Enter});
    vb->mark = 8;
    if (std::getenv("QV_BENCH_SCREEN"))
      vb->shown = [&tk] {
        for (int r = 0; r <= tk.maxRow(); ++r)
          std::fprintf(stderr, "%s\n", tk.term().cells().rowText(r).c_str());
      };
    qv::operations::EditionHooks ed;
    qv::CoreState& cs = qv::coreState(rt);
    cs.console = [](const std::string&) {};
    cs.endHook = [](int level) { throw Ended{level}; };
    try {
      qv::operations::runMain(rt, tk, ed, {dir, ""});
    } catch (const Ended& e) {
      if (e.level != 0) state.SkipWithError("the run did not end with 0");
    } catch (const std::runtime_error& e) {
      std::string screen;
      for (int r = 0; r <= tk.maxRow(); ++r) screen += tk.term().cells().rowText(r) + "\n";
      std::fputs(screen.c_str(), stderr);
      state.SkipWithError(e.what());
      break;
    }
    state.SetIterationTime(vb->seconds);
  }
  state.counters["goal_ms"] = 10;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TabeleOpensATable)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
