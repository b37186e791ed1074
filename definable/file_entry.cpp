// Opening a definable file for its browse or an operation (see
// file_entry.h).
#include "definable/file_entry.h"

#include <optional>
#include <vector>

#include "core/access.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/locks.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/tables.h"
#include "definable/descriptors.h"
#include "definable/layout.h"
#include "definable/operation_filter.h"
#include "definable/operation_run.h"
#include "definable/operation_ui.h"
#include "definable/record_browse.h"
#include "definable/registry.h"
#include "definable/user_groups.h"
#include "entity/command_errors.h"
#include "platform/formula/registry.h"
#include "platform/value/text.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::definable {
namespace {

struct RunningOp {
  std::optional<Definition> def;
};

// Keeps the running definition of an enclosing call and gives it back.
class RunningScope {
 public:
  explicit RunningScope(Runtime& rt) : rt_(rt), saved_(rt.ext<RunningOp>().def) {}
  ~RunningScope() { rt_.ext<RunningOp>().def = std::move(saved_); }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

 private:
  Runtime& rt_;
  std::optional<Definition> saved_;
};

bool isFalse(const Value& v) {
  return v.isLogical() && !v.logical();
}

// The list of codes in a registry slot (texts, trimmed, upper case).
std::vector<std::string> codesIn(const Value& slot) {
  std::vector<std::string> out;
  if (!slot.isArray()) return out;
  for (const Value& v : slot.arrayRef()->items)
    if (v.isText()) out.push_back(upperAscii(trimBlanks(v.str())));
  return out;
}

bool contains(const std::vector<std::string>& list, const std::string& code) {
  for (const std::string& c : list)
    if (c == code) return true;
  return false;
}

// The period filter of entry n on the table in the current area.
void periodFilter(Runtime& rt, int n) {
  if (entrySlot(rt, n, kPeriodColumn).num() <= 0) return;
  if (!rt.hasVar("PERIOADA")) rt.declarePublic("PERIOADA", Value::chr(""));
  const std::string text =
      "FIELDGET(x_fisiere[" + std::to_string(n) + ",5])==Perioada .AND. ! DELETED()";
  (void)rt.eval("DBSETFILTER({|| " + text + "}, '" + text + "')");
}

// Opens the data file of entry n (made current for the moment) for a
// companion: writable or read-only, with its period filter.
bool openCompanion(Runtime& rt, ArrayData* save, int n, bool writable) {
  CurrentFile cf(rt, n);
  if (!cf.fil()) return true;  // not catalogued: nothing to open
  const std::string alias = lowerAscii(entryCode(rt, n));
  if (!ensureDataFile(rt, alias)) return false;
  if (!h_UseAlias(rt, {alias}, save, writable ? "W" : "R")) return false;
  periodFilter(rt, n);
  return true;
}

// Step 6: the other definable files the formulas may read or change.
bool openCompanions(Runtime& rt, ArrayData* save, int self) {
  const std::string code = entryCode(rt, self);
  const std::vector<std::string> writable = codesIn(entrySlot(rt, self, kWritable));
  const std::vector<std::string> listed = codesIn(entrySlot(rt, self, kCompanions));
  const bool exportFile = !code.empty() && code[0] == 'E';
  for (int n = 1; n <= entryCount(rt); ++n) {
    const std::string other = entryCode(rt, n);
    if (n == self || trimBlanks(other).empty() || other == code) continue;
    if (!listed.empty()) {
      if (!contains(listed, other)) continue;
    } else if (!codesIn(entrySlot(rt, n, kCompanions)).empty() || other == "J_" ||
               (other[0] == 'E' && !exportFile)) {
      continue;
    }
    if (!openCompanion(rt, save, n, contains(writable, other))) return false;
  }
  return true;
}

// Step 7: the nomenclature tables the open fields refer to.
bool openNomenclatures(Runtime& rt, ArrayData* save) {
  const std::vector<Value>* all = descriptors(rt);
  if (!all) return false;
  const bool readOnlyRun = completeMode(rt, "").find('R') != std::string::npos;
  std::vector<std::string> aliases;
  for (const Value& d : *all) {
    if (!dslot(d, dOpen).logical() || dtext(d, dRefKind) != "N") continue;
    const std::string alias = lowerAscii(trimBlanks(dtext(d, dRef)));
    if (alias.empty() || contains(aliases, alias)) continue;
    if (alias.size() == 2 && sal_FIndex(rt, upperAscii(alias)) > 0) continue;
    if (readOnlyRun && slotOf(rt, alias) <= 0) continue;
    aliases.push_back(alias);
  }
  for (const std::string& alias : aliases)
    if (!h_UseAlias(rt, {alias}, save, "S")) return false;
  if (contains(aliases, "cont") && rt.registry().find("QKALDVER")) {
    std::vector<Value> none;
    if (isFalse(rt.callFunction("QKALDVER", none))) return false;
  }
  return true;
}

// The start (" 01") or end (" 02") formula of the current file.
bool runBracketFormula(Runtime& rt, const char* number) {
  const std::optional<Definition> d = readDefinition(rt, " ", number);
  if (!d || d->oper[0].empty()) return true;
  return !isFalse(rt.eval(d->oper[0]));
}

// The operations log around an operation: start record, then end record.
class LogStep {
 public:
  LogStep(Runtime& rt, const std::string& name) : log_(runLog(rt)), ctx_(logContext(rt)) {
    ctx_.text = name;
    if (!log_.lock(ctx_)) return;
    opened_ = log_.log('<', ctx_, std::nullopt, name);
    log_.unlock();
  }
  bool opened() const { return opened_; }
  // The end record; false when its lock was refused.
  bool close() {
    if (!opened_) return false;
    opened_ = false;
    if (!log_.lock(ctx_, true)) return false;
    const bool ok = log_.log('>', ctx_);
    log_.unlock();
    return ok;
  }
  ~LogStep() { (void)close(); }
  LogStep(const LogStep&) = delete;
  LogStep& operator=(const LogStep&) = delete;

 private:
  OpLog& log_;
  OpContext ctx_;
  bool opened_ = false;
};

// Step 10: initial operation or operation number nr.
bool runOperation(Runtime& rt, const std::string& mode, const std::string& nr, bool noQuestion) {
  const std::optional<Definition> def = readDefinition(rt, mode == "I" ? "0" : "1", nr);
  if (!def) {
    showCoreMessage(rt, kMissingDefinition);
    return false;
  }
  const std::vector<ProgressField> progress = progressFields(rt);
  const std::string plural = trimBlanks(get_XFisObj(rt, currentCode(rt), kPlural).str());
  const SalUi& ui = salUi(rt);
  // The message window stays until the run ends.
  struct WindowEnd {
    const SalUi& ui;
    ~WindowEnd() { ui.close(); }
  } windowEnd{ui};
  if (!(mode == "I" || noQuestion || hasOption(*def, '-'))) {
    std::vector<std::string> lines{def->name, ""};
    for (const std::string& l : explanations(*def)) lines.push_back(l);
    lines.push_back("");
    lines.push_back("Executati ?");
    if (!ui.ask(plural, lines, hasOption(*def, 'D'))) return false;
  }
  // Asked or not, the message window names the operation while it runs and
  // holds its progress lines.
  ui.notice(plural, padRight(def->name, 50));
  rt.ext<RunningOp>().def = def;
  const int fil = static_cast<int>(rt.getVar("X_FIL").num());
  coreState(rt).areas.select(fil);
  LogStep step(rt, def->name);
  if (!step.opened()) return false;
  ui.notice("", "Asteptati !");
  buildOperationFilter(rt, def->filc, def->filv);
  if (!def->oper[0].empty()) (void)rt.eval(def->oper[0]);
  bool pass = false;
  for (int i = 1; i <= 4; ++i) pass = pass || !def->oper[static_cast<std::size_t>(i)].empty();
  const Value artCalc = rt.getVar("X_ARTCALC");
  bool ok = true;
  if (pass && !(artCalc.isLogical() && !artCalc.logical())) ok = sal_CalcN(rt, *def, progress);
  coreState(rt).areas.select(fil);
  if (!def->oper[5].empty()) (void)rt.eval(def->oper[5]);
  dropOperationFilter(rt);
  coreState(rt).areas.select(fil);
  return step.close() && ok;
}

// The auxiliary tables some formulas open, closed when open.
void closeAuxiliaries(Runtime& rt) {
  table::WorkAreas& areas = coreState(rt).areas;
  for (int n = 1; n <= 4; ++n) {
    const std::string alias = "fil_ext" + std::to_string(n);
    if (slotOf(rt, alias) <= 0) continue;
    if (const int area = areas.areaOf(alias)) (void)areas.close(area);
  }
}

}  // namespace

const std::optional<Definition>& runningDefinition(Runtime& rt) {
  return rt.ext<RunningOp>().def;
}

bool x_UseXFis(Runtime& rt, ArrayData* save, const std::string& mode) {
  const int fil = static_cast<int>(rt.getVar("X_FIL").num());
  const std::string code = currentCode(rt);
  if (fil <= 0 || code.empty()) return false;
  const std::string alias = lowerAscii(code);
  if (!ensureDataFile(rt, alias)) return false;
  const bool exclusive = mode == "I" || (mode == "O" && code[0] == 'E');
  if (!h_UseAlias(rt, {alias}, save, exclusive ? "E" : "")) return false;
  table::Table* t = coreState(rt).areas.table(fil);
  if (!t) return false;
  // The edition with user groups locks a read-only open too (shared).
  if (mode != "O" || (t->readOnly() && !userGroupsOn(rt)) || t->exclusive() || t->fileLocked())
    return true;
  coreState(rt).areas.select(fil);
  return h_FilLock(rt);
}

bool op_Sal(Runtime& rt, const Value& modeArg, const std::string& number, bool noQuestion,
            const Value& operationCode) {
  Runtime::Frame frame(rt, "OP_SAL");
  const std::string mode = modeArg.isText() ? upperAscii(trimBlanks(modeArg.str())) : "";
  rt.declarePrivate("X_OPER", mode.empty() ? Value() : Value::chr(mode));
  rt.declarePrivate("X_NROPER", Value::chr(number));
  if (!operationCode.isNil()) rt.declarePrivate("X_CODOPER", operationCode);
  rt.declarePrivate("X_ARTCALC", Value::logical(true));
  rt.declarePrivate("SAL_OPMODE", Value::chr(""));
  const int self = currentIndex(rt);
  const std::string code = currentCode(rt);
  if (!code.empty() && code[0] == 'E') {
    rt.declarePrivate("CODEXPORT", Value::chr(""));
    rt.declarePrivate("FISSURSA", Value::chr("  "));
    rt.declarePrivate("CODCIMP", Value::chr(""));
    rt.declarePrivate("DENUMIRECIMP", Value::chr(""));
  }
  if (!mode.empty() && mode != "I" && mode != "O") {
    showCoreMessage(rt, kBadCall);
    return false;
  }
  const int fil = static_cast<int>(rt.getVar("X_FIL").num());
  if (fil <= 0 || code.empty()) return false;
  table::WorkAreas& areas = coreState(rt).areas;
  const int caller = areas.current();
  Value save = Value::array(std::vector<Value>{});
  ArrayData* opened = save.arrayRef().get();
  OpFilterScope filterScope(rt);
  RunningScope running(rt);
  const bool lockedBefore = areas.table(fil) && areas.table(fil)->fileLocked();
  bool lockedHere = false;
  auto steps = [&]() -> bool {
    // 1-3: the data file for the mode, its period filter.
    if (!x_UseXFis(rt, opened, mode)) return false;
    table::Table* t = areas.table(fil);
    lockedHere = t && t->fileLocked() && !lockedBefore;
    areas.select(fil);
    if (!(mode == "I" && number == "02")) periodFilter(rt, self);
    // 4: the definitions, the access check.
    if (!h_UseAlias(rt, {"tfl"}, opened, "R")) return false;
    areas.select(fil);
    std::string access = mode.empty() ? "V" : mode;
    if (mode == "O") {
      const std::optional<Definition> def = readDefinition(rt, "1", number);
      if (!def) {
        showCoreMessage(rt, kMissingDefinition);
        return false;
      }
      if (hasOption(*def, 'R')) access = "V";
    }
    if (!x_AccesTest(rt, access)) return false;
    // 5: descriptors, constants, interval functions, dictionary.
    if (!cmps_BldCmpList(rt)) return false;
    for (const char* alias : {"cf", "funi", "dict"})
      if (slotOf(rt, alias) > 0 && !h_UseAlias(rt, {alias}, opened, "R")) return false;
    // 6-7: the other definable files and the nomenclatures.
    if (!openCompanions(rt, opened, self) || !openNomenclatures(rt, opened)) return false;
    areas.select(fil);
    // 8: the start formula.
    if (!runBracketFormula(rt, "01")) return false;
    areas.select(fil);
    // 9-10: the browse or the operation.
    const bool done = mode.empty() ? sal_All(rt) : runOperation(rt, mode, number, noQuestion);
    // 11: the end formula.
    x_SetFis(rt, self);
    areas.select(fil);
    (void)runBracketFormula(rt, "02");
    return done;
  };
  bool result = false;
  ui::Toolkit* tk = ui::uiOf(rt);
  std::optional<entity::CommandMark> mark;
  if (tk) mark.emplace(*tk);
  const Runtime::Outcome out = rt.protect([&] { result = steps(); });
  // A formula that failed outside the browse's commands (the start or end
  // formula, an operation run alone): what it left drawn goes, and the
  // error is logged and told over the screen as it was.
  if (out.error && tk) {
    entity::closeLeftWindows(*tk, *mark);
    entity::tellCommandError(rt, "Fisier " + code, *out.error);
  }
  // 12: locks, tables, the caller's area and current file.
  x_SetFis(rt, self);
  if (table::Table* t = areas.table(fil); t && lockedHere) (void)t->unlockAll();
  h_CloseAlias(rt, nullptr, opened);
  closeAuxiliaries(rt);
  areas.select(caller);
  return result;
}

}  // namespace qv::definable
