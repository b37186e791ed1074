// MAIN of the archive-date edition (see archive_run.h).
#include "programs/windows/archive_run.h"

#include "core/access.h"
#include "core/company.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/journal_binding.h"
#include "core/register_windows.h"
#include "core/shutdown.h"
#include "core/startup.h"
#include "core/startup_failure.h"
#include "core/tables.h"
#include "core/textutil.h"
#include "definable/user_groups.h"
#include "platform/value/text.h"
#include "programs/startup/definable_files.h"
#include "programs/startup/hot_keys.h"
#include "programs/startup/register_hotkeys.h"
#include "programs/startup/run_identity.h"
#include "programs/startup/run_log.h"
#include "programs/windows/archive_form.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::windows {
namespace {

using operations::declareVar;

[[noreturn]] void stop(Runtime& rt, const std::string& why) {
  if (why.empty()) h_End(rt, 1);
  h_End(rt, 1, why);
}

}  // namespace

const std::vector<std::string>& archiveSlots() {
  static const std::vector<std::string> slots = {"stat", "tran", "fac", "inc", "J_",   "J_A", "J_X",
                                                 "cmps", "cmpf", "tfl", "cf",  "funi", "dict"};
  return slots;
}

void declareArchiveVariables(Runtime& rt, const ArchiveEdition& ed) {
  declareVar(rt, "H_APPLIDNT", operations::applIdentity(ed));
  declareVar(rt, "H_APPLCODE", Value::chr("M"));
  declareVar(rt, "X_OPER", Value::chr("<"));
  for (const char* n : {"DATAAPPL", "DATAVELTO", "DATAARHIVA"}) declareVar(rt, n);
  for (const std::string& alias : archiveSlots())
    declareVar(rt, ("FIL_" + upperAscii(alias)).c_str());
  declareVar(rt, "X_FISIERE",
             Value::array({Value::array(
                 {Value::chr("J_"), Value::chr(""), Value::chr(""), Value(), Value::num(0)})}));
  declareVar(rt, "X_INDEX", Value::num(0));
  declareVar(rt, "X_FIL", Value::num(0));
}

std::string archiveStatusLine(const std::string& left, const std::string& right, int width) {
  std::string line = " " + h_PadM(left, right, width - 2) + " ";
  line.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
  return line;
}

void runArchiveMain(Runtime& rt, ui::Toolkit& tk, ArchiveEdition& ed, const ArchiveArgs& args) {
  // 1. Run-time state; overstrike, a filled field waits for Enter, tables
  // shared.
  declareArchiveVariables(rt, ed);
  ui::readInsert(tk, false);
  ui::readConfirm(tk, true);
  CoreState& cs = coreState(rt);
  cs.defaultExclusive = false;
  // 2. The console line.
  rt.setVar("X_OPER", Value::chr("<"));
  if (!args.startLineShown) cs.console(operations::startLine(ed));
  // 3. The core.
  BeginRequest br;
  br.dataPath = args.dataPath;
  h_Begin(rt, br);
  // The user groups of the definable files: this edition applies them, the
  // workstation's groups read from its settings file.
  definable::setUserGroupsEdition(rt, true);
  definable::declareUserGroups(rt);
  // The services of this edition: e-mail and the "XLS" workbook export.
  setWindowsServices(rt, true);
  // 4. Dates with four-digit years.
  rt.settings().dateFormat = "dd/mm/yyyy";
  // 5. F9, Shift F9 and Ctrl F1 (the notes).
  RunRecordsHost host;
  host.compPath = operations::tablePath(rt, "comp");
  host.aplPath = operations::tablePath(rt, "apl");
  host.statPath = operations::tablePath(rt, "stat");
  host.applCode = "M";
  host.programVersion = operations::programVersion();
  host.setAccessMode = [&cs](const std::string& m) { cs.accessMode = m; };
  operations::HotKeyHost keys;
  keys.rt = &rt;
  keys.tk = &tk;
  keys.ed = &ed;
  keys.dbVersion = [&rt, &host] { return x_VerDb(rt, host, false, nullptr); };
  if (int apl = slotOf(rt, "apl"); apl > 0) {
    const CatalogueEntry& e = cs.registry[static_cast<std::size_t>(apl - 1)];
    keys.notesDir = e.dir;
    keys.notesWritable = e.access == "W";
  }
  operations::installHotKeys(keys);
  operations::registerHotKeyFunctions(keys);
  // 6. The background screen.
  ui::WindowRef background =
      tk.newScreen("", 1, tk.maxRow() - 1, "", Value::chr("BACKGROUND"), '\xB0');
  tk.createWindow(background);
  // 7. Company, application and state; an empty working month is today's.
  std::vector<std::string> why;
  host.message = [&why](const std::string& m) { why.push_back(m); };
  RunState state;
  if (!x_Citeste(rt, host, &state)) {
    if (why.empty()) stop(rt, "");
    endWithExplanation(rt, 1, why.front(), {why.begin() + 1, why.end()});
  }
  host.message = [&tk](const std::string& m) { tk.mesErr(m, 0); };
  installParamContext(rt);
  Value month = state.month;
  if (!month.isDate() || month.date().empty()) month = Value::date(operations::todayDate());
  rt.setVar("DATAVELTO", month);
  rt.setVar("DATAARHIVA", state.archive);
  rt.setVar("DATAAPPL", month);
  // 8. The status line, then the application password (before the log).
  auto statusLine = [&] {
    std::string left = ed.product() + " " + x_VerDb(rt, host, false, nullptr);
    std::string right = x_SocData(rt) + " / " + x_LunaAn(rt.getVar("DATAVELTO").date());
    if (auto* ui = rt.findExt<ui::UiState>())
      ui->terminal->say(0, 0, archiveStatusLine(left, right, tk.maxCol() + 1));
  };
  statusLine();
  tk.setAfterResize(statusLine);
  rt.registry().addCallable("X_INFGEN", [statusLine](Runtime&, Args&) {
    statusLine();
    return Value();
  });
  resetAccessState(rt);
  if (!x_AccesTest(rt)) stop(rt, "");
  // 9. The operations log and its start record.
  std::unique_ptr<OpLog> log = operations::openRunLog(rt, ed.startRecordText());
  // 10-11. The definable file J_ and the access of the definition tables.
  if (!operations::activateDefinableFiles(rt, false)) {
    operations::closeRunLog(rt, *log);
    stop(rt, "");
  }
  // 12. The form.
  ArchiveFormHost form;
  form.rt = &rt;
  form.tk = &tk;
  form.log = log.get();
  rt.registry().addCallable("ARHDATA",
                            [form](Runtime&, Args&) { return Value::logical(arhData(form)); });
  arhData(form);
  tk.destroyWindow(background);
  cs.areas.closeAll();
  // 13. The end record and the shutdown.
  operations::closeRunLog(rt, *log);
  h_End(rt, 0);
}

}  // namespace qv::windows
