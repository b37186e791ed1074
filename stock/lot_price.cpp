// LOTM_PRET (see lot_price.h).
#include "stock/lot_price.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/exit_hook.h"
#include "entity/record/run_tables.h"
#include "platform/value/text.h"

namespace qv::stock {

namespace {

// Text that is missing, blank or not text is replaced by the fallback, so an empty filter counts
// as ".T.". Callers can run the result unchecked, because a failed compile ends the program here.
FormulaRef compiled(Runtime& rt, const Value& text, const char* fallback) {
  std::string t = text.isText() && !isBlank(text.str()) ? text.str() : std::string(fallback);
  FormulaRef f = rt.compile(t, Reach::Formula);
  if (!f) fatalExit(1, kLotPriceSyntax);
  return f;
}

}  // namespace

Value lotPrice(Runtime& rt, const Value& key, const Value& filter, const std::string& flags,
               const Value& value) {
  if (!key.isText()) fatalExit(1, kLotPriceKey);
  FormulaRef keep = compiled(rt, filter, ".T.");
  FormulaRef expr = compiled(rt, value, col::PVIN);
  std::vector<std::string> opened;
  // Tables that cannot be opened give the same 0 as a run with no counted lot.
  if (!rundata::openTables(rt, {"lotm", "tran"}, &opened)) return Value::num(0);
  auto& areas = coreState(rt).areas;
  const int area = areas.current();
  table::Table* lots = rundata::area(rt, "lotm");
  const int order = lots->order();
  // Zero marks a start at end of file, where there is no record to go back to.
  const std::uint32_t rec = lots->eof() ? 0 : lots->recNo();
  const char flag = flags.empty() ? ' ' : flags[0];
  Value result = Value::num(0);
  bool any = false;
  areas.select(areas.areaOf("lotm"));
  (void)lots->setOrder(2);  // GEST+CODMAT
  (void)lots->seek(Value::chr(key.str()), table::SeekMode::Soft);
  // The soft seek can land past the key, so the prefix test below ends the walk, at once when no
  // lot matches. A key of "09  " alone would take in each item of that warehouse.
  for (; !lots->eof(); (void)lots->skip(1)) {
    std::string lotKey = rundata::text(*lots, col::GEST) + rundata::text(*lots, col::CODMAT);
    if (lotKey.compare(0, key.str().size(), key.str()) != 0) break;
    if (lots->deleted()) continue;
    bool validated = false;
    rundata::lookUp(rt, "tran", rundata::text(*lots, col::NRTRAN), [&](table::Table& t) {
      validated = rundata::text(t, col::STARE).find('V') != std::string::npos;
    });
    if (!validated || !keep->run(rt).logical()) continue;
    Value v = expr->run(rt);
    // The first counted lot seeds the result, so "m" over 5, 3, 9 goes 5, 3, 3; compared with the
    // initial 0 it would stay 0.
    if (!any) {
      result = v;
      any = true;
      if (flag == 't') break;
      continue;
    }
    switch (flag) {
      case 'M':
        if (v.num() > result.num()) result = v;
        break;
      case 'm':
        if (v.num() < result.num()) result = v;
        break;
      case 'S':
        result = Value::num(result.num() + v.num());
        break;
      default:
        result = v;
    }
  }
  (void)lots->setOrder(order);
  // The order is set back first, then the record, both before closeTables while lots is still
  // open.
  if (rec) (void)lots->goTo(rec);
  rundata::closeTables(rt, opened);
  areas.select(area);
  return result;
}

}  // namespace qv::stock
