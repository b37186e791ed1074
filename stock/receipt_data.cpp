// The receipts' small helpers over the run. See receipt_data.h.
//
// Layer: stock.
#include "stock/receipt_data.h"

#include "core/core_state.h"
#include "core/interaction.h"
#include "core/submemo_port.h"
#include "core/tables.h"
#include "platform/value/text.h"

namespace qv::stock {

table::Table* area(Runtime& rt, std::string_view alias) {
  auto& areas = coreState(rt).areas;
  const int a = areas.areaOf(alias);
  return a ? areas.table(a) : nullptr;
}

bool catalogued(Runtime& rt, std::string_view alias) {
  for (const CatalogueEntry& e : coreState(rt).registry)
    if (!e.removed && e.alias == alias) return true;
  return false;
}

bool openTables(Runtime& rt, const std::vector<std::string>& aliases,
                std::vector<std::string>* opened) {
  auto& areas = coreState(rt).areas;
  const int caller = areas.current();
  bool ok = true;
  for (const std::string& a : aliases) {
    if (area(rt, a)) continue;
    if (!h_UseAlias(rt, {a})) {
      ok = false;
      break;
    }
    if (opened) opened->push_back(a);
  }
  areas.select(caller);
  return ok;
}

void closeTables(Runtime& rt, const std::vector<std::string>& aliases) {
  auto& areas = coreState(rt).areas;
  const int caller = areas.current();
  for (const std::string& a : aliases)
    if (int n = areas.areaOf(a)) (void)areas.close(n);
  areas.select(caller);
}

std::string text(table::Table& t, std::string_view field) {
  const int p = t.fieldPos(field);
  return p ? t.get(p).str() : std::string();
}

double num(table::Table& t, std::string_view field) {
  const int p = t.fieldPos(field);
  return p ? t.get(p).num() : 0;
}

Date date(table::Table& t, std::string_view field) {
  const int p = t.fieldPos(field);
  return p ? t.get(p).date() : Date{};
}

bool has(table::Table& t, std::string_view field) {
  return t.fieldPos(field) != 0;
}

bool put(table::Table& t, std::string_view field, const Value& v) {
  const int p = t.fieldPos(field);
  return !p || t.put(p, v).ok();
}

std::vector<std::uint32_t> receiptLots(table::Table& lots, const std::string& number) {
  std::vector<std::uint32_t> out;
  const int order = lots.order();
  (void)lots.setOrder(4);
  for ((void)lots.seek(Value::chr(number), table::SeekMode::Soft);
       !lots.eof() && text(lots, "NRTRAN") == number; (void)lots.skip(1))
    if (!lots.deleted()) out.push_back(lots.recNo());
  (void)lots.setOrder(order);
  return out;
}

std::string typeFlags(Runtime& rt, const std::string& journal, const std::string& type) {
  const std::string key = padRight(journal, 5) + padRight(type, 5) + "A";
  if (!openTables(rt, {"tdoc", "tjur"})) return "";
  if (!callNamed(rt, "SR_TDOC", {Value::chr(key)}).logical()) return "";
  table::Table* tdoc = area(rt, "tdoc");
  return tdoc ? subMemoGet(text(*tdoc, "DESCR"), "MACHETA").value_or("") : "";
}

std::string tranText(Runtime& rt, std::string_view field) {
  Value v = rt.getVar("TRAN_" + std::string(field));
  return v.isText() ? v.str() : std::string();
}
Date tranDate(Runtime& rt, std::string_view field) {
  Value v = rt.getVar("TRAN_" + std::string(field));
  return v.isDate() ? v.date() : Date{};
}

Value callNamed(Runtime& rt, std::string_view name, std::vector<Value> args) {
  const Registry::Entry* e = rt.registry().find(name);
  if (!e) return rt.eval(std::string(name) + "()");  // the registry's own error
  std::vector<Value*> refs(args.size(), nullptr);
  Args a(args.data(), refs.data(), static_cast<int>(args.size()));
  return e->call(rt, a);
}

std::optional<Value> callOptional(Runtime& rt, std::string_view name, std::vector<Value> args) {
  if (!rt.registry().find(name)) return std::nullopt;
  return callNamed(rt, name, std::move(args));
}

std::optional<Value> callWithRefs(Runtime& rt, std::string_view name, std::vector<Value>& args) {
  const Registry::Entry* e = rt.registry().find(name);
  if (!e) return std::nullopt;
  std::vector<Value*> refs;
  for (Value& v : args) refs.push_back(&v);
  Args a(args.data(), refs.data(), static_cast<int>(args.size()));
  return e->call(rt, a);
}

void sayError(Runtime& rt, const std::string& text, double seconds) {
  if (!callOptional(rt, "H_MESERR", {Value::chr(text), Value::num(seconds)}))
    showCoreMessage(rt, text);
}

void sayWarning(Runtime& rt, const std::string& text, double seconds) {
  if (!callOptional(rt, "H_MESWAR", {Value::chr(text), Value::num(seconds)}))
    showCoreMessage(rt, text);
}

}  // namespace qv::stock
