// The export pass (see export_pass.h).
#include "definable/export_pass.h"

#include <array>
#include <functional>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/shutdown.h"
#include "definable/calc.h"
#include "definable/descriptors.h"
#include "definable/export_formula_pack.h"
#include "definable/field_codes.h"
#include "definable/field_vars.h"
#include "definable/fill.h"
#include "definable/layout.h"
#include "definable/operation_filter.h"
#include "definable/registry.h"
#include "entity/record/buffer.h"
#include "entity/record/table_scope.h"
#include "platform/formula/error.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// One export formula of a source field: its condition value and the
// compiled operands of its two lists (an empty operand is null).
struct ExportFormula {
  // Compared with the value of the condition field in the source record; a text beginning "~" fits
  // any value.
  std::string cond;
  std::array<std::vector<FormulaRef>, 2> lists;
  std::array<bool, 2> defined{};
};

// A source field that has export formulas for the export file.
struct FieldEntry {
  std::string code;  // trimmed
  std::string name;
  int condColumn = 0;  // the condition field's column in the source, 0 when none
  int column = 0;      // the field's own column
  std::vector<ExportFormula> formulas;
};

// State shared between x_Export and cimp, which meet only through the formulas run by expRec.
// x_Export sets the entry, source and active list before a record is calculated; cimp answers
// through chosen, pending and skip.
struct ExportRun {
  bool fieldExport = false;
  const FieldEntry* entry = nullptr;
  table::Table* source = nullptr;
  int active = 1;  // 1 or 2
  bool pending = false, resolved = false, skip = false;
  // Points into the formulas of entry, so it must not be used after the field table of the current
  // definition is gone.
  const ExportFormula* chosen = nullptr;
};

// An export definition: a tfl row of kind "7".
struct ExportDef {
  std::string source, kind, filc, filv, filt;
};

std::string col(table::Table& t, const char* name) {
  const int p = t.fieldPos(name);
  const Value v = p ? t.get(p) : Value();
  return v.isText() ? v.str() : "";
}

std::vector<ExportDef> exportDefinitions(Runtime& rt, const std::string& number) {
  std::vector<ExportDef> out;
  entity::TableScope s(rt, "tfl", 0);
  table::Table* t = s.table();
  if (!t) return out;
  for (Status st = t->goTop(); st.ok() && !t->eof(); st = t->skip(1)) {
    if (t->deleted() || col(*t, col::ORD) != "7" || col(*t, col::NR) != number ||
        trimBlanks(col(*t, col::DENUM)).empty())
      continue;
    const std::string kind = upperAscii(trimBlanks(col(*t, col::TIPL)));
    if (kind != "A" && kind != "C") continue;
    // The rows are copied out so that the scope on tfl is closed before any source is walked.
    out.push_back({upperAscii(col(*t, col::FIS)), kind, col(*t, col::FILC),
                   trimBlanks(col(*t, col::FILV)), trimBlanks(col(*t, col::FILT))});
  }
  return out;
}

// The export conditions' slot of an export code (E1..E9, EA..EJ).
int conditionSlot(const std::string& exportCode) {
  static const std::string kCodes = "123456789ABCDEFGHIJ";
  // "E1" gives dExport1, "EA" gives dExport1 + 9 and "EJ" gives dExport1 + 18. A code outside the
  // list gives 0, which buildFieldTable takes as no condition field.
  const std::size_t i = exportCode.size() == 2 ? kCodes.find(exportCode[1]) : std::string::npos;
  return i == std::string::npos ? 0 : dExport1 + static_cast<int>(i);
}

// BLD_FEXPLST: false after the message of a faulty definition.
bool buildFieldTable(Runtime& rt, const std::string& source, const std::string& exportCode,
                     std::vector<FieldEntry>* out) {
  const int entry = sal_FIndex(rt, source);
  if (entry <= 0) {
    showCoreMessage(rt, "Eroare: referinta incorecta: \"" + source + "\"");
    return false;
  }
  std::vector<Value> all;
  {
    CurrentFile cf(rt, entry);
    const std::vector<Value>* d = descriptors(rt);
    if (!d) return false;
    // Copied because the descriptors are needed after the block that makes the source the current
    // file has ended; find returns pointers into this copy.
    all = *d;
  }
  auto find = [&](const std::string& code) -> const Value* {
    for (const Value& d : all)
      if (trimBlanks(dtext(d, dCode)) == code) return &d;
    return nullptr;
  };
  const int condSlot = conditionSlot(exportCode);
  entity::TableScope s(rt, "cmpf", 1);
  table::Table* t = s.table();
  if (!t) return false;
  (void)t->seek(Value::chr(source), table::SeekMode::Soft);
  for (; !t->eof() && col(*t, col::COMP).compare(0, 2, source) == 0; (void)t->skip(1)) {
    if (t->deleted() || col(*t, col::FEXP) != exportCode) continue;
    const std::string code = trimBlanks(col(*t, col::COMP));
    // Rows of one field come one after another in this order, so a changed code opens a new entry
    // and the rows that follow join the last one.
    if (out->empty() || out->back().code != code) {
      const Value* d = find(code);
      if (!d) {
        showCoreMessage(rt, "Eroare: " + code + " inexistent in definitii " +
                                "dar cu formule de export asociate !");
        return false;
      }
      FieldEntry e;
      e.code = code;
      e.name = rtrimBlanks(dtext(*d, dName));
      e.column = dnum(*d, dColumn);
      const std::string cond = condSlot ? trimBlanks(dtext(*d, condSlot)) : "";
      if (!cond.empty()) {
        const Value* c = find(cond);
        if (!c) {
          showCoreMessage(rt, "Eroare: " + cond + " inexistent in definitii " +
                                  "dar cimp conditie pt. " + exportCode + " " + code + " !");
          return false;
        }
        e.condColumn = dnum(*c, dColumn);
      }
      out->push_back(std::move(e));
    }
    ExportFormula f;
    f.cond = col(*t, col::TIPF);
    const ExportLists lists = unpackExport(col(*t, col::FCALC));
    if (lists.damaged) showCoreMessage(rt, "de structura in formula de export !");
    int list = 0;
    for (const Operands* ops : {&lists.list1, &lists.list2}) {
      std::vector<FormulaRef>& compiled = f.lists[static_cast<std::size_t>(list)];
      // Only trailing blank operands are dropped. A blank one in the middle stays as a null entry,
      // so that CIMP(3) still finds the third operand of "{A}{}{C}".
      std::size_t used = ops->size();
      while (used > 0 && trimBlanks((*ops)[used - 1]).empty()) --used;
      for (std::size_t i = 0; i < used; ++i) {
        const std::string text =
            cmps_Expr(rt, (*ops)[i], [&](const std::string& c) { return cvImpI(rt, c); });
        compiled.push_back(trimBlanks(text).empty() ? nullptr : rt.compile(text));
      }
      // The last operand kept is not blank, so a non-empty vector means that the list has at least
      // one expression.
      f.defined[static_cast<std::size_t>(list)] = !compiled.empty();
      ++list;
    }
    out->back().formulas.push_back(std::move(f));
  }
  return true;
}

// Skipped lets the walk go on to the next record, while Abandoned ends the whole pass.
enum class Rec { Written, Skipped, Abandoned };

// EXP_REC: one export record from the export file's formulas.
Rec expRec(Runtime& rt, table::Table& e, int area) {
  ExportRun& run = rt.ext<ExportRun>();
  entity::AreaScope here(rt, area);
  // A BREAK inside a formula arrives here as an outcome. Values 1 and 2 are told apart below;
  // another break value does not stop the record from being filtered and written.
  const Runtime::Outcome o = rt.protect([&] {
    sal_Init(rt);
    sal_Calc1(rt, "C", "");
  });
  if (o.broke) {
    const int b = o.breakValue.isNum() ? static_cast<int>(o.breakValue.num()) : 0;
    if (b == 2) return Rec::Abandoned;
    if (b == 1) return Rec::Skipped;
  }
  if (!o.ok && !o.broke) return Rec::Abandoned;
  // cimp sets this when CIMP(0) met an empty value. It is looked at after the calculation and
  // cleared, so that it does not drop the next record as well.
  if (run.skip) {
    run.skip = false;
    return Rec::Skipped;
  }
  // Tested before the append, so a rejected record leaves no empty row in the export file.
  if (!xop_Filter(rt, e, "V")) return Rec::Skipped;
  if (!e.append().ok() || !sal_Write(rt, e)) return Rec::Abandoned;
  return Rec::Written;
}

// Walks the selected records of the source (its area selected while the
// selection's formulas run).
bool walkSelected(Runtime& rt, table::Table& src, int srcArea, const ExportDef& def,
                  const Value& selection, const std::function<bool()>& each) {
  entity::AreaScope here(rt, srcArea);
  std::vector<FormulaRef> conds;
  auto add = [&](const std::string& text) {
    // A blank text adds no condition and counts as success; a text that does not compile makes add
    // answer false, and the walk ends before its first record.
    if (trimBlanks(text).empty()) return true;
    FormulaRef f = rt.compile(text);
    if (!f) (void)rt.eval(text);
    conds.push_back(f);
    return f != nullptr;
  };
  auto translated = [&](const std::string& t) {
    return cmps_Expr(rt, t, [&](const std::string& c) { return cvImpI(rt, c); });
  };
  if (!trimBlanks(def.filc).empty() && !def.filv.empty() &&
      !add("(" + cvImpI(rt, padRight(trimBlanks(def.filc), 6)) + "=" + def.filv + ")"))
    return false;
  if (!add(translated(def.filt))) return false;
  std::string key;
  bool keyed = false;
  if (selection.isText() && !trimBlanks(selection.str()).empty()) {
    // The selection is evaluated once to learn its kind. A logical result makes its text one more
    // condition for each record; any other result is taken as the beginning of an order key.
    const Value v = rt.eval(selection.str());
    if (v.isLogical()) {
      if (!add(selection.str())) return false;
    } else {
      keyed = true;
      key = v.isText() ? v.str() : "";
      (void)src.seek(v, table::SeekMode::Soft);
    }
  }
  auto passes = [&] {
    for (const FormulaRef& f : conds) {
      entity::AreaScope inSource(rt, srcArea);
      const Value v = f->run(rt);
      // A result that is not logical rejects the record just as false does.
      if (!v.isLogical() || !v.logical()) return false;
    }
    return true;
  };
  if (!keyed) (void)src.goTop();
  for (; !src.eof(); (void)src.skip(1)) {
    if (keyed) {
      std::string k;
      // With key "12" the walk takes "1203" and "1299" and stops at "13", as the order keeps
      // matching keys together.
      if (!src.orderKey(&k).ok() || k.compare(0, key.size(), key) != 0) break;
    }
    if (src.deleted() || !passes()) continue;
    // The callback runs while the source stands on this record, which is where cimp reads its
    // values; false from it ends the walk.
    if (!each()) return false;
  }
  return true;
}

// The source opened for a while, registered as the source being walked.
struct SourceScope {
  SourceScope(Runtime& rt, const std::string& code) : rt_(rt) {
    (void)ensureDataFile(rt, code);
    // Opened after ensureDataFile has run, which is why the scope is an optional and not a plain
    // member.
    scope_.emplace(rt, lowerAscii(code));
    if (scope_->table()) area_ = coreState(rt).areas.areaOf(lowerAscii(code));
    rt.declarePrivate("X_NOSEARCH", Value::chr(code));
  }
  // Clears the name when the walk of this source ends, so X_NOSEARCH(code) no longer answers true
  // for it.
  ~SourceScope() { rt_.setVar("X_NOSEARCH", Value()); }
  table::Table* table() const { return scope_->table(); }
  int area() const { return area_; }

 private:
  Runtime& rt_;
  std::optional<entity::TableScope> scope_;
  int area_ = 0;
};

}  // namespace

Value cimp(Runtime& rt, const Value& n) {
  ExportRun& run = rt.ext<ExportRun>();
  if (!run.fieldExport || !run.entry || !run.source)
    h_End(rt, 1, "Cimp() nu este apelat in cadrul operatiei de export de tip coloana !");
  if (!n.isNum()) {
    showCoreMessage(rt, "Eroare: Cimp() - argument incorect !");
    throw BreakSignal(Value::num(2));
  }
  const FieldEntry& e = *run.entry;
  table::Table& src = *run.source;
  // The formula is chosen at the first CIMP call for a field. Later calls, and the second record
  // made from list 2, keep that choice because resolved stays true.
  if (!run.resolved) {
    std::string value = "~";
    if (e.condColumn) {
      const Value v = src.get(e.condColumn);
      value = v.isText() ? rtrimBlanks(v.str()) : "";
    }
    run.chosen = nullptr;
    for (const ExportFormula& f : e.formulas)
      if (f.cond.compare(0, value.size(), value) == 0 || f.cond.compare(0, 1, "~") == 0) {
        run.chosen = &f;
        break;
      }
    if (!run.chosen) {
      showCoreMessage(
          rt, "Formula de export absent. Cimp: " + e.code + ", valoare conditie: " + value + " !");
      throw BreakSignal(Value::num(2));
    }
    run.resolved = true;
    // With both lists defined, list 1 is used now and pending asks x_Export for a second record.
    // With only list 2 the same record uses it at once, and with neither the record is skipped.
    if (run.active == 1) {
      if (!run.chosen->defined[0] && !run.chosen->defined[1]) throw BreakSignal(Value::num(1));
      if (!run.chosen->defined[0])
        run.active = 2;
      else if (run.chosen->defined[1])
        run.pending = true;
    }
  }
  const int k = static_cast<int>(n.num());
  if (k == 0) {
    const Value v = e.column ? src.get(e.column) : Value();
    // The value is still returned and the formulas run to their end; expRec drops the record
    // afterwards. Nil, blank text, zero and an empty date count as empty, a logical false does
    // not.
    if (v.isNil() || (v.isText() && trimBlanks(v.str()).empty()) || (v.isNum() && v.num() == 0) ||
        (v.isDate() && v.date().empty()))
      run.skip = true;
    return v;
  }
  const std::vector<FormulaRef>& list = run.chosen->lists[static_cast<std::size_t>(run.active - 1)];
  // Operands count from 1. A number past the last one, or one whose operand is null, abandons the
  // pass through break value 2.
  if (k < 1 || k > static_cast<int>(list.size()) || !list[static_cast<std::size_t>(k - 1)]) {
    showCoreMessage(
        rt, "Eroare: " + e.code + " Cimp(" + std::to_string(k) + ") - nu are expresie asociata !");
    throw BreakSignal(Value::num(2));
  }
  return list[static_cast<std::size_t>(k - 1)]->run(rt);
}

bool x_Export(Runtime& rt, const Value& selection) {
  const std::string code = currentCode(rt);
  table::Table* e = currentFileTable(rt);
  if (code.size() != 2 || code[0] != 'E' || !e) return false;
  const int area = static_cast<int>(rt.getVar("X_FIL").num());
  Runtime::Frame frame(rt, "X_EXPORT");
  FieldVars vars(rt, "X_EXPORT");
  if (!vars.ok()) return false;
  rt.declarePrivate("X_FISEXP", Value::chr(code));
  // A variable the caller already has is reused, so opExportSel's own variables show the progress
  // of the pass.
  for (const char* v : {"FISSURSA", "CODCIMP", "DENUMIRECIMP"})
    if (!rt.hasVar(v)) rt.declarePrivate(v, Value::chr(""));
  const int order = e->order();
  // Emptying needs exclusive use, so a shared table ends the pass here with the message and its
  // records untouched.
  if (!(e->exclusive() ? e->zap().ok() : false)) {
    showCoreMessage(rt, "Fisierul " + trimBlanks(get_XFisObj(rt, code, kPlural).str()) +
                            " nu poate fi deschis !");
    return false;
  }
  (void)e->setOrder(0);
  ExportRun& run = rt.ext<ExportRun>();
  // Clears the shared state on each way out, exceptions included, since its pointers lead to
  // tables and entries local to the loop below.
  struct Reset {
    ExportRun& r;
    ~Reset() { r = ExportRun{}; }
  } reset{run};
  bool ok = true, abandoned = false;
  // Export file "EA" takes the definitions numbered "0A".
  for (const ExportDef& def : exportDefinitions(rt, "0" + code.substr(1))) {
    rt.setVar("FISSURSA", Value::chr(def.source));
    rt.setVar("CODCIMP", Value::chr(""));
    rt.setVar("DENUMIRECIMP", Value::chr(""));
    SourceScope src(rt, def.source);
    table::Table* s = src.table();
    if (!s) {
      ok = false;  // a source that cannot be opened is not exported
      continue;
    }
    auto write = [&] {
      const Rec r = expRec(rt, *e, area);
      if (r == Rec::Abandoned) abandoned = true;
      // A skipped record also answers true, so only an abandoned one stops the walk.
      return !abandoned;
    };
    if (def.kind == "A") {
      if (!walkSelected(rt, *s, src.area(), def, selection, write)) ok = false;
    } else {
      std::vector<FieldEntry> entries;
      if (!buildFieldTable(rt, def.source, code, &entries)) {
        ok = false;
        continue;
      }
      if (entries.empty()) continue;
      run.fieldExport = true;
      run.source = s;
      const bool walked = walkSelected(rt, *s, src.area(), def, selection, [&] {
        for (const FieldEntry& fe : entries) {
          rt.setVar("CODCIMP", Value::chr(fe.code));
          rt.setVar("DENUMIRECIMP", Value::chr(fe.name));
          run.entry = &fe;
          run.active = 1;
          // Reset for each field, because the chosen formula and the pending second list belong to
          // one field of one source record.
          run.pending = run.resolved = run.skip = false;
          if (!write()) return false;
          // pending is known only after the first record ran, as cimp sets it during that
          // calculation. The second record keeps the chosen formula and reads list 2.
          if (run.pending) {
            run.active = 2;
            run.pending = false;
            if (!write()) return false;
          }
        }
        return true;
      });
      // entries and the source scope end with this round of the loop, so the pointers to them are
      // dropped first.
      run.fieldExport = false;
      run.source = nullptr;
      run.entry = nullptr;
      if (!walked) ok = false;
    }
    // An abandoned pass ends the remaining definitions too; a faulty definition or a missing
    // source only makes the answer false and the next one is still tried.
    if (abandoned) break;
  }
  (void)e->commit(true);
  (void)e->setOrder(order);
  (void)e->goTop();
  return ok && !abandoned;
}

void registerExportPass(Registry& reg) {
  reg.add(
      "X_EXPORT", +[](Runtime& rt, Args& a) { return Value::logical(x_Export(rt, a[0])); }, 0, 1);
  reg.add(
      "CIMP", +[](Runtime& rt, Args& a) { return cimp(rt, a[0]); }, 0, 1);
  // X_NOSEARCH(NIL, code) registers the source being walked; X_NOSEARCH(code)
  // answers whether the code is that source.
  reg.add(
      "X_NOSEARCH",
      +[](Runtime& rt, Args& a) {
        // The number of arguments picks the use: two store the code, one asks. The comparison
        // below ignores case and outer blanks.
        if (a.count() >= 2) {
          if (!rt.hasVar("X_NOSEARCH")) rt.declarePrivate("X_NOSEARCH");
          rt.setVar("X_NOSEARCH", a[1]);
          return Value::logical(true);
        }
        const Value v = rt.getVar("X_NOSEARCH");
        return Value::logical(v.isText() && a[0].isText() &&
                              upperAscii(trimBlanks(v.str())) ==
                                  upperAscii(trimBlanks(a[0].str())));
      },
      1, 2);
}

}  // namespace qv::definable
