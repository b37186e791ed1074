// The add of a rubric (DICT_ADDR): a new rubric with its first term, or the
// inclusion of another application's rubric in this one.
//
// Layer: reference. See dictionary.h.
#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/locks.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/tables.h"
#include "core/textutil.h"
#include "entity/record/buffer.h"
#include "entity/record/record_protocol.h"
#include "entity/record/texts.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "reference/dictionary/dictionary.h"
#include "reference/entity_parts.h"
#include "reference/table_scope.h"
#include "ui/form/form.h"

namespace qv::reference {
namespace {

std::string padRubric(const std::string& r) {
  std::string s = r.substr(0, 12);
  s.resize(12, ' ');
  return s;
}

// The rows of a live rubric, in order 1.
std::vector<std::uint32_t> rubricRows(table::Table& t, const std::string& rubric) {
  std::vector<std::uint32_t> rows;
  const int rub = t.fieldPos(col::RUB);
  for ((void)t.seek(Value::chr(rubric), table::SeekMode::Soft);
       !t.eof() && t.get(rub).str() == rubric; (void)t.skip(1))
    if (!t.deleted()) rows.push_back(t.recNo());
  return rows;
}

// Whether the rubric form turned into an inclusion (VALRUBR found the
// rubric in other applications only).
struct RubricForm {
  bool inclusion = false;
};

}  // namespace

Inclusion includeRubric(Runtime& rt, const std::string& rubricName) {
  Inclusion r;
  const std::string app = applicationName(rt);
  const std::string code = applicationCode(rt);
  const std::string rubric = padRubric(rubricName);
  TableScope ts(rt, "dict", 1);
  table::Table* t = ts.table();
  if (!t || !h_FilLock(rt)) return r;  // the lock routine told the user
  OpContext ctx = logContext(rt);
  ctx.oper = 'E';
  bool ran = false;
  bool ok = loggedChange(runLog(rt), ctx, [&] {
    ran = true;
    std::vector<std::uint32_t> rows = rubricRows(*t, rubric);
    if (rows.empty()) {
      r.message = text::kIncludeGone + app;
      return false;
    }
    // Every term is checked before the first is written: a TIP with no room
    // left refuses the whole inclusion.
    const int tip = t->fieldPos(col::TIP), upd = t->fieldPos(col::NB_UPD);
    const std::size_t room =
        static_cast<std::size_t>(t->fields()[static_cast<std::size_t>(tip - 1)].width);
    std::vector<std::pair<std::uint32_t, std::string>> changes;
    for (std::uint32_t rec : rows) {
      (void)t->goTo(rec);
      std::string value = rtrimBlanks(t->get(tip).str());
      if (usesApplication(value, code)) continue;
      if (value.size() >= room) {
        r.message = text::kIncludeFull + app + text::kTipFull;
        return false;
      }
      changes.emplace_back(rec, value + code);
    }
    for (const auto& [rec, value] : changes) {
      if (!t->goTo(rec).ok() || !t->put(tip, Value::chr(value)).ok()) return false;
      if (upd) (void)t->put(upd, Value::num(entity::nextCounter(t->get(upd).num()), 3, 0));
      ++r.changed;
    }
    return t->flush().ok();
  });
  (void)t->unlockAll();
  (void)coreState(rt).areas.commitAll(false);
  r.ok = ok;
  if (!ok && r.message.empty() && ran) r.message = entity::text::kWriteFailed;
  return r;
}

// VALRUBR: "" accepts (and, for a rubric of other applications, loads it and
// ends the form at once: the add becomes an inclusion).
std::string validRubric(Runtime& rt, const Value& v) {
  if (trimBlanks(v.str()).empty()) return text::kEmptyRubric;
  const std::string rubric = padRubric(v.str());
  TableScope ts(rt, "dict", 1);
  table::Table* t = ts.table();
  if (!t) return "";
  std::vector<std::uint32_t> rows = rubricRows(*t, rubric);
  if (rows.empty()) return "";
  const std::string code = applicationCode(rt);
  for (std::uint32_t rec : rows) {
    (void)t->goTo(rec);
    if (usesApplication(t->get(t->fieldPos(col::TIP)).str(), code)) return text::kRubricExists;
  }
  (void)t->goTo(rows.front());
  rt.setVar("DICT_RUB", Value::chr(rubric));
  rt.setVar("DICT_LUNG", t->get(t->fieldPos(col::LUNG)));
  rt.setVar("DICT_UPPER", t->get(t->fieldPos(col::UPPER)));
  rt.setVar("DICT_TIPCT", Value::chr(t->get(t->fieldPos(col::UPPER)).logical() ? "C" : "T"));
  rt.ext<RubricForm>().inclusion = true;
  ui::killRead();
  return "";
}

// VALLAT: the width of the rubric's terms.
std::string validWidth(Runtime&, const Value& v) {
  double n = v.num();
  return n >= 1 && n <= 30 ? "" : text::kBadWidth;
}

void initRubric(Runtime& rt) {
  static const entity::EntityRef form = rubricEntity();
  entity::initBuffer(rt, *form);
  rt.setVar("DICT_RUB", Value::chr(std::string(12, ' ')));
  rt.setVar("DICT_LUNG", Value::num(30, 2, 0));
  std::string tip = applicationCode(rt);
  tip.resize(10, ' ');
  rt.setVar("DICT_TIP", Value::chr(tip));
  rt.setVar("DICT_TIPCT", Value::chr("T"));
  rt.setVar("DICT_UPPER", Value::logical(false));
  rt.setVar("DICT_REZ", Value::logical(false));
  rt.setVar("DICT_REZC", Value::chr("NU"));
  rt.setVar("DICT_TIPC", Value::chr("DA"));
}

bool addRubric(Runtime& rt) {
  ui::Toolkit* tk = entity::toolkitOf(rt);
  if (!tk) return false;
  static const entity::EntityRef form = rubricEntity();
  static const entity::EntityRef terms = dictionaryEntity();
  TableScope ts(rt, "dict");
  if (!ts.table()) return false;
  entity::OperationScope op(rt, *form, 'A');
  if (!x_AccesTest(rt, "A")) return false;
  initRubric(rt);
  RubricForm& state = rt.ext<RubricForm>();
  state.inclusion = false;
  bool read = false;
  {
    ui::WindowRef w = entity::getsEntity(rt, *form, {'A', false, 1});
    ui::WindowScope shown(*tk, w);
    read = entity::readWithHook(rt, *form, *w);
  }
  const std::string app = applicationName(rt);
  if (state.inclusion) {
    state.inclusion = false;
    if (!entity::ask(rt, "Includeti rubrica in " + app + "? [D/N] : ", "D")) return false;
    Inclusion inc = includeRubric(rt, rt.getVar("DICT_RUB").str());
    if (!inc.ok && !inc.message.empty()) tk->mesErr(inc.message, 0);
    return inc.ok;
  }
  if (!read || !entity::ask(rt, entity::text::kSaveQuestion, "D")) return false;
  // The first term: as wide as the rubric says, in upper case for codes.
  std::string term = rt.getVar("DICT_TERM").str();
  std::size_t width = static_cast<std::size_t>(rt.getVar("DICT_LUNG").num());
  if (width < term.size()) term.replace(width, std::string::npos, term.size() - width, ' ');
  if (rt.getVar("DICT_UPPER").logical()) term = upperAscii(term);
  rt.setVar("DICT_TERM", Value::chr(term));
  entity::Result r = entity::saveAdd(rt, *terms);
  entity::tell(rt, r);
  return r.ok();
}

}  // namespace qv::reference
