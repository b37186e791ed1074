// The field descriptors of a definable file (see descriptors.h).
#include "definable/descriptors.h"

#include <optional>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "definable/field_codes.h"
#include "definable/layout.h"
#include "definable/registry.h"
#include "definable/user_groups.h"
#include "entity/record/lookup.h"
#include "entity/record/table_scope.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// Turns the cmps rows whose field code begins with a file's code into 43-slot arrays, adds the
// calculation formulas from cmpf, and answers questions from the result. Callers go through
// descriptors(), which lets cmps_BldCmpList run load() when the registry slot is nil and then
// reads the stored array back. load() starts its walk from the record position that vf_Cmps leaves
// in cmps, so that look-up must come first. Nil from load() means failure and is not stored, so a
// later call tries again; an empty array counts as loaded.
const char* const kExportIds = "123456789ABCDEFGHIJ";

// Position 0 means the table has no such column; it then reads as empty text instead of being
// fetched.
std::string field(table::Table& t, int pos) {
  return pos ? t.get(pos).str() : "";
}

// The {condition value, block} pairs of the field's calculation formulas.
Value formulasOf(Runtime& rt, table::Table& cmpf, const std::string& comp) {
  std::vector<Value> pairs;
  const int pComp = cmpf.fieldPos(col::COMP), pExp = cmpf.fieldPos(col::FEXP),
            pTipf = cmpf.fieldPos(col::TIPF), pCalc = cmpf.fieldPos(col::FCALC);
  if (!pComp || !pExp || !pTipf || !pCalc) return Value::array();
  (void)cmpf.seek(Value::chr(comp + "  "), table::SeekMode::Soft);
  // After a soft seek that finds no match the first row already fails the test below, so a field
  // without formulas gives an empty array.
  for (; !cmpf.eof(); (void)cmpf.skip(1)) {
    // Formulas with a filled FEXP belong to exports. The walk relies on order 1 keeping a field's
    // blank-FEXP rows together, and stops at the first row that differs.
    if (cmpf.get(pComp).str() != comp || cmpf.get(pExp).str() != "  ") break;
    if (cmpf.deleted()) continue;
    std::string text =
        cmps_Expr(rt, cmpf.get(pCalc).str(), [&](const std::string& c) { return cvImpI(rt, c); });
    // A blank formula still yields a pair, with nil where the block would be, so its condition
    // value is not lost.
    pairs.push_back(Value::array({cmpf.get(pTipf), bldCb(rt, text)}));
  }
  return Value::array(std::move(pairs));
}

Value load(Runtime& rt, const std::string& code) {
  entity::TableScope cmps(rt, "cmps", 1);
  entity::TableScope cmpf(rt, "cmpf", 1);
  if (!cmps.table() || !cmpf.table()) return Value();
  table::Table& c = *cmps.table();
  table::Table& f = *cmpf.table();
  // The edition with user groups reads the descriptions under the file lock
  // of cmps; refused, nothing is loaded (and nothing cached).
  const bool lockHere = userGroupsOn(rt) && !c.exclusive() && !c.fileLocked();
  if (lockHere && !c.lockFile().ok()) return Value();
  // Declared after the table scopes, so it is destroyed before them and unlocks while cmps is
  // still open. A lock that was already held leaves `on` false and stays in place.
  struct Unlock {
    table::Table& t;
    bool on;
    ~Unlock() {
      if (on) (void)t.unlockAll();
    }
  } unlock{c, lockHere};
  const bool catalogued = slotOf(rt, lowerAscii(code)) > 0;
  // Must run before the scope below, which needs the data file to exist when it opens it.
  if (catalogued) (void)ensureDataFile(rt, code);
  std::optional<entity::TableScope> data;
  if (catalogued) data.emplace(rt, lowerAscii(code));
  table::Table* dt = data ? data->table() : nullptr;
  std::vector<std::string> keys(8);
  if (dt)
    for (int n = 1; n <= 8; ++n) keys[static_cast<std::size_t>(n - 1)] = dt->indexKey(n);
  // One field code per index order; the loop that fills dOrder reads eight entries, so the list
  // may not be shorter.
  const std::vector<std::string> orders = bldIndOrd(rt, code, keys);
  auto pos = [&](const char* name) { return c.fieldPos(name); };
  const int pComp = pos(col::COMP);
  if (!pComp) return Value();
  std::vector<Value> out;
  (void)vf_Cmps(rt, code);  // positions cmps on the file's first field
  if (c.eof() || c.get(pComp).str().compare(0, code.size(), code) != 0)
    return Value::array(std::move(out));
  // Prefix match: for "C3" both "C3    " and "C301  " belong to the file, and "X301  " ends the
  // walk.
  for (; !c.eof() && c.get(pComp).str().compare(0, code.size(), code) == 0; (void)c.skip(1)) {
    if (c.deleted()) continue;
    // Slots start as nil, and slot n sits at index n - 1. A slot that is not assigned below stays
    // nil.
    std::vector<Value> d(kDescriptorSlots);
    const std::string comp = c.get(pComp).str();
    const std::string rubr = rtrimBlanks(field(c, pos(col::RUBR)));
    const std::string fisn = rtrimBlanks(field(c, pos(col::FISN)));
    auto cvimpi = [&](const std::string& id) { return cvImpI(rt, id); };
    d[dCode - 1] = Value::chr(comp);
    d[dType - 1] = Value::chr(field(c, pos(col::TIP)));
    d[dWidth - 1] = Value::num(pos(col::LGE) ? c.get(pos(col::LGE)).num() : 0);
    d[dDec - 1] = Value::num(pos(col::LGZ) ? c.get(pos(col::LGZ)).num() : 0);
    d[dCond - 1] = Value::chr(field(c, pos(col::COND)));
    // A filled rubric wins over a nomenclature alias when a row has both.
    d[dRefKind - 1] = Value::chr(!rubr.empty() ? "D" : !fisn.empty() ? "N" : " ");
    d[dRef - 1] = Value::chr(!rubr.empty() ? rubr : fisn);
    JoinedFormula v = bldFVal(field(c, pos(col::FVAL)));
    // Without a join marker there is no validation at all, so the slot stays nil and no block is
    // built.
    d[dValid - 1] = v.marker.empty() ? Value() : bldCb(rt, cmps_Expr(rt, v.formula, cvimpi));
    d[dJoin - 1] = Value::chr(v.marker);
    d[dInit - 1] = bldCb(rt, cmps_Expr(rt, field(c, pos(col::FINI)), cvimpi));
    d[dFileMarks - 1] = Value::chr(field(c, pos(col::FF)));
    d[dFileTitle - 1] = Value::chr(rtrimBlanks(field(c, pos(col::TF))));
    d[dFormMarks - 1] = Value::chr(field(c, pos(col::FG)));
    d[dFormLabel - 1] = Value::chr(rtrimBlanks(field(c, pos(col::TG))));
    d[dListMarks - 1] = Value::chr(field(c, pos(col::LL)));
    for (int i = 0; i < 4; ++i)
      d[static_cast<std::size_t>(dListTitle1 - 1 + i)] =
          Value::chr(rtrimBlanks(field(c, pos(("TL" + std::to_string(i + 1)).c_str()))));
    d[dFormulas - 1] = formulasOf(rt, f, comp);
    // 0 when there is no data table or the table lacks the field's column.
    d[dColumn - 1] = Value::num(dt ? dt->fieldPos(cmps_Fld(comp)) : 0);
    // The lowest matching order wins. A field that starts no key leaves the slot nil, which dnum
    // reads as 0.
    for (int n = 0; n < 8; ++n)
      if (orders[static_cast<std::size_t>(n)] == comp) {
        d[dOrder - 1] = Value::num(n + 1);
        break;
      }
    d[dOpen - 1] = Value::logical(pos(col::DESCH) && c.get(pos(col::DESCH)).logical());
    d[dName - 1] = Value::chr(field(c, pos(col::DENUM)));
    // The character gives the column name and the index gives the slot: i = 9 is 'A', so EACOND
    // goes to index 33, which is slot 34.
    for (int i = 0; i < 19; ++i) {
      const int p = pos((std::string("E") + kExportIds[i] + "COND").c_str());
      if (p) d[static_cast<std::size_t>(dExport1 - 1 + i)] = c.get(p);
    }
    out.push_back(Value::array(std::move(d)));
  }
  return Value::array(std::move(out));
}

}  // namespace

// Returns a reference into the descriptor's array, or to a shared nil, so the result must not
// outlive the descriptor.
const Value& dslot(const Value& descriptor, int slot) {
  static const Value none;
  if (!descriptor.isArray() || slot < 1) return none;
  const auto& items = descriptor.arrayRef()->items;
  return slot <= static_cast<int>(items.size()) ? items[static_cast<std::size_t>(slot - 1)] : none;
}

std::string dtext(const Value& descriptor, int slot) {
  const Value& v = dslot(descriptor, slot);
  return v.isText() ? v.str() : "";
}

// Drops any fraction; nil and other non-numeric values give 0.
int dnum(const Value& descriptor, int slot) {
  const Value& v = dslot(descriptor, slot);
  return v.isNum() ? static_cast<int>(v.num()) : 0;
}

bool cmps_BldCmpList(Runtime& rt) {
  const int n = currentIndex(rt);
  const std::string code = entryCode(rt, n);
  if (code.empty()) return false;
  if (!entrySlot(rt, n, kDescriptors).isNil()) return true;
  Value list = h_WaitBlock(rt, Value::chr(" Incarcare descrieri "), [&] { return load(rt, code); });
  if (list.isNil()) return false;
  setEntrySlot(rt, n, kDescriptors, std::move(list));
  return true;
}

const std::vector<Value>* descriptors(Runtime& rt) {
  if (!cmps_BldCmpList(rt)) return nullptr;
  Value v = entrySlot(rt, currentIndex(rt), kDescriptors);
  // The local v ends here, so the pointer depends on the registry entry keeping the array; do not
  // hold it across resetDescriptors.
  return v.isArray() ? &v.arrayRef()->items : nullptr;
}

bool h_ModCimp(Runtime& rt, const std::string& code) {
  const std::vector<Value>* all = descriptors(rt);
  if (!all) return false;
  // Stored codes are upper case and six wide, so "c301" has to become "C301  " to match.
  const std::string key = padRight(upperAscii(code), 6);
  for (const Value& d : *all)
    if (dtext(d, dCode) == key)
      return dslot(d, dOpen).logical() && dtext(d, dFormMarks).find('M') != std::string::npos;
  return false;
}

CmpsFound vf_Cmps(Runtime& rt, const std::string& code) {
  entity::Found f = entity::lookupAlias(rt, "cmps", col::COMP, 1, col::DENUM, code);
  return {f.found, f.name.isText() ? f.name.str() : "", static_cast<int>(f.counter)};
}

}  // namespace qv::definable
