// Registration of the supplementary fields (the touch windows' functions
// are in register_touchwindows.cpp).
//
// Layer: ui. See register_supptouch.h.
//
// A descriptor (CsField) is the array {name, type, length, position, label,
// value, picture, dictionary term, upper-case flag, dictionary length, index
// order}. Form items are the label arrays {row, column, text, picture} and
// the GET objects of H_NEWGET; browse columns are the arrays of H_NEWFCOLUMN.
//
// Sections: helpers, the code dictionary, supplementary fields, browse
// columns, registration.
#include "ui/bindings/register_supptouch.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/exit_hook.h"
#include "core/tables.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/bindings/formula_args.h"
#include "ui/bindings/native_block.h"
#include "ui/desk/calendar.h"
#include "ui/form/form.h"
#include "ui/form/suppfields.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::ui {
namespace {

using namespace args;

// ---- Helpers ----------------------------------------------------------------------

// Ends the run with the level and text: through the screen when there is one.
[[noreturn]] void endRun(Runtime& rt, int level, const std::string& text) {
  if (Toolkit* tk = uiOf(rt)) tk->fatal(level, text);
  fatalExit(level, text);
}

int screenMaxCol(Runtime& rt) {
  Toolkit* tk = uiOf(rt);
  return tk ? tk->maxCol() : 79;
}

// ---- The code dictionary ----------------------------------------------------------

// Runs fn over the dictionary table when the catalogue lists it, opening and
// closing it as needed; the caller's area, and the dictionary's record when
// it was open, are given back. False when there is no dictionary.
bool withDictionary(Runtime& rt, const std::function<void(table::Table&)>& fn) {
  CoreState& s = coreState(rt);
  if (slotOf(rt, "dict") <= 0) return false;
  int saved = s.areas.current();
  auto save = std::make_shared<ArrayData>();
  bool ok = h_UseAlias(rt, {"dict"}, save.get(), "SR", 0);
  if (ok && s.areas.table()) fn(*s.areas.table());
  std::vector<std::string> aliases{"dict"};
  h_CloseAlias(rt, &aliases, save.get());
  s.areas.select(saved);
  return ok;
}

// The rubrics of the dictionary: {RUB as stored, code length, upper case}.
std::vector<std::pair<std::string, DictTerm>> dictionaryRubrics(Runtime& rt) {
  std::vector<std::pair<std::string, DictTerm>> out;
  withDictionary(rt, [&](table::Table& t) {
    int rub = t.fieldPos(col::RUB), lung = t.fieldPos(col::LUNG), up = t.fieldPos(col::UPPER);
    if (!rub) return;
    for (t.goTop(); !t.eof(); t.skip(1)) {
      if (t.deleted()) continue;
      std::string r = t.get(rub).str();
      bool seen = std::any_of(out.begin(), out.end(), [&](const auto& x) { return x.first == r; });
      if (seen) continue;
      DictTerm d;
      d.code = r;
      d.length = lung ? static_cast<int>(t.get(lung).num()) : 0;
      d.upper = up && t.get(up).isLogical() && t.get(up).logical();
      out.emplace_back(r, d);
    }
  });
  return out;
}

// The dictionary entry of a field: the rubric named exactly as the field
// (padded to 12), else the first whose name matches ignoring case.
DictLookup dictionaryLookup(std::vector<std::pair<std::string, DictTerm>> rubrics) {
  return [rubrics = std::move(rubrics)](const std::string& field) -> std::optional<DictTerm> {
    std::string padded = field;
    if (padded.size() < 12) padded.append(12 - padded.size(), ' ');
    for (const auto& [r, d] : rubrics)
      if (r == padded) return d;
    for (const auto& [r, d] : rubrics)
      if (upperTrimmed(r) == upperTrimmed(field)) return d;
    return std::nullopt;
  };
}

}  // namespace

bool dictionaryHas(Runtime& rt, const std::string& rubric, const Value& v) {
  std::string wanted = rtrimBlanks(v.isText() ? v.str() : std::string());
  if (rt.registry().find("VF_DICT")) {
    std::vector<Value> a{Value::chr(rubric + wanted)};
    Value r = rt.callFunction("VF_DICT", a);
    return truthy(r);
  }
  bool found = false;
  withDictionary(rt, [&](table::Table& t) {
    int rub = t.fieldPos(col::RUB), term = t.fieldPos(col::TERM);
    if (!rub || !term) return;
    for (t.goTop(); !t.eof() && !found; t.skip(1))
      found = !t.deleted() && t.get(rub).str() == rubric &&
              t.get(term).str().compare(0, wanted.size(), wanted) == 0;
  });
  return found;
}

std::optional<std::vector<CsField>> supplementaryFields(Runtime& rt, table::Table& t,
                                                        int formWidth) {
  CoreState& s = coreState(rt);
  int area = s.areas.current();
  DictLookup dict = dictionaryLookup(dictionaryRubrics(rt));
  s.areas.select(area);
  auto orderOf = [&t](const std::string& field) {
    for (int n = 1; n <= t.orderCount(); ++n)
      if (upperTrimmed(t.indexKey(n)) == field) return n;
    return 0;
  };
  return csupl(t, formWidth, dict, orderOf);
}

namespace {

// ---- Supplementary fields -----------------------------------------------------------

Value csValue(const CsField& c) {
  return Value::array({Value::chr(c.name), Value::chr(std::string(1, c.type)), Value::num(c.length),
                       Value::num(c.position), Value::chr(c.label), c.value, Value::chr(c.picture),
                       Value::chr(c.term), Value::logical(c.upper), Value::num(c.dictLength),
                       Value::num(c.order)});
}
CsField csOf(const Value& v) {
  CsField c;
  c.name = textOf(at(v, 0));
  std::string type = textOf(at(v, 1));
  c.type = type.empty() ? 'C' : type[0];
  c.length = optInt(at(v, 2)).value_or(0);
  c.position = optInt(at(v, 3)).value_or(0);
  c.label = textOf(at(v, 4));
  c.value = at(v, 5);
  c.picture = textOf(at(v, 6));
  c.term = textOf(at(v, 7));
  c.upper = truthy(at(v, 8));
  c.dictLength = optInt(at(v, 9)).value_or(0);
  c.order = optInt(at(v, 10)).value_or(0);
  return c;
}
std::vector<CsField> csListOf(const Value& v) {
  std::vector<CsField> out;
  for (const auto& item : itemsOf(v)) out.push_back(csOf(item));
  return out;
}
// The descriptor of the list with this exact name (slot 1), or null.
Value* csSlot(const Value& list, const std::string& name) {
  if (!list.isArray()) return nullptr;
  for (auto& item : list.arrayRef()->items)
    if (item.isArray() && textOf(at(item, 0)) == name) return &item;
  return nullptr;
}

// The user name of the current area's table (its catalogue title), else its alias.
std::string tableName(Runtime& rt) {
  CoreState& s = coreState(rt);
  std::string alias = s.areas.alias();
  std::string lowered = lowerAscii(alias);
  for (const auto& e : s.registry)
    if (!e.removed && e.alias == lowered && !e.title.empty()) return e.title;
  return alias;
}

// H_CSUPL(nFormWidth)
Value csuplFn(Runtime& rt, Args& a) {
  table::Table* t = coreState(rt).areas.table();
  if (!t) endRun(rt, 1, text::kBadStructure + tableName(rt));
  auto cs = supplementaryFields(rt, *t, optInt(a[0]).value_or(0));
  if (!cs) endRun(rt, 1, text::kBadStructure + tableName(rt));
  std::vector<Value> out;
  for (const auto& c : *cs) out.push_back(csValue(c));
  return Value::array(std::move(out));
}

Value csVReadFn(Runtime&, Args& a) {
  Value* c = csSlot(a[0], textOf(a[1]));
  return c ? at(*c, 5) : Value();
}
Value csVWriteFn(Runtime&, Args& a) {
  Value* c = csSlot(a[0], textOf(a[1]));
  if (!c || c->arrayRef()->items.size() < 6) return Value::logical(false);
  c->arrayRef()->items[5] = a[2];
  return Value::logical(true);
}
Value csIndexFn(Runtime&, Args& a) {
  const auto& items = itemsOf(a[0]);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].isArray() && textOf(at(items[i], 0)) == textOf(a[1]))
      return Value::num(static_cast<double>(i + 1));
  return Value::num(0);
}

// H_CSGETA(nIndex, nRow, xStatus, aItems, aCs): the label array and the
// field, built through H_NEWGET and bound to slot 6 of the descriptor.
Value csGetAFn(Runtime& rt, Args& a) {
  int status = 0;
  std::optional<int> dictStatus;
  if (a[2].isNum()) {
    status = static_cast<int>(a[2].num());
  } else if (a[2].isArray() && at(a[2], 0).isNum() && at(a[2], 1).isNum()) {
    status = static_cast<int>(at(a[2], 0).num());
    dictStatus = static_cast<int>(at(a[2], 1).num());
  } else {
    endRun(rt, 1, "parametru stare in h_csGetA()");
  }
  int index = optInt(a[0]).value_or(0), row = optInt(a[1]).value_or(0);
  const auto& list = itemsOf(a[4]);
  if (!a[3].isArray() || index < 1 || index > static_cast<int>(list.size()) ||
      !list[static_cast<std::size_t>(index - 1)].isArray())
    return Value();
  ArrayRef desc = list[static_cast<std::size_t>(index - 1)].arrayRef();
  CsField c = csOf(list[static_cast<std::size_t>(index - 1)]);
  std::vector<CsField> all;
  for (const Value& v : list)
    if (v.isArray()) all.push_back(csOf(v));
  CsFormPlace place = csFormPlace(all, c);
  a[3].arrayRef()->items.push_back(
      Value::array({Value::num(row), Value::num(1), Value::chr(place.label), Value::chr("")}));

  Value var = nativeBlock(
      [desc](Runtime&, std::vector<Value>& args) {
        if (desc->items.size() < 6) desc->items.resize(6);
        if (!args.empty()) desc->items[5] = args[0];
        return desc->items[5];
      },
      "{|v| aCs[n][6]}");
  bool dictField = !trimBlanks(c.term).empty();
  Value valid, f1;
  if (dictField && (c.length != c.dictLength || c.upper)) {
    std::string rubric = c.term;
    valid = nativeBlock(
        [rubric, name = c.name](Runtime& r, std::vector<Value>& args) {
          // The field's own buffer while it is the one being left.
          Get* g = getActive();
          Value v = g && g->name() == name ? g->bufferValue() : argOf(args, 0);
          return Value::logical(hValid(dictionaryHas(r, rubric, v), text::kNotInDictionary));
        },
        "{|v| dictionar}");
  }
  if (dictField) {
    // The dictionary's pick list types the chosen term (over what the field
    // held) and Enter.
    std::string rubric = c.term;
    f1 = nativeBlock(
        [rubric](Runtime& r, std::vector<Value>&) {
          Toolkit* tk = uiOf(r);
          if (!r.registry().find("HELP_DICT")) {
            if (tk) tk->beepKey();
            return Value();
          }
          Value hand =
              nativeBlock([](Runtime&, std::vector<Value>& x) { return argOf(x, 0); }, "{|t| t}");
          std::vector<Value> pick{Value::array({Value(), Value(), Value(), hand, Value::chr(rubric),
                                                Value(), Value::logical(true)})};
          Value chosen = r.callFunction("HELP_DICT", pick);
          if (tk && chosen.isLogical() && chosen.logical()) tk->term().stuff(key::Enter);
          return chosen;
        },
        "{|v| lista dictionar}");
  } else if (c.type == 'D') {
    f1 = nativeBlock(
        [](Runtime& r, std::vector<Value>& args) {
          Toolkit* tk = uiOf(r);
          Value v = argOf(args, 0);
          if (!tk) return Value();
          auto d = calendar(
              *tk, std::nullopt, std::nullopt,
              v.isDate() && !v.date().empty() ? std::optional<Date>(v.date()) : std::nullopt);
          return d ? Value::date(*d) : Value();
        },
        "{|v| calendar}");
  }
  Value help = rt.getVar(f1.isBlock() ? "H_MESF1ESC" : "H_MESESC");
  int st = dictField && dictStatus ? *dictStatus : status;
  std::vector<Value> get{
      Value::num(row),
      Value::num(place.column),
      var,
      Value::chr(c.name),
      Value::chr(place.picture),
      valid,
      Value(),
      Value::array({help.isText() ? help : Value::chr(""), f1, Value(), Value::num(st), Value()})};
  Value g = rt.callFunction("H_NEWGET", get);
  a[3].arrayRef()->items.push_back(g);
  return g;
}

// H_CSSAYA(nHidden, nRow, aItems)
Value csSayAFn(Runtime&, Args& a) {
  if (!a[2].isArray()) return Value();
  char n[8];
  std::snprintf(n, sizeof n, "%2d", optInt(a[0]).value_or(0));
  a[2].arrayRef()->items.push_back(
      Value::array({Value::num(optInt(a[1]).value_or(0)), Value::num(1),
                    Value::chr(std::string(text::kHiddenFields) + n), Value::chr("")}));
  return Value();
}

// CS_COMPRESS(aItems, aPending): labels are arrays {row, ...}, fields are
// objects whose slot 2 is the row.
Value csCompressFn(Runtime&, Args& a) {
  if (!a[0].isArray() || !a[1].isArray() || a[1].arrayRef()->items.empty())
    return Value::logical(false);
  auto& pending = a[1].arrayRef()->items;
  int from = optInt(pending.front()).value_or(1);
  pending.erase(pending.begin());
  bool moved = false;
  auto& items = a[0].arrayRef()->items;
  for (std::size_t i = static_cast<std::size_t>(std::max(from - 1, 0)); i < items.size(); ++i) {
    Value& it = items[i];
    if (it.isArray() && !it.arrayRef()->items.empty() && it.arrayRef()->items[0].isNum()) {
      it.arrayRef()->items[0] = Value::num(it.arrayRef()->items[0].num() - 1);
      moved = true;
    } else if (it.isObject()) {
      Value row;
      if (it.objectRef()->getSlot(2, row) && row.isNum() &&
          it.objectRef()->setSlot(2, Value::num(row.num() - 1)))
        moved = true;
    }
  }
  return Value::logical(moved);
}

// ---- Browse columns -------------------------------------------------------------------

// F1 of a supplementary column: the dictionary's pick list or the helps of
// the browse filters, each when it is registered.
Value columnF1(const CsField& c) {
  std::string fn;
  std::vector<Value> args;
  if (c.type == 'C' && !trimBlanks(c.term).empty()) {
    fn = "HELP_DICT";
    Value hand =
        nativeBlock([](Runtime&, std::vector<Value>& x) { return argOf(x, 0); }, "{|t| t}");
    args = {Value::array({Value(), Value(), Value(), hand, Value::chr(c.term), Value(), Value()})};
  } else if (c.type == 'C') {
    fn = "H_HNAME";
  } else if (c.type == 'N') {
    fn = "H_HNUM";
  } else if (c.type == 'L') {
    fn = "H_HLOGIC";
    args = {Value::num(12), Value::num(50), Value::chr("Da/Nu ?")};
  } else {
    fn = "H_HCALENDAR";
    args = {Value(), Value(), c.value, Value::chr("aaaa.ll.zz")};
  }
  return nativeBlock(
      [fn, args](Runtime& r, std::vector<Value>&) {
        if (!r.registry().find(fn)) {
          if (Toolkit* tk = uiOf(r)) tk->beepKey();
          return Value();
        }
        std::vector<Value> call = args;
        return r.callFunction(fn, call);
      },
      "{|c| " + fn + "}");
}

// A column as H_NEWFCOLUMN gives it: its blocks read the table while it is
// still open in the area it was built on.
Value columnValue(Runtime& rt, FColumn col, const CsField& c) {
  CoreState& s = coreState(rt);
  int area = s.areas.current();
  const table::Table* t = s.areas.table();
  auto shared = std::make_shared<FColumn>(std::move(col));
  Value data = nativeBlock(
      [shared, area, t](Runtime& r, std::vector<Value>&) {
        if (coreState(r).areas.table(area) != t) return Value();
        return shared->data();
      },
      "{|| " + c.name + "}");
  Value match = nativeBlock(
      [shared](Runtime&, std::vector<Value>& x) {
        return Value::logical(shared->match && shared->match(argOf(x, 0), textOf(argOf(x, 1))));
      },
      "{|v, f| " + c.name + "}");
  return Value::array({Value::chr(shared->heading), data, Value::chr(shared->picture),
                       Value::chr(shared->flags), match, Value::chr(""), Value::num(shared->order),
                       columnF1(c), Value::num(0), Value()});
}

// Stand-ins of the caller's column arrays: their headings give the widths;
// `order` remembers where each stood.
std::vector<FColumn> headingsOf(const Value& cols) {
  std::vector<FColumn> out;
  int i = 0;
  for (const auto& c : itemsOf(cols)) {
    FColumn f;
    f.heading = textOf(at(c, 0));
    f.order = i++;
    out.push_back(std::move(f));
  }
  return out;
}

// H_CSFCOL(aCs, nStartOffset)
Value csFColFn(Runtime& rt, Args& a) {
  table::Table* t = coreState(rt).areas.table();
  if (!t) return Value::array(std::vector<Value>{});
  auto cs = csListOf(a[0]);
  auto cols = csFCol(*t, cs, screenMaxCol(rt), optInt(a[1]));
  std::vector<Value> out;
  for (std::size_t i = 0; i < cols.size(); ++i) out.push_back(columnValue(rt, cols[i], cs[i]));
  return Value::array(std::move(out));
}

// H_CSHCOL(aCs, aNames, aColumns)
Value csHColFn(Runtime& rt, Args& a) {
  table::Table* t = coreState(rt).areas.table();
  if (!t || itemsOf(a[0]).empty() || itemsOf(a[1]).empty() || !a[2].isArray()) return Value();
  auto cs = csListOf(a[0]);
  std::vector<std::string> names;
  for (const auto& n : itemsOf(a[1])) names.push_back(textOf(n));
  auto cols = headingsOf(a[2]);
  std::size_t had = cols.size();
  csHCol(*t, cs, names, cols, screenMaxCol(rt));
  // The columns added, back to their descriptors by heading.
  auto all = csFCol(*t, cs, screenMaxCol(rt));
  for (std::size_t i = had; i < cols.size(); ++i)
    for (std::size_t k = 0; k < all.size(); ++k)
      if (all[k].heading == cols[i].heading) {
        a[2].arrayRef()->items.push_back(columnValue(rt, all[k], cs[k]));
        break;
      }
  return Value();
}

// H_CSDCOL(aColumns, aPriority)
Value csDColFn(Runtime& rt, Args& a) {
  if (!a[0].isArray() || !a[1].isArray()) return Value();
  auto cols = headingsOf(a[0]);
  std::vector<int> priority;
  for (const auto& p : itemsOf(a[1])) priority.push_back(optInt(p).value_or(0));
  csDCol(cols, priority, screenMaxCol(rt));
  std::vector<Value> kept;
  for (const auto& c : cols)
    kept.push_back(a[0].arrayRef()->items[static_cast<std::size_t>(c.order)]);
  a[0].arrayRef()->items = std::move(kept);
  std::vector<Value> prio;
  for (int p : priority) prio.push_back(Value::num(p));
  a[1].arrayRef()->items = std::move(prio);
  return Value();
}

}  // namespace

void registerSuppTouchFunctions(Registry& reg) {
  reg.add("H_CSUPL", &csuplFn, 0, 1);
  reg.add("H_CSVREAD", &csVReadFn, 2, 2);
  reg.add("H_CSVWRITE", &csVWriteFn, 3, 3);
  reg.add("H_CSINDEX", &csIndexFn, 2, 2);
  reg.add("H_CSGETA", &csGetAFn, 5, 5);
  reg.add("H_CSSAYA", &csSayAFn, 3, 3);
  reg.add("CS_COMPRESS", &csCompressFn, 2, 2);
  reg.add("H_CSFCOL", &csFColFn, 1, 2);
  reg.add("H_CSHCOL", &csHColFn, 3, 3);
  reg.add("H_CSDCOL", &csDColFn, 2, 2);
  registerTouchWindowFunctions(reg);
}

}  // namespace qv::ui
