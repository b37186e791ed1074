// The record operations of a definable file (see operation_run.h).
#include "definable/operation_run.h"

#include <array>
#include <optional>

#include "core/access.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/locks.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "definable/calc.h"
#include "definable/descriptors.h"
#include "definable/field_vars.h"
#include "definable/fill.h"
#include "definable/operation_filter.h"
#include "definable/operation_ui.h"
#include "definable/picture.h"
#include "definable/registry.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

using Stages = std::array<FormulaRef, 4>;

// OPER2..OPER5 compiled as written; an empty one is no stage.
Stages compileStages(Runtime& rt, const Definition& def) {
  Stages s;
  for (std::size_t i = 0; i < 4; ++i) {
    // Stage i comes from oper[i + 1], so oper[0] is not run as a stage.
    const std::string& text = def.oper[i + 1];
    if (text.empty()) continue;
    s[i] = rt.compile(text);
    if (!s[i]) (void)rt.eval(text);  // the compiler's error through the handler
  }
  return s;
}

bool opModeWrites(Runtime& rt) {
  const Value v = rt.getVar("SAL_OPMODE");
  return v.isText() && v.str().find('W') != std::string::npos;
}

// The four stages on the current record of t (selected).
void runStages(Runtime& rt, table::Table& t, const Stages& stages, const std::string& mode) {
  // With "x" the values typed in the record window are the input, and reading the record would
  // overwrite them.
  const bool reread = mode.find('x') == std::string::npos;
  const bool writes = mode.find('W') != std::string::npos;
  // A formula may move the record pointer, change the order or select another area. All three are
  // saved here and restored after each stage, before the write, so that sal_Write meets the record
  // the stage was run for.
  const int order = t.order();
  const std::uint32_t rec = t.recNo();
  table::WorkAreas& areas = coreState(rt).areas;
  const int area = areas.current();
  for (const FormulaRef& f : stages) {
    if (!f) continue;
    // Reading before each stage, not just the first, lets a stage see what the previous one wrote.
    // Variables changed by a stage that did not write are replaced here by the record's contents.
    if (reread) (void)sal_Read(rt, t);
    (void)f->run(rt);
    areas.select(area);
    (void)t.setOrder(order);
    (void)t.goTo(rec);
    // SAL_OPMODE is tested after the formula because the formula may have just changed it. An "R"
    // set in one stage also holds for the later ones unless a formula sets it back, while a mode
    // without "W" cannot be turned into a writing one.
    if (writes && opModeWrites(rt)) (void)sal_Write(rt, t);
  }
}

void resetMarks(Runtime& rt) {
  const std::vector<Value>* all = descriptors(rt);
  (void)sal_FldNoFrm(rt, "INIT", all ? static_cast<int>(all->size()) : 0);
}

std::string shownValue(Runtime& rt, const Value& v, const std::string& picture) {
  std::vector<Value> args{v, Value::chr(picture)};
  const Value r = rt.callFunction("TRANSFORM", args);
  return r.isText() ? r.str() : "";
}

bool truthyVar(Runtime& rt, const char* name) {
  // An undefined variable, or one that is not logical, counts as false.
  if (!rt.hasVar(name)) return false;
  const Value v = rt.getVar(name);
  return v.isLogical() && v.logical();
}

void reportFaulty(Runtime& rt, int faulty) {
  const std::string code = currentCode(rt);
  const std::string plural = trimBlanks(get_XFisObj(rt, code, kPlural).str());
  if (truthyVar(rt, "APELBAT")) {
    if (rt.hasVar("APELBATERR")) {
      Value list = rt.getVar("APELBATERR");
      // The row is appended through the array reference and the variable is not set again. A value
      // that is not an array is left as it is.
      if (list.isArray())
        list.arrayRef()->items.push_back(
            Value::array({Value::chr(code), Value::chr(plural), Value::num(faulty)}));
    }
    return;
  }
  std::string n = std::to_string(faulty);
  // The count is right-aligned in four places: 7 becomes "   7", while 12345 is kept whole.
  if (n.size() < 4) n = std::string(4 - n.size(), ' ') + n;
  showCoreMessage(rt, kFaultyCount + plural + ":" + n);
}

// Selects the current file's area for a while.
class FileArea {
 public:
  // The caller's area is noted before X_FIL's area is selected, and the destructor returns to it
  // on every exit. areas_ must stay declared before caller_, whose initializer reads it.
  explicit FileArea(Runtime& rt) : areas_(coreState(rt).areas), caller_(areas_.current()) {
    areas_.select(static_cast<int>(rt.getVar("X_FIL").num()));
  }
  ~FileArea() { areas_.select(caller_); }
  FileArea(const FileArea&) = delete;
  FileArea& operator=(const FileArea&) = delete;

 private:
  table::WorkAreas& areas_;
  int caller_;
};

}  // namespace

std::vector<ProgressField> progressFields(Runtime& rt) {
  std::vector<ProgressField> out;
  const std::vector<Value>* all = descriptors(rt);
  if (!all) return out;
  for (const Value& d : *all) {
    // The id is the third and fourth characters of the code, compared as text, so "03" and "08"
    // are both included.
    const std::string id = dtext(d, dCode).substr(2, 2);
    if (!dslot(d, dOpen).logical() || id < "03" || id > "08") continue;
    // The code must end in two blanks after the id, and the field needs a label to show.
    if (dtext(d, dCode).substr(4) != "  " || dtext(d, dFormLabel).empty()) continue;
    out.push_back({dtext(d, dFormLabel), dnum(d, dColumn), sal_Picture(rt, d, "3", 0)});
  }
  return out;
}

bool sal_CalcN(Runtime& rt, const Definition& def, const std::vector<ProgressField>& progress) {
  FieldVars vars(rt, "SAL_CALCN");
  if (!vars.ok()) return false;
  // Declared before any stage runs, so formulas find it and their changes stay within this pass.
  rt.declarePrivate("SAL_OPMODE", Value::chr(""));
  table::Table* t = currentFileTable(rt);
  if (!t) return false;
  FileArea here(rt);
  const SalUi& ui = salUi(rt);
  // Holds the last text shown on each progress line, so that a line is redrawn only when it
  // changes from one record to the next.
  std::vector<std::string> shown(progress.size());
  for (std::size_t i = 0; i < progress.size(); ++i) ui.progress(static_cast<int>(i + 1), "");
  sal_Init(rt);
  const Stages stages = compileStages(rt, def);
  const std::string mode = hasOption(def, 'R') ? "R" : "W";
  ui.notice("", "Asteptati !");
  (void)t->setOrder(1);
  int faulty = 0;
  // The order set above serves an unfiltered walk; xop_GoTop replaces it when the filter has an
  // index order of its own. A deleted record's "continue" still goes through xop_Skip, so the walk
  // advances.
  for (xop_GoTop(rt, *t); !xop_Eof(rt, *t); xop_Skip(rt, *t)) {
    if (t->deleted()) continue;
    for (std::size_t i = 0; i < progress.size(); ++i) {
      const ProgressField& p = progress[i];
      const std::string line = padRight(p.label, 20) + ": " +
                               shownValue(rt, p.column ? t->get(p.column) : Value(), p.picture);
      if (line == shown[i]) continue;
      shown[i] = line;
      ui.progress(static_cast<int>(i + 1), line);
    }
    resetMarks(rt);
    // Set again for each record, since a formula may have left "R" behind for the previous one.
    rt.setVar("SAL_OPMODE", Value::chr(mode));
    runStages(rt, *t, stages, mode);
    // A record counts once however many messages it has, and the pass goes on.
    if (!mesajEroare(rt, true).empty()) ++faulty;
  }
  if (faulty) reportFaulty(rt, faulty);
  (void)coreState(rt).areas.commitAll(true);
  return true;
}

bool sal_CalcA(Runtime& rt, const std::string& nr, bool useWindow) {
  Runtime::Frame frame(rt, "SAL_CALCA");
  rt.declarePrivate("X_OPER", Value::chr("O"));
  rt.declarePrivate("X_NROPER", Value::chr(nr));
  // Without a window the field variables are created here and live until the function returns;
  // with one, the record window's variables are used.
  std::optional<FieldVars> vars;
  if (!useWindow) {
    vars.emplace(rt, "SAL_CALCA");
    if (!vars->ok()) return true;
  }
  rt.declarePrivate("SAL_OPMODE", Value::chr(""));
  table::Table* t = currentFileTable(rt);
  if (!t || t->eof()) return true;
  FileArea here(rt);
  const std::optional<Definition> def = readDefinition(rt, "1", nr);
  if (!def) {
    showCoreMessage(rt, kMissingDefinitionCaps);
    return true;
  }
  // A read-only operation asks for the "V" right, one that may write for "O".
  if (!x_AccesTest(rt, hasOption(*def, 'R') ? "V" : "O")) return true;
  // The question: the key field's value, then the explanations.
  std::vector<std::string> lines;
  if (const std::vector<Value>* all = descriptors(rt))
    for (const Value& d : *all) {
      // The key is the first open field whose index order is 1. Its value comes from the window's
      // variable when there is a window, so the question shows what the user sees, not what is
      // stored.
      if (dnum(d, dOrder) != 1 || !dslot(d, dOpen).logical()) continue;
      const Value v = useWindow ? rt.getVar(varName(d))
                                : (dnum(d, dColumn) ? t->get(dnum(d, dColumn)) : Value());
      lines = {"", dtext(d, dFormLabel) + ": " + shownValue(rt, v, sal_Picture(rt, d, "5", 0)), ""};
      break;
    }
  for (const std::string& l : explanations(*def)) lines.push_back(l);
  // Option "-" runs the operation without asking, and "D" makes the yes button the default.
  if (!hasOption(*def, '-') && !salUi(rt).ask(def->name, lines, hasOption(*def, 'D'))) return true;
  if (!useWindow) sal_Init(rt);
  const Stages stages = compileStages(rt, *def);
  const bool readOnly = hasOption(*def, 'R');
  // This gives "W" or "R" on the stored record and "Wx" or "Rx" on the window's values.
  const std::string mode = std::string(readOnly ? "R" : "W") + (useWindow ? "x" : "");
  const std::uint32_t rec = t->recNo();
  // A lock is taken only when no exclusive use, file lock or record lock covers the record
  // already. The flag also guards each unlock, so a lock the caller held before stays in place.
  const bool lockHere = !readOnly && !t->exclusive() && !t->fileLocked() && !t->isLocked(rec);
  if (lockHere && !h_RecLock(rt)) return true;
  OpLog& log = runLog(rt);
  OpContext ctx = logContext(rt);
  ctx.text = def->name;
  // The log is locked just long enough to write the start entry, so it is not held while the
  // formulas run. If the lock is refused, the lambda is not called and logged is false.
  const bool logged = log.lock(ctx) && [&] {
    const bool opened = log.log('<', ctx, std::nullopt, def->name);
    log.unlock();
    return opened;
  }();
  if (!logged) {
    if (lockHere) (void)t->unlockRecord(rec);
    return true;
  }
  resetMarks(rt);
  rt.setVar("SAL_OPMODE", Value::chr(mode));
  runStages(rt, *t, stages, mode);
  // Released by the saved record number, after the last stage has written.
  if (lockHere) (void)t->unlockRecord(rec);
  if (log.lock(ctx, true)) {
    (void)log.log('>', ctx);
    log.unlock();
  }
  std::vector<std::string> errors, warnings;
  // Messages arrive joined by ";": "**A;b" gives the error "**A" and the warning "b".
  for (const std::string& m : splitAt(mesajEroare(rt, true), ';'))
    (m.rfind("**", 0) == 0 ? errors : warnings).push_back(m);
  if (!errors.empty() || !warnings.empty()) salUi(rt).recordMessages(errors, warnings);
  return true;
}

}  // namespace qv::definable
