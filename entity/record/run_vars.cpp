// Memory variables as plain values. See run_vars.h.
//
// Layer: entity record.
#include "entity/record/run_vars.h"

#include "entity/record/run_tables.h"

namespace qv::rundata {

// Reads the run's variables by testing the kind of each value, so one of another kind gives an
// empty result instead of being converted, and writes them to records through putVar.
std::string varText(const Runtime& rt, std::string_view name) {
  const Value v = rt.getVar(name);
  return v.isText() ? v.str() : std::string();
}

double varNum(const Runtime& rt, std::string_view name) {
  const Value v = rt.getVar(name);
  return v.isNum() ? v.num() : 0;
}

Date varDate(const Runtime& rt, std::string_view name) {
  const Value v = rt.getVar(name);
  return v.isDate() ? v.date() : Date{};
}

std::string applicationIdentity(const Runtime& rt) {
  if (!rt.hasVar("H_APPLIDNT")) return "";
  const Value id = rt.getVar("H_APPLIDNT");
  if (!id.isArray() || id.arrayRef()->items.size() < 3) return "";
  const auto& s = id.arrayRef()->items;
  auto str = [](const Value& v) { return v.isText() ? v.str() : std::string(); };
  return str(s[0]) + " - " + str(s[1]) + " " + str(s[2]);
}

bool putVars(const Runtime& rt, table::Table& t, std::span<const FieldVar> pairs,
             std::string* bad) {
  // The first failure ends the loop; fields written before it keep their new values, as nothing
  // here puts them back. An empty list of pairs succeeds.
  for (const FieldVar& p : pairs)
    if (!putVar(t, p.field, rt.getVar(p.var), bad)) return false;
  return true;
}

}  // namespace qv::rundata
