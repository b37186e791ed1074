// Start-up of QBRANI on a freshly made demo database, headless: the core,
// the records, the operations log's start record, the main menu shown, then
// Esc and " Da " and the end record. Goal: a few tens of milliseconds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/core_state.h"
#include "core/register_core.h"
#include "core/schema_demo.h"
#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"
#include "programs/operations/colour_table.h"
#include "programs/operations/operations_run.h"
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

}  // namespace

BENCHMARK_MAIN();
