// The global check and the print of its report (see checks.h).
#include <optional>

#include "core/core_state.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "output/listdriver.h"
#include "output/memoprint.h"
#include "platform/value/text.h"
#include "programs/utility/check_frame.h"
#include "programs/utility/check_output.h"
#include "programs/utility/checks.h"
#include "programs/utility/utility_menu.h"
#include "programs/utility/utility_run.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::utility {
namespace {

// Runs seven coherence checks one after another as a single logged operation, and separately
// prints the report file. A Phase pairs a monitor caption with its check; runGlobalCheck writes
// the opening log record, opens the monitor, walks the table until a check returns false or a stop
// is seen, and closes the monitor in either case. The closing log record is attempted only after a
// complete run. printGlobalCheckReport depends on nothing but the file at reportPath, so it can be
// called on its own.
struct Phase {
  const char* text;
  bool (*run)(Runtime&, bool);
};

// The rows run in this order. The phase numbers are typed into the captions and the loop in
// runGlobalCheck counts to a literal 7, so a row added here stays unused until that bound is
// raised too.
const Phase kPhases[] = {
    {"Faza 1/7 -Coerenta unicitate coduri", checkUniqueCodes},
    {"Faza 2/7 -Stocuri", checkStockLots},
    {"Faza 3/7 -Iesiri (PU contabil)", checkOutputLines},
    {"Faza 4/7 -Incasari si plati", checkCashRecords},
    {"Faza 5/7 -Solduri furnizori (plati)", checkReceiptPayments},
    {"Faza 6/7 -Incasari si plati", checkInvoiceCollections},
    {"Faza 7/7 -Coerenta nomenclatoare", checkReferences},
};

const std::vector<std::string> kIntro = {"                       VERIFICARE COERENTA GLOBALA",
                                         "",
                                         " Se executa toate verificarile:",
                                         "        - de unicitate coduri",
                                         "        - de stocuri",
                                         "        - de iesiri (PU contabil)",
                                         "        - de plati ",
                                         "        - de incasari",
                                         "        - de coerenta nomenclatoare",
                                         "",
                                         " Eventualele erori gasite se scriu in fisierul",
                                         " COER.LST in catalogul LST !",
                                         "",
                                         " Ulterior poate fi vizualizat si tiparit",
                                         " din meniu sau tasta F5."};

}  // namespace

bool runGlobalCheck(Runtime& rt, bool ask) {
  checkStarts(rt);
  ui::Toolkit* tk = ui::uiOf(rt);
  // Serves the exits before the monitor opens. Later failures go through the shared closing steps
  // instead, because the monitor and the terminal shape must be put back first.
  auto interrupted = [&rt] {
    stopCheck(rt);
    (void)checkReportsInterruption(rt, kGlobalInterrupted);
    return false;
  };
  // Optional so that the console is set up only when asking, yet lives until the function returns
  // instead of ending with the if block.
  std::optional<ConsoleScope> console;
  if (ask) {
    console.emplace(rt);
    for (const std::string& l : kIntro) checkSays(rt, l);
    if (tk && !executati(*tk)) return interrupted();
  }
  OpContext ctx;
  ctx.oper = 'V';
  ctx.key = [] { return std::string(); };
  OpLog& log = runLog(rt);
  // The lock covers just the opening record and is released whether or not that record was
  // written, so it is not held through the phases. Without the record no phase runs.
  if (!log.lock(ctx)) return interrupted();
  const bool opened = log.log('<', ctx, std::nullopt, "Coerenta globala");
  log.unlock();
  if (!opened) return interrupted();
  const int shape = tk ? tk->term().setShape(0) : 0;
  xMonitor(rt, "<<", {"Coerenta globala"});
  xMonitor(rt, "<", {std::string(34, ' '), ""}, 7);
  bool whole = xSetMes(rt);
  for (int i = 0; whole && i < 7; ++i) {
    xMonitor(rt, "-", {kPhases[i].text, ""}, i + 1);
    // A stop can be pending although the phase returned true, so both are tested. If the third
    // phase fails, i is 2, whole turns false and phases 4 to 7 are skipped.
    whole = kPhases[i].run(rt, false) && !stopped(rt);
  }
  if (!whole) {
    stopCheck(rt);
    (void)checkReportsInterruption(rt, kGlobalInterrupted);
  }
  const bool closed = xSetMes(rt);
  xMonitor(rt, ">");
  xMonitor(rt, ">>");
  if (tk) (void)tk->term().setShape(shape);
  // A run cut short was already reported above, so the message goes out here only when the last
  // xSetMes alone failed.
  if (!whole || !closed) {
    if (whole) (void)checkReportsInterruption(rt, kGlobalInterrupted);
    return false;
  }
  // Failing to get the lock only leaves out the closing record; the result stays true because the
  // phases are done.
  if (log.lock(ctx, true)) {
    (void)log.log('>', ctx);
    log.unlock();
  }
  return true;
}

bool printGlobalCheckReport(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  const std::string file = reportPath(rt);
  // Without a toolkit the refusal is silent and only the false result tells of it.
  if (file.empty() || !runEnv(rt).exists(file)) {
    const std::string text = std::string(kNoReport) + "Listare abandonata";
    if (tk) tk->mesErr(text, 0);
    return false;
  }
  if (!tk) return false;
  output::OutputHost host = output::hostFromRuntime(rt);
  output::PrintJob job;
  job.flags = "P";
  job.code = "COER";
  job.name = kReportTitle;
  std::string maker;
  // An absent variable, an empty array or a first element that is not text leaves the first header
  // line empty.
  if (Value id = rt.hasVar("H_APPLIDNT") ? rt.getVar("H_APPLIDNT") : Value();
      id.isArray() && !id.arrayRef()->items.empty() && id.arrayRef()->items[0].isText())
    maker = trimBlanks(id.arrayRef()->items[0].str());
  job.header = {maker, "Lista erorilor de coerenta globala"};
  job.titles = {[] { return std::optional<std::string>(kReportTitle); }};
  // Matches the 150 passed to printTextFile below; change the two together.
  job.lineWidth = 150;
  job.source = file;  // on DISC its list file would be the report itself
  return output::runList(*tk, host, job,
                         [file, tk](output::Printer& p, output::PrintJob& j) {
                           std::string error;
                           const bool ok = output::printTextFile(p, j, file, &error, 4, false, 150);
                           if (!error.empty()) tk->mesErr(error, 0);
                           return ok;
                         })
      .printed;
}

}  // namespace qv::utility
