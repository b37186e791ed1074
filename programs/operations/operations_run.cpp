// MAIN of the operations program (see operations_run.h).
#include "programs/operations/operations_run.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "accounting/working_month.h"
#include "core/access.h"
#include "core/by_name.h"
#include "core/company.h"
#include "core/core_screen.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/errorlog.h"
#include "core/journal_binding.h"
#include "core/register_records.h"
#include "core/schema.h"
#include "core/schema_titles.h"
#include "core/shutdown.h"
#include "core/startup.h"
#include "core/startup_failure.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/xparam_edit.h"
#include "platform/table/table.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "programs/operations/batch.h"
#include "programs/operations/declarations.h"
#include "programs/operations/definable_menus.h"
#include "programs/operations/main_menu.h"
#include "programs/operations/month_dialog.h"
#include "programs/operations/period_dialogs.h"
#include "programs/operations/register_month.h"
#include "programs/operations/register_periods.h"
#include "programs/operations/user_commands.h"
#include "programs/startup/definable_files.h"
#include "programs/startup/hot_keys.h"
#include "programs/startup/register_hotkeys.h"
#include "programs/startup/run_identity.h"
#include "programs/startup/run_log.h"
#include "scripts/update/update_run.h"
#include "ui/form/form.h"
#include "ui/list/listwin.h"
#include "ui/memo/memoedit.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/optionbox.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::operations {
namespace {

const char* const kSlots[] = {
    "stat", "nomm", "grm",  "um",   "vama", "icm",  "acc",  "csch",  "cmps", "cmpf", "tfl",  "cf",
    "funi", "tran", "lotm", "lotf", "furn", "furf", "fac",  "facr",  "clie", "facf", "ppr",  "inc",
    "bank", "cont", "cc",   "c",    "cnts", "cexp", "firm", "gest",  "sect", "per",  "loc",  "jud",
    "tari", "dict", "tjur", "tdoc", "frm",  "bdpr", "gcmd", "n_",    "p1",   "p2",   "l_",   "tsta",
    "to",   "to1",  "to2",  "to3",  "to4",  "to5",  "to6",  "to7",   "to8",  "to9",  "tot",  "ac",
    "ext1", "ext2", "ext3", "ext4", "ext5", "ext6", "ext7", "ext8",  "ext9", "imex", "efct", "efcp",
    "efcr", "efp",  "etci", "etce", "etp",  "n4",   "n4x",  "e3p",   "e5p",  "C3",   "C3X",  "F3",
    "F3X",  "C5",   "C5X",  "F5",   "F5X",  "N5",   "N5X",  "N6",    "N6X",  "N9",   "N9X",  "X1",
    "X1X",  "X2",   "X2X",  "X3",   "X3X",  "J_",   "J_A",  "J_X",   "U1",   "U2",   "U3",   "U4",
    "U5",   "Q1",   "U1X",  "U2X",  "U3X",  "U4X",  "U5X",  "xstat", "xapl", "xcom", "aart", "acm",
    "ainr", "cart", "cbal", "cinr", "cm",   "cnr1", "crt1", "tbal",  "tfis", "log"};

std::string signalName(int sig) {
  switch (sig) {
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    default:
      return std::to_string(sig);
  }
}

// The crash-recovery dialog: true when start-up goes on writable.
bool recoveryDialog(Runtime& rt, ui::Toolkit& tk, const std::string& name,
                    const TransactionInfo& info) {
  // The recovery itself is the one change allowed while the journal waits.
  OpLogConfig cfg = opLogConfigFor(rt);
  cfg.changesBlocked = nullptr;
  OpLog log(cfg);
  log.state(true);
  std::vector<std::string> lines = {
      "",
      "               Incident in ultima operatie de actualizare !",
      "                  la statia:" + trimBlanks(info.station) + " data:" + info.date +
          " ora:" + info.time,
      "",
      "   Baza de date este incoerenta, dar operatia a fost jurnalizata si "
      "prin    ",
      "   refacere puteti sa-o readuceti in starea de dinaintea operatiei  "
      "care    ",
      "   a cauzat incidentul. In functie de natura  incidentului, cauza lui "
      "se    ",
      "   poate elimina fie inaintea refacerii, fie dupa.",
      "",
      "     \xFE Refaceti baza de date, raspunzind DA.",
      "       ATENTIE ! Nu reorganizati baza de date inaintea refacerii !",
      "     \xFE Daca refacerea nu s-a terminat corect, la urmatoarea lansare "
      "a",
      "       programului  raspundeti NU  si nu  mai  executati operatii  de",
      "       actualizare, in schimb  puteti executa operatii de consultare.",
      "     \xFE In final, daca nu aveti alta solutie, restaurati  ultima "
      "copie",
      "       de pe discheta.",
      "",
      "                                 Refaceti ?"};
  for (;;) {
    auto w = ui::newOptions(tk, "O", 1, 0, std::nullopt, Value::chr("WARNING"), lines,
                            {" DA ", " NU "}, 1);
    Value v = tk.popupWindow(w);
    if (!v.logical() || ui::optionsChoice(*w) != 1) return false;
    rt.setVar("X_OPER", Value::chr("O"));
    OpContext ctx;
    ctx.oper = 'O';
    bool logged = log.lock(ctx) && log.log('<', ctx, std::nullopt, kRecoveryText);
    log.unlock();
    std::optional<bool> done;
    if (logged) {
      Journal j(journalConfigFor(rt));
      done = j.rollback(name);
    }
    if (logged && done && *done) {
      if (log.lock(ctx, true)) {
        log.log('>', ctx);
        log.unlock();
      }
      rt.setVar("X_OPER", Value::chr("<"));
      return true;
    }
    lines = {"", "Tranzactia " + name + " nu au fost restaurata !", "Reluati ?"};
    rt.setVar("X_OPER", Value::chr("<"));
  }
}

// X_ESC: false when the user confirms the end, nil otherwise.
Value xEsc(ui::Toolkit& tk) {
  auto w = ui::newOptions(tk, "OW", std::nullopt, std::nullopt, std::nullopt, Value::chr("WARNING"),
                          {" ", " Sfirsit program ? "}, {" Da ", " Nu "}, 1);
  Value v = tk.popupWindow(w);
  if (v.logical() && ui::optionsChoice(*w) == 1) return Value::logical(false);
  return Value();
}

// The parameter editor of the state table's section S_PARAM: OP_XPARAM,
// whose gate asks the special password for the parameter text.
void editParameters(Runtime& rt) {
  callByName(rt, "OP_XPARAM", {Value::chr("E"), Value::chr("S_PARAM"), Value::chr("Parametri")});
}

// X_INFGEN: the top status line (product and database version, company
// and working month).
void xInfGen(Runtime& rt, ui::Toolkit& tk, const RunRecordsHost& host, const EditionHooks& ed) {
  Date month = rt.getVar("DATAVELTO").date();
  int width = tk.maxCol() + 1;
  std::string left, right, line;
  if (width <= 40) {
    left = x_VerDb(rt, host, false, nullptr);
    right = x_SocData(rt) + "/" + accounting::monthText(month);
  } else {
    left = ed.product() + " " + x_VerDb(rt, host, false, nullptr);
    right = x_SocData(rt) + " / " + x_LunaAn(month);
    width -= 2;
  }
  int gap = width - static_cast<int>(left.size() + right.size());
  line = left + std::string(static_cast<std::size_t>(std::max(gap, 1)), ' ') + right;
  if (tk.maxCol() + 1 > 40) line = " " + line + " ";
  line.resize(static_cast<std::size_t>(tk.maxCol() + 1), ' ');
  if (auto* ui = rt.findExt<ui::UiState>()) ui->terminal->say(0, 0, line);
}

// After the parameters editor: the cached parameter values of the
// subsystems that keep them read again (each when registered).
void refreshParameters(Runtime& rt) {
  callByName(rt, "GET_CENTRU", {Value(), Value::logical(true)});
  callByName(rt, "GET_BONF", {Value::logical(true)});
  callByName(rt, "XR_REEVTIP", {Value::logical(true)});
  callByName(rt, "XF_REEVTIP", {Value::logical(true)});
}

// The columns of a table's generic browse: every field but the stored
// passwords, headed by the catalogue's column title where it has one.
Value tableColumns(const table::Table& t, const std::string& alias) {
  std::vector<Value> cols;
  for (const auto& f : t.fields()) {
    if (isPasswordField(f.name)) continue;
    std::string title = schema::columnTitle(alias, f.name);
    cols.push_back(Value::array({Value::chr(f.name), Value::chr(title.empty() ? f.name : title)}));
  }
  return Value::array(std::move(cols));
}

// "Tabele": a catalogued table chosen by its title, opened read-only and
// browsed through H_DBFBROWSE; Esc there comes back to the list (on the
// same table), Esc on the list to the menu.
void browseTable(Runtime& rt, ui::Toolkit& tk) {
  std::vector<std::pair<std::string, std::string>> tables;  // alias, title
  // Directory entries (no file name) have no table to browse.
  for (const CatalogueEntry& e : coreState(rt).registry)
    if (!e.removed && !e.alias.empty() && slotOf(rt, e.alias) > 0 && !e.file.empty() &&
        e.file.back() != '/')
      tables.emplace_back(e.alias, e.title.empty() ? e.alias : e.title);
  if (tables.empty()) return;
  std::size_t width = 10;
  for (const auto& t : tables) width = std::max(width, t.second.size());
  auto list = ui::newListWindow(
      tk, "", 3, std::nullopt, tk.maxRow() - 3, std::string("Tabele"), Value::chr("POPUP"),
      {ui::newLColumn(Value::num(static_cast<double>(width)),
                      [&tables](int row) {
                        return Value::chr(tables[static_cast<std::size_t>(row - 1)].second);
                      })},
      static_cast<int>(tables.size()));
  for (;;) {
    Value v = tk.popupWindow(list);
    auto row = ui::listChoice(*list);
    if (!v.isLogical() || !v.logical() || !row) return;
    const std::string& alias = tables[static_cast<std::size_t>(*row - 1)].first;
    Value saved = Value::array();
    if (h_UseAlias(rt, {alias}, saved.arrayRef().get(), "RS", 0) && x_AccesTest(rt, "V")) {
      Value cols;
      if (const table::Table* t = coreState(rt).areas.table()) cols = tableColumns(*t, alias);
      callByName(rt, "H_DBFBROWSE", {Value::num(2), Value(), Value::num(tk.maxRow() - 2), cols});
    }
    h_CloseAlias(rt, nullptr, saved.arrayRef().get());
  }
}

// The operations-log key of the exchange rates: currency and rate date.
void exchangeRateLogKey(Runtime& rt) {
  int n = slotOf(rt, "csch");
  if (n <= 0) return;
  coreState(rt).registry[static_cast<std::size_t>(n - 1)].logKey =
      rt.eval("{|| csch->MONEDA + DTOS(csch->DATAC)}");
  publishRegistry(rt);
}

// The accounting product's tables, mapped read-only when catalogued.
bool mapAccounting(Runtime& rt) {
  if (slotOf(rt, "c") <= 0) return true;
  auto pair = [](const char* a, const char* b) {
    return Value::array({Value::chr(a), Value::chr(b)});
  };
  std::vector<Value> tables = {pair("stat", "xstat"), pair("apl", "xapl"), pair("comp", "xcom")};
  for (const char* t : {"aart", "acm", "ainr", "cart", "cbal", "cinr", "cm", "cnr1", "cont", "crt1",
                        "tbal", "tfis"})
    tables.push_back(Value::chr(t));
  std::vector<Value> args = {Value::chr("C"), Value::chr("qKALD"), Value::array(std::move(tables)),
                             Value::logical(true)};
  Value ok = rt.callFunction("X_MAPW", args);
  return ok.isLogical() && ok.logical();
}

// The code dictionary, read once: the lists of collection and payment kinds.
// mode: "RS" read-only forced shared, "R" read-only (the operator edition).
bool loadDictionary(Runtime& rt, const std::string& mode) {
  Value saved = Value::array();
  bool ok = h_UseAlias(rt, {"dict"}, saved.arrayRef().get(), mode);
  if (ok) callByName(rt, "INC_LOBSFAC");
  h_CloseAlias(rt, nullptr, saved.arrayRef().get());
  return ok;
}

[[noreturn]] void stop(Runtime& rt, int level, const std::string& why) {
  if (why.empty()) h_End(rt, level);
  h_End(rt, level, why);
}

// 31-33. The background window, the end commands (when the edition has
// them), the end record and the shutdown.
[[noreturn]] void endRun(Runtime& rt, ui::Toolkit& tk, const ui::WindowRef& background,
                         const EditionHooks& ed, OpLog& log, int level, const std::string& why) {
  tk.destroyWindow(background);
  coreState(rt).areas.closeAll();
  if (ed.endCommands()) runEndCommands(rt);
  closeRunLog(rt, log);
  stop(rt, level, why);
}

}  // namespace

void declareRunVariables(Runtime& rt, const EditionHooks& ed) {
  declareVar(rt, "H_APPLIDNT", applIdentity(ed));
  declareVar(rt, "H_APPLCODE", Value::chr(ed.applCode()));
  declareVar(rt, "X_OPER", Value::chr("<"));
  for (const char* n : {"DATAVELTO", "DATAARHIVA", "DATACURENTA", "DATAAPPL", "DATA_INC", "DATA_SF",
                        "VERMFP_STARE", "VERMFP_SETARI", "T_PART394", "X_1", "X_2", "X_3", "X_4",
                        "X_5", "X_6", "X_7", "X_8", "X_9", "XB_BON"})
    declareVar(rt, n);
  declareVar(rt, "PGETWEB", Value::array({Value(), Value()}));
  declareVar(rt, "HCIF_CIF", Value::chr(""));
  declareVar(rt, "HCIF_DATA", Value::chr(""));
  declareVar(rt, "NUMEPERIOADA", Value::chr(""));
  declareVar(rt, "NRFER", Value::chr("  "));
  std::vector<Value> files;
  for (const std::string& code : ed.definableFiles()) {
    std::vector<Value> rec = {Value::chr(code), Value::chr(""), Value::chr(""), Value(),
                              Value::num(0)};
    if (code == "Q1") rec.push_back(Value());
    files.push_back(Value::array(std::move(rec)));
  }
  declareVar(rt, "X_FISIERE", Value::array(std::move(files)));
  declareVar(rt, "X_INDEX", Value::num(0));
  declareVar(rt, "X_FIL", Value::num(0));
  declareVar(rt, "H_CAMPSUPL", Value::logical(true));
  for (const char* alias : kSlots)
    if (ed.hasSlot(alias)) declareVar(rt, ("FIL_" + upperAscii(alias)).c_str());
}

std::vector<std::string> stationWarning(const std::string& statId, const char* stationEnv) {
  std::string env = stationEnv ? trimBlanks(stationEnv) : "";
  std::string id = trimBlanks(statId);
  if (!id.empty() && id == env) return {};
  return {id.empty() ? "Identificatorul statiei de lucru nu este definit !"
                     : "Identificatorul statiei de lucru nu este definit corespunzator !",
          "Pentru fiecare statie de lucru incarcati variabila de context",
          "STATION cu codul statiei. ",
          "",
          "Modul de configurare a sistemelor de operare este descris in",
          "notele de configurare ale producatorului, accesibile din",
          "meniul programului qNAVI."};
}

std::vector<std::string> readOnlyRunLines(const std::string& statPath, bool journalWaits) {
  std::vector<std::string> lines = {
      "",
      " Baza de date poate fi doar consultata: fisierul",
      " " + statPath,
      " nu poate fi scris de pe aceasta statie (drept de scriere lipsa).",
      " Pentru actualizari cereti drept de scriere asupra directorului de "
      "date.",
      ""};
  if (journalWaits) {
    lines.push_back(" O tranzactie neterminata asteapta sa fie refacuta de o statie");
    lines.push_back(" care poate scrie in directorul de date.");
    lines.push_back("");
  }
  return lines;
}

void runMain(Runtime& rt, ui::Toolkit& tk, EditionHooks& ed, const MainArgs& args) {
  // 1-4. Run-time state, settings, the start line.
  declareRunVariables(rt, ed);
  // SIGTERM, SIGHUP or SIGINT: the run ends in order from its key read, as
  // a fatal end without windows (the terminal may be gone): the log's
  // record of the end, every table closed and unlocked, the terminal given
  // back, exit level 1.
  tk.term().onStop([&rt](int sig) {
    declareVar(rt, "APELBAT", Value::logical(true));
    h_End(rt, kExitFatal, "Program oprit de semnalul " + signalName(sig));
  });
  // 2. Overstrike, a filled field waits for Enter, tables shared.
  ui::readInsert(tk, false);
  ui::readConfirm(tk, true);
  CoreState& cs = coreState(rt);
  cs.defaultExclusive = false;
  if (!args.startLineShown) cs.console(startLine(ed));
  // 5. The core.
  BeginRequest br;
  br.dataPath = args.dataPath;
  br.splash = false;
  h_Begin(rt, br);
  // An update's conversion killed half-way is put back before anything reads
  // the database (the journal's recovery, step 20, comes after it).
  switch (scripts::update::settleInterruptedUpdate(rt)) {
    case scripts::update::Settled::Busy:
      stop(rt, 1, scripts::update::kUpdateBusy);
    case scripts::update::Settled::Failed:
      stop(rt, 1, scripts::update::kRestoreFailed);
    default:
      break;
  }
  // 6. The background screen.
  ui::WindowRef background =
      tk.newScreen("", 1, tk.maxRow() - 1, "", Value::chr("BACKGROUND"), '\xB0');
  tk.createWindow(background);
  // 8. Company, application and state.
  RunRecordsHost host;
  host.compPath = tablePath(rt, "comp");
  host.aplPath = tablePath(rt, "apl");
  host.statPath = tablePath(rt, "stat");
  host.applCode = ed.applCode();
  host.programVersion = programVersion();
  host.setAccessMode = [&cs](const std::string& m) { cs.accessMode = m; };
  // Why the records cannot be read is the reason the run ends with.
  std::vector<std::string> why;
  host.message = [&why](const std::string& m) { why.push_back(m); };
  RunState state;
  if (!x_Citeste(rt, host, &state)) {
    if (why.empty()) stop(rt, 1, "");
    h_EndExplained(rt, 1, why.front(), {why.begin() + 1, why.end()});
  }
  host.message = [&tk](const std::string& m) { tk.mesErr(m, 0); };
  // The installation's parameters (XPARAM_SCT and the sections every
  // subsystem reads) come from the state record's memo from now on.
  installParamContext(rt);
  // A state table this workstation may not write makes the whole run a
  // consultation: the user is told why before anything else.
  const bool unattended = ed.unattended(args.mode);
  // A batch: nobody answers; a question the start-up would ask ends the run.
  auto refuse = [&](const std::vector<std::string>& lines) {
    std::string why;
    for (const std::string& l : lines) why += (why.empty() ? "" : " ") + trimBlanks(l);
    if (args.errorLine) args.errorLine(why);
    stop(rt, 1, why);
  };
  if (unattended) declareVar(rt, "APELBAT", Value::logical(true));
  // A journal left by a crash cannot be recovered from here: said too.
  auto journalWaits = [&] {
    const std::string jrn = journalConfigFor(rt).dir;
    Env& env = cs.areas.env();
    return !jrn.empty() &&
           (env.exists(jrn + std::string(kTransactionName) + ".JUR") ||
            env.exists(jrn + upperAscii(applicationTransaction(ed.applCode())) + ".JUR"));
  };
  if (cs.accessMode == "R" && unattended) refuse(readOnlyRunLines(host.statPath, journalWaits()));
  if (cs.accessMode == "R") {
    auto w = ui::newOptions(tk, "W", std::nullopt, std::nullopt, std::string("Atentie !"),
                            Value::chr("WARNING"), readOnlyRunLines(host.statPath, journalWaits()),
                            {" Continuare "}, 1);
    tk.popupWindow(w);
  }
  // 9. The dates of the run.
  Date month = state.month.date();
  rt.setVar("DATAVELTO", state.month);
  if (ed.readsArchiveDate()) rt.setVar("DATAARHIVA", state.archive);
  auto setMonthVars = [&rt](Date m) {
    rt.setVar("DATAAPPL", Value::date(m));
    rt.setVar("DATA_INC", m.empty() ? Value() : Value::date(Date::fromYmd(m.year(), m.month(), 1)));
    rt.setVar("DATA_SF", m.empty() ? Value() : Value::date(accounting::lastOfMonth(m)));
    rt.setVar("DATACURENTA", Value::date(accounting::dataCurenta(m, Date{}, todayDate())));
  };
  setMonthVars(month);
  // 10. Mode argument.
  if (const std::string batch = ed.batchCommand(args.mode); !batch.empty())
    setImpExpCommand(rt, batch);
  ed.mode = args.mode;
  // 11. The hot keys (F6 works once the month dialog exists).
  HotKeyHost keys;
  keys.rt = &rt;
  keys.tk = &tk;
  keys.ed = &ed;
  bool inMainMenu = false;
  keys.inMainMenu = &inMainMenu;
  keys.dbVersion = [&rt, &host] { return x_VerDb(rt, host, false, nullptr); };
  if (int apl = slotOf(rt, "apl"); apl > 0) {
    const CatalogueEntry& e = cs.registry[static_cast<std::size_t>(apl - 1)];
    keys.notesDir = e.dir;
    keys.notesWritable = e.access == "W";
  }
  installHotKeys(keys);
  registerHotKeyFunctions(keys);
  // 12. The operations log.
  std::unique_ptr<OpLog> log = openRunLog(rt, ed.startRecordText());
  // 13. The exchange rates' log key.
  exchangeRateLogKey(rt);
  // 14. Mouse: every event but the right button's release.
  tk.mStart();
  if (tk.mPresent()) tk.term().setEventMask(key::MaskAll & ~key::MaskRightUp);
  // 15. The top status line, drawn again at a new size of the terminal.
  xInfGen(rt, tk, host, ed);
  tk.setAfterResize([&] { xInfGen(rt, tk, host, ed); });
  scripts::update::statusLineHook(rt) = [&] { xInfGen(rt, tk, host, ed); };
  rt.registry().addCallable("X_INFGEN", [&](Runtime&, Args&) {
    xInfGen(rt, tk, host, ed);
    return Value();
  });
  MonthDialogHost monthHost = monthDialogHost(rt, tk, *log);
  monthHost.redraw = [&] { xInfGen(rt, tk, host, ed); };
  registerMonthFunctions(rt, monthHost);
  registerPeriodFunctions(rt, tk);
  keys.temporaryMonth = [&monthHost] { opStat(monthHost, true); };
  // 16. The application password: a refused run did nothing.
  resetAccessState(rt);
  if (unattended) {
    // The password of a protected database comes from its file; every
    // window of the records' functions becomes a line of the error output.
    RecordsUiHooks h;
    auto tell = [&args](const std::string& m) {
      if (args.errorLine) args.errorLine(m);
    };
    h.message = tell;
    h.warn = [tell](const std::vector<std::string>& lines) {
      for (const std::string& l : lines) tell(l);
    };
    h.refuse = h.warn;
    h.ask = [&rt, tell](const PasswordPrompt& p) -> std::optional<std::string> {
      std::string why;
      std::optional<std::string> pw = batchPassword(rt, &why);
      if (!pw) tell(why);
      if (pw && p.upper) *pw = upperAscii(*pw);
      return pw;
    };
    h.question = [](const std::string&) { return false; };
    setRecordsUiHooks(rt, std::move(h));
  }
  if (!x_AccesTest(rt)) stop(rt, 1, "");
  // 17. Start commands.
  runStartCommands(rt);
  // 19. Workstation check.
  std::optional<std::string> station = runEnv(rt).variable("STATION");
  auto warn = stationWarning(h_StatId(), station ? station->c_str() : nullptr);
  if (!warn.empty() && unattended) refuse(warn);
  if (!warn.empty()) {
    auto w = ui::newOptions(tk, "W", std::nullopt, std::nullopt, std::string("Atentie !"),
                            Value::chr("WARNING"), warn, {" Continuare "}, 1);
    tk.popupWindow(w);
  }
  // 20. Crash recovery: the shared transaction, then the application's own
  // (the record windows' saves), each with the same dialog.
  for (const std::string& name :
       {std::string(kTransactionName), applicationTransaction(ed.applCode())}) {
    Journal j(journalConfigFor(rt));
    // The application's lock table is made only when a journal needs it.
    if (name != kTransactionName && !cs.areas.env().exists(j.journalPath(name))) continue;
    TransactionInfo info;
    auto leftover = j.exists(name, &info);
    if (leftover && *leftover && unattended) refuse({ed.leftoverJournalText()});
    if (leftover && *leftover && !recoveryDialog(rt, tk, name, info)) cs.accessMode = "R";
  }
  // 21. Which stock-card browse the menu will offer (not in the operator
  // edition, which has no stock cards).
  if (!ed.xQbrano())
    rt.registry().addCallable("GET_LOTFV",
                              [](Runtime& r, Args&) { return Value::num(getLotfv(r)); });
  // 22. Working month.
  if (month.empty() && unattended) refuse({kNoMonth});
  if (month.empty()) {
    opStat(monthHost, false);
    month = rt.getVar("DATAVELTO").date();
    if (month.empty()) stop(rt, 1, kNoMonth);
  }
  // 23. The accounting product.
  if (!mapAccounting(rt)) stop(rt, 1, kNoAccounting);
  // 24. The initialisation command.
  runStartCommand(rt, "INIT");
  // 25. The batch, then the end (31) without the menu.
  if (unattended && !args.unattendedRun) {
    BatchHost bh;
    bh.error = [&rt, &args](const std::string& m) {
      if (args.errorLine) args.errorLine(m);
      (void)logError(rt, nullptr, {m});
    };
    bh.stopRequested = args.stopRequested;
    endRun(rt, tk, background, ed, *log, runBatch(rt, bh) ? 0 : 1, "");
  }
  // 26. The code dictionary.
  if (!loadDictionary(rt, ed.xQbrano() ? "R" : "RS")) stop(rt, 1, "");
  // 27-28.
  if (ed.mode == "$") cs.defaultExclusive = true;
  rt.setVar("NUMEPERIOADA", Value::chr(x_LunaAn(month)));
  // 29. Definable files.
  if (!activateDefinableFiles(rt, ed.mode == "$")) stop(rt, 1, "");
  // The edition's own unattended run, in place of the menu.
  if (unattended) {
    const RunEnd e = args.unattendedRun();
    if (!e.message.empty() && args.errorLine) args.errorLine(e.message);
    endRun(rt, tk, background, ed, *log, e.level, e.message);
  }
  // 30. The main menu: the entries of the subsystems this program has, one
  // row each; a row that names a registry function is there only when that
  // subsystem is part of this program.
  auto operationsMenu = [&]() -> MenuPlan {
    // The bar's entries in their fixed order; one without present rows (or
    // without its registered function) is absent.
    // The definable files: X2, then N9, N5, J_ in "Cataloage"; F5, then F3
    // at the end of "Intrari"; C5, then C3 at the end of "Iesiri"; X1, X3,
    // N4, N6 in "Tipuri"; the pull-downs as wide as their longest name.
    const std::vector<std::string> catalogueFiles = {"N9", "N5", "J_"},
                                   typeFiles = {"X1", "X3", "N4", "N6"};
    const int catalogueWidth = calcWidth(rt, {"N5", "N9", "J_", "X2"}, 20);
    const int typeWidth = calcWidth(rt, typeFiles, 20);
    const int entryWidth = calcWidth(rt, {"F3"}, 18);
    const int exitWidth = calcWidth(rt, {"C3", "C5"}, 16);
    const std::vector<MenuPad> pads = {{"Cataloage", catalogueWidth},
                                       {"Intrari", entryWidth},
                                       {"Stocuri", 15},
                                       {"Iesiri", exitWidth},
                                       {"Incasari/Plati", 0, false, "OP_INC"},
                                       {"Contab.", 21},
                                       {"Parti", 10},
                                       {"Tipuri", typeWidth},
                                       {"Terminare", 0, true}};
    // Each row passes X_ACCESTEST with its own operation, context and table
    // before it runs: the parameter text asks the special password, the
    // commands the developer password besides (OP_GCMD).
    std::vector<MenuRow> rows = {
        {"Contab.", "Luna curenta", 0, "", [&] { opStat(monthHost, false); }, "E", "", "stat"},
        {"Contab.", "Functii de conturi", 0, "OP_CNTS", {}, "V", "", "cnts"},
        {"Contab.", "Contare", 0, "OP_CEXP", {}, "V", "", "cexp"},
        {"Tipuri", "Parametri", 0, "",
         [&] {
           editParameters(rt);
           refreshParameters(rt);
         },
         "E", "S_PARAM", "stat"},
        {"Tipuri", "Comenzi si utilitare", 0, "OP_GCMD", {}, "V", "", "gcmd"},
        {"Tipuri", "Tabele", 0, "H_DBFBROWSE", [&rt, &tk] { browseTable(rt, tk); }, "V", "", ""},
        {"Tipuri", "Dictionar", 0, "OP_DICT", {}, "V", "", "dict"},
        {"Tipuri", "Jurnale", 0, "OP_TJUR", {}, "V", "", "tjur"},
        {"Tipuri", "Documente", 0, "OP_TDOC", {}, "V", "", "tdoc"},
        {"Intrari", "Receptii/Intrari  ", 0, "OP_TRAN", {}, "V", "", "tran"},
        {"Intrari", "Loturi de intrare ", 0, "OP_LOTM",
         [&rt] {
           callByName(rt, "OP_LOTM", {Value::chr(""), Value::chr("I")});
         },
         "V", "", "lotm"},
        {"Intrari", "Fise furnizori    ", 0, "OP_FURF", {}, "V", "", "furf"},
        {"Stocuri", "Loturi de stoc ", 0, "OP_LOTM",
         [&rt] {
           callByName(rt, "OP_LOTM", {Value::chr(""), Value::chr("S")});
         },
         "V", "", "lotm"},
        {"Iesiri", "Facturi/Iesiri  ", 0, "OP_FAC", {}, "V", "", "fac"},
        {"Iesiri", "Loturi de iesire", 0, "OP_FACR",
         [&rt] {
           callByName(rt, "OP_FACR", {Value::chr(""), Value::chr("")});
         },
         "V", "", "facr"},
        {"Iesiri", "Fise clienti    ", 0, "OP_FACF", {}, "V", "", "facf"},
        {"Stocuri", "Fise de magazie", 0, "OP_LOTF1",
         [&rt] { callByName(rt, getLotfv(rt) == 1 ? "OP_LOTF1" : "OP_LOTF0", {}); }, "V", "",
         "lotf"},
        {"Cataloage", "Nomenclator articole", 0, "OP_NOMM", {}, "V", "", "nomm"},
        {"Cataloage", "Grupe de articole", 0, "OP_GRM", {}, "V", "", "grm"},
        {"Cataloage", "Unitati de masura", 0, "OP_UM", {}, "V", "", "um"},
        {"Cataloage", "Taxe vamale", 0, "OP_VAMA", {}, "V", "", "vama"},
        {"Cataloage", "Cote TVA", 0, "OP_ICM", {}, "V", "", "icm"},
        {"Cataloage", "Accize", 0, "OP_ACC", {}, "V", "", "acc"},
        {"Cataloage", "Cursuri de schimb", 0, "OP_CSCH", {}, "V", "", "csch"},
        {"Cataloage", "Constante si functii", 0, "OP_CF", {}, "V", "", "cf"},
        {"Parti", "Firme", 0, "OP_FIRM", {}, "V", "", "firm"},
        {"Parti", "Persoane", 0, "OP_PER", {}, "V", "", "per"},
        {"Parti", "Gestiuni", 0, "OP_GEST", {}, "V", "", "gest"},
        {"Parti", "Sectii", 0, "OP_SECT", {}, "V", "", "sect"},
        {"Parti", "Localitati", 0, "OP_LOC", {}, "V", "", "loc"},
        {"Parti", "Judete", 0, "OP_JUD", {}, "V", "", "jud"},
        {"Parti", "Tari", 0, "OP_TARI", {}, "V", "", "tari"},
    };
    auto separator = [](const std::string& pad, int width) {
      return MenuRow{pad, xLine(width), 0, "", [] {}, "", "", ""};
    };
    auto after = [&rows](const std::string& caption, std::vector<MenuRow> more) {
      auto at = std::find_if(rows.begin(), rows.end(),
                             [&](const MenuRow& r) { return r.caption == caption; });
      rows.insert(at == rows.end() ? at : at + 1, more.begin(), more.end());
    };
    {
      std::vector<MenuRow> more = definableRows(rt, "Cataloage", {"X2"});
      if (anyActive(rt, catalogueFiles)) {
        more.push_back(separator("Cataloage", catalogueWidth));
        for (const std::string& code : catalogueFiles)
          for (MenuRow& r : definableRows(rt, "Cataloage", {code})) more.push_back(std::move(r));
      }
      after("Constante si functii", std::move(more));
    }
    // A separator and the files at the end of a pull-down, when any is active.
    auto atEnd = [&](const std::string& pad, int width, const std::vector<std::string>& files) {
      if (!anyActive(rt, files)) return;
      std::vector<MenuRow> more{separator(pad, width)};
      for (const std::string& code : files)
        for (MenuRow& r : definableRows(rt, pad, {code})) more.push_back(std::move(r));
      auto last =
          std::find_if(rows.rbegin(), rows.rend(), [&](const MenuRow& r) { return r.pad == pad; });
      rows.insert(last.base(), more.begin(), more.end());
    };
    // The suppliers' and customers' item lists close their pull-downs'
    // own rows, after a separator, in a program that has them.
    auto closing = [&](const std::string& caption, int width, MenuRow row) {
      if (!isRegistered(rt, row.function)) return;
      after(caption, {separator(row.pad, width), std::move(row)});
    };
    closing("Fise furnizori    ", entryWidth,
            {"Intrari", "Furnizori/articole", 0, "OP_FURN", {}, "V", "", "furn"});
    closing("Fise clienti    ", exitWidth,
            {"Iesiri", "Clienti/articole", 0, "OP_CLIE", {}, "V", "", "clie"});
    after("Loturi de intrare ", definableRows(rt, "Intrari", {"F5"}));
    atEnd("Intrari", entryWidth, {"F3"});
    after("Facturi/Iesiri  ", definableRows(rt, "Iesiri", {"C5"}));
    atEnd("Iesiri", exitWidth, {"C3"});
    // After the entry's own rows (so "Parametri" stays the first one).
    atEnd("Tipuri", typeWidth, typeFiles);
    return {pads, rows};
  };
  const MenuPlan plan = args.menu ? args.menu(rt) : operationsMenu();
  MainMenu mainMenu = buildMainMenu(rt, plan.pads, plan.rows);
  const std::string title =
      plan.title.empty()
          ? "Gestiunea si contabilitatea activitatii comerciale, financiare si a stocurilor"
          : plan.title;
  auto menu = ui::newMenuBar(tk, "O-", 1, 0, tk.maxCol(), title, Value::chr("MENU"), mainMenu.bar,
                             plan.firstEntry, 0, true);
  tk.setExitKey(menu.get(), ui::Key{key::Enter, "", [](ui::Toolkit&, const ui::KeyCall&) {
                                      return Value::logical(true);
                                    }});
  tk.setExitKey(menu.get(), ui::Key{key::Esc, "Esc        - Terminare program",
                                    [](ui::Toolkit& t, const ui::KeyCall&) { return xEsc(t); }});
  for (;;) {
    cs.areas.closeAll();
    rt.setVar("HCIF_CIF", Value::chr(""));
    rt.setVar("HCIF_DATA", Value::chr(""));
    inMainMenu = true;
    Value v = tk.popupWindow(menu);
    inMainMenu = false;
    if (v.isLogical() && !v.logical()) break;
    if (!v.isLogical()) continue;
    auto [c, i] = ui::menuBarChoice(*menu);
    if (!mainMenu.run(c, i)) break;  // the end entry
  }
  endRun(rt, tk, background, ed, *log, 0, "");
}

}  // namespace qv::operations
