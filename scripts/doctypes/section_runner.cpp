// The block runner and the posting rows.
//
// Layer: scripts/doctypes. See section_runner.h.
#include "scripts/doctypes/section_runner.h"

#include <map>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/textutil.h"
#include "platform/value/numfmt.h"
#include "scripts/store/hooks.h"

namespace qv::doctypes {
namespace {

// The posting hooks of the run: which of the seven the store has.
struct PostingHooks {
  // Tells "not looked up yet" from "looked up and none found", which an answer in the map alone
  // would not show.
  bool loaded = false;
  std::map<std::string, bool> defined;
};

// A value that is not text reads as empty, so a number given as an account counts as a blank
// account.
std::string textOf(const Value& v) {
  return v.isText() ? v.str() : std::string();
}

// A text cut or blank-padded to the field's width.
Value fitted(table::Table& t, int pos, const std::string& s) {
  // Field positions count from 1 and the field list from 0.
  const std::size_t w =
      static_cast<std::size_t>(t.fields()[static_cast<std::size_t>(pos - 1)].width);
  return Value::chr(padRight(s.substr(0, std::min(s.size(), w)), w));
}

// Walks the rows of one block and calls itself for the nested levels. The outcome is shared by all
// levels, which is how an abandon deep inside ends the outer ones.
class Runner {
 public:
  Runner(Runtime& rt, SectionKind kind) : rt_(rt), kind_(kind) {}

  void run(const std::vector<Row>& rows, bool skip) {
    for (const Row& r : rows) {
      // Tested before each row, so an outer level also stops once a nested one has abandoned.
      if (out.abandoned) return;
      switch (r.kind) {
        case RowKind::Line:
          if (skip) break;
          if (kind_ == SectionKind::Posting)
            posting(r);
          else
            evalAll(r);
          break;
        case RowKind::Execute:
          if (!skip) evalAll(r);
          break;
        case RowKind::If: {
          // While skipping, the condition is not run at all, so its side effects do not happen. A
          // condition row without an expression counts as not true.
          bool pass = !skip && !r.calls.empty();
          if (pass) {
            Value c = r.calls[0]->run(rt_);
            pass = c.isLogical() && c.logical();
          }
          run(r.nested, skip || !pass);
          break;
        }
        case RowKind::Abandon:
          if (!skip) out.abandoned = true;
          break;
      }
    }
  }

  RunOutcome out;

 private:
  void evalAll(const Row& r) {
    // Results are dropped; these rows matter only for what their formulas do.
    for (const FormulaRef& f : r.calls) (void)f->run(rt_);
  }
  // Expression n (1-based), or NIL when the row has none or it is empty.
  Value expr(const Row& r, std::size_t n) {
    if (n > r.calls.size() || r.empty[n - 1]) return Value();
    return r.calls[n - 1]->run(rt_);
  }

  // Expressions 6, 7 and 8 run first and decide whether there is a row. The others run only after
  // the append, so a rejected row never evaluates them.
  void posting(const Row& r) {
    const std::string debit = textOf(expr(r, 6)), credit = textOf(expr(r, 7));
    auto account = [](const std::string& s) {
      return padRight(s.substr(0, std::min<std::size_t>(s.size(), 11)), 11);
    };
    auto unit = [](const std::string& s) {
      // "12345678901KG" splits into the account "12345678901" and the unit "KG ".
      return s.size() > 11 ? padRight(s.substr(11), 3) : std::string(3, ' ');
    };
    const std::string contDb = account(debit), contCr = account(credit);
    const std::string umDb = unit(debit), umCr = unit(credit);
    const bool units = !isBlank(umDb) || !isBlank(umCr);
    Value v = expr(r, 8);
    // The value as VAL (3 decimals) will hold it: a value that rounds to
    // zero appends nothing.
    const double val = roundDecimal(v.isNum() ? v.num() : 0.0, units ? 3 : 2);
    // One filled account is enough; only two blank ones reject the row.
    if (val == 0.0 || isBlank(contDb + contCr)) return;
    auto& areas = coreState(rt_).areas;
    table::Table* t = areas.table(areas.areaOf("cexp1"));
    if (!t || !t->append().ok()) return;
    auto put = [t](const char* field, const Value& value) {
      // A field that the table lacks is passed over, and text is fitted to the width of its field.
      if (int pos = t->fieldPos(field))
        (void)t->put(pos, value.isText() ? fitted(*t, pos, value.str()) : value);
    };
    const char* texts[] = {col::NRJUR, col::CODDCM, col::NRDOC};
    for (std::size_t i = 0; i < 3; ++i) put(texts[i], Value::chr(textOf(expr(r, i + 1))));
    Value date = expr(r, 4);
    if (date.isDate()) put(col::DATADOC, date);
    put(col::REF, Value::chr(textOf(expr(r, 5))));
    put(col::CONTDB, Value::chr(contDb));
    put(col::UMDB, Value::chr(umDb));
    put(col::CONTCR, Value::chr(contCr));
    put(col::UMCR, Value::chr(umCr));
    put(col::VAL, Value::num(val, 15, 3));
    put(col::TITDB, Value::chr(textOf(expr(r, 9))));
    put(col::TITCR, Value::chr(textOf(expr(r, 10))));
    const std::string centre = textOf(rt_.getVar("CEXP_CENTRU"));
    const Value byUnit = rt_.getVar("CEXP_CENTUM");
    auto side = [&](std::size_t n, const std::string& cont, const std::string& um,
                    const char* lists) {
      // A filled expression wins over the centre rule even when its result is empty.
      if (n <= r.calls.size() && !r.empty[n - 1]) return textOf(r.calls[n - 1]->run(rt_));
      return centreOf(cont, um, rt_.getVar(lists), centre, byUnit.isLogical() && byUnit.logical());
    };
    put(col::CENTDB, Value::chr(side(11, contDb, umDb, "CEXP_CENTDB")));
    put(col::CENTCR, Value::chr(side(12, contCr, umCr, "CEXP_CENTCR")));
    ++out.appended;
    // The hooks come after all fields are filled, the general one first, then at most one chosen
    // by the first two characters of X_SUBOP.
    runAcexp(rt_, std::string(scripts::kHookCexp1));
    const std::string family = textOf(rt_.getVar("X_SUBOP")).substr(0, 2);
    if (family == "MR") runAcexp(rt_, std::string(scripts::kHookCexp1R));
    if (family == "MV") runAcexp(rt_, std::string(scripts::kHookCexp1V));
    if (family == "MI") runAcexp(rt_, std::string(scripts::kHookCexp1I));
  }

  Runtime& rt_;
  SectionKind kind_;
};

bool beginsWithAny(const std::string& account, const Value& list) {
  if (!list.isArray()) return false;
  for (const Value& p : list.arrayRef()->items) {
    const std::string prefix = rtrimBlanks(textOf(p));
    // Blank prefixes are ignored, since an empty one would match every account.
    if (!prefix.empty() && account.starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace

std::string centreOf(const std::string& account, const std::string& unit, const Value& lists,
                     const std::string& centre, bool byUnit) {
  if (!lists.isArray() || lists.arrayRef()->items.size() < 2) return "";
  const auto& l = lists.arrayRef()->items;
  if (!(isBlank(unit) || byUnit)) return "";
  // With includes {"6"} and excludes {"609"}, account "6011" gets the centre and "6091" gets "".
  if (!beginsWithAny(account, l[0]) || beginsWithAny(account, l[1])) return "";
  return centre;
}

RunOutcome runBlock(Runtime& rt, const CompiledSection& s, const Block& b) {
  Runner r(rt, s.kind);
  r.run(b.rows, false);
  return r.out;
}

void runAcexp(Runtime& rt, const std::string& code) {
  PostingHooks& h = rt.ext<PostingHooks>();
  if (!h.loaded) {
    h.loaded = true;
    for (std::string_view c :
         {scripts::kHookCexp0, scripts::kHookCexp1, scripts::kHookCexp1R, scripts::kHookCexp1V,
          scripts::kHookCexp1I, scripts::kHookCexp2, scripts::kHookCexp3})
      h.defined[std::string(c)] = scripts::hookDefined(rt, c);
  }
  // The map's keys are the hook constants, so the code is padded to match them; a code outside the
  // seven finds no key and does nothing.
  const std::string padded = scripts::padCode(code);
  auto it = h.defined.find(padded);
  if (it == h.defined.end() || !it->second) return;
  (void)scripts::runHook(rt, padded);
}

void forgetPostingHooks(Runtime& rt) {
  // Without this reset, a hook added to the store after the first lookup would stay unknown.
  rt.ext<PostingHooks>() = PostingHooks{};
}

}  // namespace qv::doctypes
