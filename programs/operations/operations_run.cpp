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
#include "core/columns/columns.h"
#include "core/company.h"
#include "core/core_screen.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/errorlog.h"
#include "core/interaction.h"
#include "core/journal_binding.h"
#include "core/register_records.h"
#include "core/schema.h"
#include "core/schema_titles.h"
#include "core/shutdown.h"
#include "core/startup.h"
#include "core/startup_failure.h"
#include "core/station.h"
#include "core/status_text.h"
#include "core/tables.h"
#include "core/xparam_edit.h"
#include "entity/command_errors.h"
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
  std::vector<std::string> buttons = {" DA ", " NU "};
  for (;;) {
    auto w =
        ui::newOptions(tk, "O", 1, 0, std::nullopt, Value::chr(col::WARNING), lines, buttons, 1);
    Value v = tk.popupWindow(w);
    if (v.logical() && ui::optionsChoice(*w) == 3) {
      // Given up: the journal is kept aside under a name of its own (no
      // longer blocking changes), said and logged; the run only consults
      // until the data is checked.
      Journal j(journalConfigFor(rt));
      std::string aside;
      Status st = j.setAside(name, &aside);
      std::vector<std::string> told;
      if (st.ok()) {
        told = {"",
                "Jurnalul tranzactiei " + name + " a fost pus deoparte ca",
                aside,
                "",
                "Verificati datele cu verificarea globala din QBRANU",
                "inainte de a lucra mai departe !"};
        rt.setVar("X_OPER", Value::chr("O"));
        OpContext ctx;
        ctx.oper = 'O';
        if (log.lock(ctx)) {
          if (log.log('<', ctx, false,
                      "Jurnal pus deoparte: " + aside.substr(aside.find_last_of('/') + 1)))
            (void)log.log('>', ctx, false);
          log.unlock();
        }
        rt.setVar("X_OPER", Value::chr("<"));
      } else {
        told = {"",
                "Jurnalul tranzactiei " + name + " nu a putut fi pus deoparte:", statusText(st)};
      }
      auto said = ui::newOptions(tk, "W", std::nullopt, std::nullopt, std::string("Atentie !"),
                                 Value::chr(col::WARNING), told, {" Continuare "}, 1);
      tk.popupWindow(said);
      return false;
    }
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
    buttons = {" DA ", " NU ", " Renuntare "};
    rt.setVar("X_OPER", Value::chr("<"));
  }
}

// X_ESC: false when the user confirms the end, nil otherwise.
Value xEsc(ui::Toolkit& tk) {
  auto w =
      ui::newOptions(tk, "OW", std::nullopt, std::nullopt, std::nullopt, Value::chr(col::WARNING),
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

namespace {

// What the steps of a run share; it lives as long as the run (the hooks the
// steps install keep pointers into it).
struct Run {
  Runtime& rt;
  ui::Toolkit& tk;
  EditionHooks& ed;
  const MainArgs& args;
  CoreState& cs;
  ui::WindowRef background;
  RunRecordsHost host;
  RunState state;
  bool unattended = false;
  Date month;
  HotKeyHost keys;
  bool inMainMenu = false;
  std::unique_ptr<OpLog> log;
  MonthDialogHost monthHost;
};

// A batch: nobody answers; a question the start-up would ask ends the run.
[[noreturn]] void refuse(const Run& r, const std::vector<std::string>& lines) {
  std::string why;
  for (const std::string& l : lines) why += (why.empty() ? "" : " ") + trimBlanks(l);
  if (r.args.errorLine) r.args.errorLine(why);
  stop(r.rt, 1, why);
}

// A journal left by a crash, which cannot be recovered from here.
bool journalWaits(const Run& r) {
  const std::string jrn = journalConfigFor(r.rt).dir;
  Env& env = r.cs.areas.env();
  return !jrn.empty() &&
         (env.exists(jrn + std::string(kTransactionName) + ".JUR") ||
          env.exists(jrn + upperAscii(applicationTransaction(r.ed.applCode())) + ".JUR"));
}

// 1-5. Run-time state, settings, the start line and the core; an update's
// conversion killed half-way is put back before anything reads the
// database (the journal's recovery, step 20, comes after it).
void startRun(Run& r) {
  declareRunVariables(r.rt, r.ed);
  // SIGTERM, SIGHUP or SIGINT: the run ends in order from its key read, as
  // a fatal end without windows (the terminal may be gone): the log's
  // record of the end, every table closed and unlocked, the terminal given
  // back, exit level 1.
  Runtime& rt = r.rt;
  r.tk.term().onStop([&rt](int sig) {
    declareVar(rt, "APELBAT", Value::logical(true));
    h_End(rt, kExitFatal, "Program oprit de semnalul " + signalName(sig));
  });
  // 2. Overstrike, a filled field waits for Enter, tables shared.
  ui::readInsert(r.tk, false);
  ui::readConfirm(r.tk, true);
  r.cs.defaultExclusive = false;
  if (!r.args.startLineShown) r.cs.console(startLine(r.ed));
  BeginRequest br;
  br.dataPath = r.args.dataPath;
  h_Begin(rt, br);
  switch (scripts::update::settleInterruptedUpdate(rt)) {
    case scripts::update::Settled::Busy:
      stop(rt, 1, scripts::update::kUpdateBusy);
    case scripts::update::Settled::Failed:
      stop(rt, 1, scripts::update::kRestoreFailed);
    default:
      break;
  }
}

// 6. The background screen.
void openBackground(Run& r) {
  r.background = r.tk.newScreen("", 1, r.tk.maxRow() - 1, "", Value::chr("BACKGROUND"), '\xB0');
  r.tk.createWindow(r.background);
}

// 8. Company, application and state; the installation's parameters; a
// state table this workstation may not write makes the whole run a
// consultation, and the user is told why before anything else.
void readRunRecords(Run& r) {
  RunRecordsHost& host = r.host;
  host.compPath = tablePath(r.rt, "comp");
  host.aplPath = tablePath(r.rt, "apl");
  host.statPath = tablePath(r.rt, "stat");
  host.applCode = r.ed.applCode();
  host.programVersion = programVersion();
  CoreState& cs = r.cs;
  host.setAccessMode = [&cs](const std::string& m) { cs.accessMode = m; };
  // Why the records cannot be read is the reason the run ends with.
  std::vector<std::string> why;
  host.message = [&why](const std::string& m) { why.push_back(m); };
  if (!x_Citeste(r.rt, host, &r.state)) {
    if (why.empty()) stop(r.rt, 1, "");
    endWithExplanation(r.rt, 1, why.front(), {why.begin() + 1, why.end()});
  }
  ui::Toolkit& tk = r.tk;
  host.message = [&tk](const std::string& m) { tk.mesErr(m, 0); };
  // The installation's parameters (XPARAM_SCT and the sections every
  // subsystem reads) come from the state record's memo from now on.
  installParamContext(r.rt);
  r.unattended = r.ed.unattended(r.args.mode);
  if (r.unattended) declareVar(r.rt, "APELBAT", Value::logical(true));
  if (cs.accessMode == "R" && r.unattended)
    refuse(r, readOnlyRunLines(host.statPath, journalWaits(r)));
  if (cs.accessMode == "R") {
    auto w = ui::newOptions(tk, "W", std::nullopt, std::nullopt, std::string("Atentie !"),
                            Value::chr(col::WARNING),
                            readOnlyRunLines(host.statPath, journalWaits(r)), {" Continuare "}, 1);
    tk.popupWindow(w);
  }
}

void setMonthVars(Runtime& rt, Date m) {
  rt.setVar("DATAAPPL", Value::date(m));
  rt.setVar("DATA_INC", m.empty() ? Value() : Value::date(Date::fromYmd(m.year(), m.month(), 1)));
  rt.setVar("DATA_SF", m.empty() ? Value() : Value::date(accounting::lastOfMonth(m)));
  rt.setVar("DATACURENTA", Value::date(accounting::dataCurenta(m, Date{}, todayDate())));
}

// 9-10. The dates of the run and the mode argument.
void setRunDates(Run& r) {
  r.month = r.state.month.date();
  r.rt.setVar("DATAVELTO", r.state.month);
  if (r.ed.readsArchiveDate()) r.rt.setVar("DATAARHIVA", r.state.archive);
  setMonthVars(r.rt, r.month);
  if (const std::string batch = r.ed.batchCommand(r.args.mode); !batch.empty())
    setImpExpCommand(r.rt, batch);
  r.ed.mode = r.args.mode;
}

// 11. The hot keys (F6 works once the month dialog exists).
void installRunHotKeys(Run& r) {
  HotKeyHost& keys = r.keys;
  keys.rt = &r.rt;
  keys.tk = &r.tk;
  keys.ed = &r.ed;
  keys.inMainMenu = &r.inMainMenu;
  Runtime& rt = r.rt;
  RunRecordsHost& host = r.host;
  keys.dbVersion = [&rt, &host] { return x_VerDb(rt, host, false, nullptr); };
  if (int apl = slotOf(rt, "apl"); apl > 0) {
    const CatalogueEntry& e = r.cs.registry[static_cast<std::size_t>(apl - 1)];
    keys.notesDir = e.dir;
    keys.notesWritable = e.access == "W";
  }
  installHotKeys(keys);
  registerHotKeyFunctions(keys);
}

// 12-15. The operations log, the exchange rates' log key, the mouse, the
// top status line (drawn again at a new size of the terminal) and the
// month's and periods' dialogs.
void openRunServices(Run& r) {
  Runtime& rt = r.rt;
  ui::Toolkit& tk = r.tk;
  r.log = openRunLog(rt, r.ed.startRecordText());
  exchangeRateLogKey(rt);
  // Mouse: every event but the right button's release.
  tk.mStart();
  if (tk.mPresent()) tk.term().setEventMask(key::MaskAll & ~key::MaskRightUp);
  RunRecordsHost& host = r.host;
  EditionHooks& ed = r.ed;
  auto statusLine = [&rt, &tk, &host, &ed] { xInfGen(rt, tk, host, ed); };
  statusLine();
  tk.setAfterResize(statusLine);
  scripts::update::statusLineHook(rt) = statusLine;
  rt.registry().addCallable("X_INFGEN", [statusLine](Runtime&, Args&) {
    statusLine();
    return Value();
  });
  r.monthHost = monthDialogHost(rt, tk, *r.log);
  r.monthHost.redraw = statusLine;
  registerMonthFunctions(rt, r.monthHost);
  registerPeriodFunctions(rt, tk);
  MonthDialogHost& monthHost = r.monthHost;
  r.keys.temporaryMonth = [&monthHost] { opStat(monthHost, true); };
}

// 16. The application password: a refused run did nothing. The password of
// a protected database comes, in a batch, from its file; every window of
// the records' functions becomes a line of the error output.
void checkPassword(Run& r) {
  resetAccessState(r.rt);
  if (r.unattended) {
    RecordsUiHooks h;
    const MainArgs& args = r.args;
    auto tell = [&args](const std::string& m) {
      if (args.errorLine) args.errorLine(m);
    };
    h.message = tell;
    h.warn = [tell](const std::vector<std::string>& lines) {
      for (const std::string& l : lines) tell(l);
    };
    h.refuse = h.warn;
    linkRefusal(r.rt) = h.warn;
    Runtime& rt = r.rt;
    h.ask = [&rt, tell](const PasswordPrompt& p) -> std::optional<std::string> {
      std::string why;
      std::optional<std::string> pw = batchPassword(rt, &why);
      if (!pw) tell(why);
      if (pw && p.upper) *pw = upperAscii(*pw);
      return pw;
    };
    h.question = [](const std::string&) { return false; };
    setRecordsUiHooks(r.rt, std::move(h));
    // The core's message boxes (a wait for another workstation given up,
    // say) become lines of the error output too.
    CoreUiHooks core = coreUiHooks(r.rt);
    core.message = [tell](std::string_view m) { tell(std::string(m)); };
    setCoreUiHooks(r.rt, std::move(core));
  }
  if (!x_AccesTest(r.rt)) stop(r.rt, 1, "");
}

// 19. The workstation's identifier.
void checkStation(Run& r) {
  std::optional<std::string> station = runEnv(r.rt).variable("STATION");
  auto warn = stationWarning(h_StatId(), station ? station->c_str() : nullptr);
  // A warning, not a question: an unattended run notes it and goes on.
  if (!warn.empty() && r.unattended && r.args.errorLine) r.args.errorLine(warn.front());
  if (!warn.empty() && !r.unattended) {
    auto w = ui::newOptions(r.tk, "W", std::nullopt, std::nullopt, std::string("Atentie !"),
                            Value::chr(col::WARNING), warn, {" Continuare "}, 1);
    r.tk.popupWindow(w);
  }
}

// 20. Crash recovery: the shared transaction, then the application's own
// (the record windows' saves), each with the same dialog.
void recoverJournals(Run& r) {
  for (const std::string& name :
       {std::string(kTransactionName), applicationTransaction(r.ed.applCode())}) {
    Journal j(journalConfigFor(r.rt));
    // The application's lock table is made only when a journal needs it.
    if (name != kTransactionName && !r.cs.areas.env().exists(j.journalPath(name))) continue;
    TransactionInfo info;
    auto leftover = j.exists(name, &info);
    if (leftover && *leftover && r.unattended) refuse(r, {r.ed.leftoverJournalText()});
    if (leftover && *leftover && !recoveryDialog(r.rt, r.tk, name, info)) r.cs.accessMode = "R";
  }
}

// 21-24. Which stock-card browse the menu will offer (not in the operator
// edition, which has no stock cards), the working month, the accounting
// product and the initialisation command.
void settleWorkingMonth(Run& r) {
  if (!r.ed.xQbrano())
    r.rt.registry().addCallable("GET_LOTFV",
                                [](Runtime& rt, Args&) { return Value::num(getLotfv(rt)); });
  if (r.month.empty() && r.unattended) refuse(r, {kNoMonth});
  if (r.month.empty()) {
    opStat(r.monthHost, false);
    r.month = r.rt.getVar("DATAVELTO").date();
    if (r.month.empty()) stop(r.rt, 1, kNoMonth);
  }
  if (!mapAccounting(r.rt)) stop(r.rt, 1, kNoAccounting);
  runStartCommand(r.rt, "INIT");
}

// 25. The batch, then the end (31) without the menu.
void runBatchAndEnd(Run& r) {
  BatchHost bh;
  Runtime& rt = r.rt;
  const MainArgs& args = r.args;
  bh.error = [&rt, &args](const std::string& m) {
    if (args.errorLine) args.errorLine(m);
    (void)logError(rt, nullptr, {m});
  };
  bh.say = [&args](const std::string& m) {
    if (args.errorLine) args.errorLine(m);
  };
  bh.stopRequested = args.stopRequested;
  // A fatal end inside the batch (a journal the disk refuses, say) writes
  // its reason to the error output too.
  r.cs.errorLine = args.errorLine;
  endRun(rt, r.tk, r.background, r.ed, *r.log, runBatch(rt, bh) ? 0 : 1, "");
}

// 26-29. The code dictionary, the exclusive mode, the period's name and the
// definable files.
void prepareMenuRun(Run& r) {
  if (!loadDictionary(r.rt, r.ed.xQbrano() ? "R" : "RS")) stop(r.rt, 1, "");
  if (r.ed.mode == "$") r.cs.defaultExclusive = true;
  r.rt.setVar("NUMEPERIOADA", Value::chr(x_LunaAn(r.month)));
  if (!activateDefinableFiles(r.rt, r.ed.mode == "$")) stop(r.rt, 1, "");
}

// The edition's own unattended run, in place of the menu.
void runUnattendedAndEnd(Run& r) {
  const RunEnd e = r.args.unattendedRun();
  if (!e.message.empty() && r.args.errorLine) r.args.errorLine(e.message);
  endRun(r.rt, r.tk, r.background, r.ed, *r.log, e.level, e.message);
}

// 30. The main menu until its end entry or Esc confirmed, then the end.
[[noreturn]] void runMenuAndEnd(Run& r, const MenuPlan& plan) {
  Runtime& rt = r.rt;
  ui::Toolkit& tk = r.tk;
  MainMenu mainMenu = buildMainMenu(rt, plan.pads, plan.rows);
  const std::string title =
      plan.title.empty()
          ? "Gestiunea si contabilitatea activitatii comerciale, financiare si a stocurilor"
          : plan.title;
  // The first pull-down opens with its first entry highlighted, as every
  // other list: the first Enter chooses it.
  auto menu = ui::newMenuBar(tk, "O-", 1, 0, tk.maxCol(), title, Value::chr("MENU"), mainMenu.bar,
                             plan.firstEntry, 0, false);
  tk.setExitKey(menu.get(), ui::Key{key::Enter, "", [](ui::Toolkit&, const ui::KeyCall&) {
                                      return Value::logical(true);
                                    }});
  tk.setExitKey(menu.get(), ui::Key{key::Esc, "Esc        - Terminare program",
                                    [](ui::Toolkit& t, const ui::KeyCall&) { return xEsc(t); }});
  for (;;) {
    r.cs.areas.closeAll();
    rt.setVar("HCIF_CIF", Value::chr(""));
    rt.setVar("HCIF_DATA", Value::chr(""));
    r.inMainMenu = true;
    Value v = tk.popupWindow(menu);
    r.inMainMenu = false;
    if (v.isLogical() && !v.logical()) break;
    if (!v.isLogical()) continue;
    auto [c, i] = ui::menuBarChoice(*menu);
    // A wrong formula or script ends the command, not the program: told,
    // logged, and the menu is offered again.
    bool more = true;
    (void)entity::runGuarded(rt, tk, "Meniu", [&] { more = mainMenu.run(c, i); });
    if (!more) break;  // the end entry
  }
  endRun(rt, tk, r.background, r.ed, *r.log, 0, "");
}

}  // namespace

void runMain(Runtime& rt, ui::Toolkit& tk, EditionHooks& ed, const MainArgs& args) {
  Run r{.rt = rt, .tk = tk, .ed = ed, .args = args, .cs = coreState(rt)};
  startRun(r);
  openBackground(r);
  readRunRecords(r);
  setRunDates(r);
  installRunHotKeys(r);
  openRunServices(r);
  checkPassword(r);
  runStartCommands(rt);  // 17
  checkStation(r);
  recoverJournals(r);
  settleWorkingMonth(r);
  if (r.unattended && !args.unattendedRun) runBatchAndEnd(r);
  prepareMenuRun(r);
  if (r.unattended) runUnattendedAndEnd(r);
  // A row that names a registry function is there only when that subsystem
  // is part of this program.
  OperationsMenuActions actions;
  actions.workingMonth = [&r] { opStat(r.monthHost, false); };
  actions.parameters = [&rt] {
    editParameters(rt);
    refreshParameters(rt);
  };
  actions.tables = [&rt, &tk] { browseTable(rt, tk); };
  runMenuAndEnd(r, args.menu ? args.menu(rt) : operationsMenuPlan(rt, actions));
}

}  // namespace qv::operations
