// The package record (see package_record.h).
#include "scripts/packages/package_record.h"

#include <algorithm>

namespace qv::packages {

namespace {

// The pair of a field, or null.
Value* fieldSlot(Runtime& rt, std::string_view name) {
  // Searches the record's {name, value} pairs by exact, case-sensitive name. The pointer leads
  // into the array the record variable holds, which is how writeField changes the record in place;
  // don't keep it across a newRecord.
  if (!rt.hasVar(kRecordVar)) return nullptr;
  const Value record = rt.getVar(kRecordVar);
  const ArrayRef rec = record.arrayRef();
  if (!rec) return nullptr;
  for (Value& pair : rec->items) {
    const ArrayRef& p = pair.arrayRef();
    if (p && p->items.size() == 2 && p->items[0].isText() && p->items[0].str() == name)
      return &p->items[1];
  }
  return nullptr;
}

}  // namespace

const std::vector<std::string>& exportFields() {
  static const std::vector<std::string> f = {kPacObs, kPacSfr,    kPacStare,
                                             kDocSfr, kDocExport, kPacErrMsg};
  return f;
}

const std::vector<std::string>& importFields() {
  // One shared list, built at the first call; a caller that adds fields works on a copy, as
  // ImportRun::run does.
  static const std::vector<std::string> f = {kPacCod,         kPacObs,   kPacValidare,
                                             kPacJurnalizare, kPacStare, kPacErrMsg,
                                             kPacSfr,         kDocSfr,   kRezolvat};
  return f;
}

// Repeated names keep their first place, so A, B, A gives two pairs. An importer may thus list a
// standard field again without a second slot that lookups would miss.
void newRecord(Runtime& rt, const std::vector<std::string>& fields) {
  std::vector<Value> pairs;
  std::vector<std::string> seen;
  for (const std::string& f : fields) {
    if (std::find(seen.begin(), seen.end(), f) != seen.end()) continue;
    seen.push_back(f);
    pairs.push_back(Value::array({Value::chr(f), Value::nil()}));
  }
  rt.declarePrivate(kRecordVar, Value::array(std::move(pairs)));
}

// A name the record was not created with is not added: the value is dropped and false returned.
bool writeField(Runtime& rt, std::string_view name, const Value& v) {
  Value* slot = fieldSlot(rt, name);
  if (!slot) return false;
  *slot = v;
  return true;
}

// Nil stands for no record, an unknown field and a field not yet written alike.
Value readField(Runtime& rt, std::string_view name) {
  Value* slot = fieldSlot(rt, name);
  return slot ? *slot : Value::nil();
}

std::string fieldText(Runtime& rt, std::string_view name) {
  return readField(rt, name).str();
}

bool fieldTrue(Runtime& rt, std::string_view name) {
  return readField(rt, name).logical();
}

bool hasRecord(Runtime& rt) {
  return rt.hasVar(kRecordVar) && rt.getVar(kRecordVar).isArray();
}

}  // namespace qv::packages
