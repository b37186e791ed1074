// The unpaid lists' steps as formula functions. See sales_lists_unpaid_steps.h.
//
// Layer: invoicing.
#include "invoicing/sales_lists_unpaid_steps.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "core/columns/columns.h"
#include "entity/record/run_tables.h"
#include "entity/record/run_vars.h"
#include "invoicing/sales_lists_unpaid.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

using rundata::area;
using rundata::num;
using rundata::text;

constexpr char kBands[] = "INT-NEINC";

Date cutOffOf(Runtime& rt) {
  const Value v = rt.getVar("X_DATASF");
  return v.isDate() ? v.date() : Date{};
}

// Settlements split at an empty cut-off all count before it.
Date splitDay(Date cutOff) {
  return cutOff.empty() ? Date::fromYmd(9999, 12, 31) : cutOff;
}

Value amount(double v) {
  return Value::num(v, 15, 2);
}

void toVars(Runtime& rt, table::Table& fac, const UnpaidInvoice& r) {
  const InvoiceDue& d = r.doc;
  rt.setVar("X_NRFAC", Value::chr(d.number));
  rt.setVar("X_DATAFAC", Value::date(d.date));
  rt.setVar("X_DSCAD", Value::date(d.due));
  rt.setVar("X_PART", Value::chr(text(fac, col::TIPBENEF) + text(fac, col::CODBENEF)));
  rt.setVar("X_MONEDA", Value::chr(text(fac, col::MONEDA)));
  rt.setVar("X_TVA", amount(num(fac, col::VALICM)));
  rt.setVar("X_TOTVAL", amount(r.currencyTotal));
  rt.setVar("X_TOT", amount(r.total));
  rt.setVar("X_NEINCVAL", amount(r.unpaidCurrency));
  rt.setVar("X_NEINC", amount(r.unpaid));
  rt.setVar("X_INCD", amount(r.collectedAfter));
  rt.setVar("X_NEINCD", amount(r.unpaidToday));
  rt.setVar("X_ST", Value::chr(r.mark));
  rt.setVar("X_EOF", Value::logical(false));
}

using rundata::varNum;

// The working values of the current invoice, or its start at the cut-off
// when they belong to another one.
UnpaidInvoice fromVars(Runtime& rt, table::Table& fac) {
  const InvoiceDue d = dueOf(fac);
  const Value nr = rt.getVar("X_NRFAC");
  if (!nr.isText() || nr.str() != d.number) return unpaidStart(d);
  UnpaidInvoice r;
  r.doc = d;
  r.currencyTotal = varNum(rt, "X_TOTVAL");
  r.total = varNum(rt, "X_TOT");
  r.unpaidCurrency = varNum(rt, "X_NEINCVAL");
  r.unpaid = varNum(rt, "X_NEINC");
  r.collectedAfter = varNum(rt, "X_INCD");
  return r;
}

// The collections of invoice `number`, inc opened for the while.
std::vector<Settlement> collections(Runtime& rt, const std::string& number) {
  std::vector<std::string> opened;
  std::vector<Settlement> out;
  if (rundata::openTables(rt, {"inc"}, &opened))
    if (table::Table* inc = area(rt, "inc")) out = collectionsOf(*inc, number);
  rundata::closeTables(rt, opened);
  return out;
}

// Bracket mode: the row's unpaid amounts into the band of its days late;
// false when the row is not taken.
bool intoBand(Runtime& rt, UnpaidInvoice& r, const Value& bands, bool lei, Date cutOff) {
  r.unpaid = std::max(r.unpaid, 0.0);
  r.unpaidCurrency = std::max(r.unpaidCurrency, 0.0);
  const Date due = r.doc.due;
  if (due.empty() || cutOff.empty() || due.day >= cutOff.day ||
      (lei ? r.unpaid : r.unpaidCurrency) == 0)
    return false;
  if (rt.registry().find("PUT_X_INT")) {
    std::vector<Value> args{Value::chr(kBands), bands,
                            Value::num(static_cast<double>(cutOff.day - due.day), 10, 0),
                            amount(r.unpaid), amount(r.unpaidCurrency)};
    (void)rt.callFunction("PUT_X_INT", args);
  }
  return true;
}

// The row a skip makes of the current invoice, or nothing when the list
// leaves it out.
using Fill = std::function<std::optional<UnpaidInvoice>(Runtime&, table::Table&)>;

Value skipTo(Runtime& rt, Args& a, Date cutOff, const Fill& fill) {
  table::Table* fac = area(rt, "fac");
  if (!fac) return Value::logical(false);
  const bool lei = !a[0].isLogical() || a[0].logical();
  const double step = a[1].isNum() ? a[1].num() : 1;
  if (step != 0 && !fac->eof()) (void)fac->skip(static_cast<int>(step));
  // The bands hold the sums of the invoice found, none at the end.
  if (a.count() > 2 && a[2].isArray())
    for (const Value& band : a[2].arrayRef()->items)
      if (band.isArray() && band.arrayRef()->items.size() >= 5)
        band.arrayRef()->items[3] = band.arrayRef()->items[4] = amount(0);
  for (; !fac->eof(); (void)fac->skip(1)) {
    if (!listedInvoice(*fac, lei, cutOff)) continue;
    std::optional<UnpaidInvoice> r = fill(rt, *fac);
    if (!r) continue;
    if (a.count() > 2 && a[2].isArray()) {
      if (!intoBand(rt, *r, a[2], lei, cutOff)) continue;
    } else if ((lei ? r->unpaid : r->unpaidCurrency) == 0) {
      continue;
    }
    toVars(rt, *fac, *r);
    return Value::logical(true);
  }
  rt.setVar("X_EOF", Value::logical(true));
  return Value::logical(false);
}

// FAC_INC1NP and its kin over the current invoice.
Value settleCurrent(Runtime& rt, bool returns, bool after) {
  table::Table* fac = area(rt, "fac");
  if (!fac || fac->eof()) return Value::logical(false);
  UnpaidInvoice r = fromVars(rt, *fac);
  const std::vector<Settlement> s =
      returns ? returnsOf(*fac, r.doc.number) : collections(rt, r.doc.number);
  const Date day = splitDay(cutOffOf(rt));
  for (const Settlement& x : s) settleInto(r, x, day, after);
  unpaidFinish(r);
  toVars(rt, *fac, r);
  return Value::logical(true);
}

// The row at the cut-off from every settlement of the current invoice.
std::optional<UnpaidInvoice> atCutOff(Runtime& rt, table::Table& fac, Date cutOff, bool after) {
  UnpaidInvoice r = unpaidStart(dueOf(fac));
  std::vector<Settlement> s = returnsOf(fac, r.doc.number);
  const std::vector<Settlement> more = collections(rt, r.doc.number);
  s.insert(s.end(), more.begin(), more.end());
  for (const Settlement& x : s) settleInto(r, x, splitDay(cutOff), after);
  unpaidFinish(r);
  return r;
}

}  // namespace

void registerUnpaidSteps(Registry& reg) {
  reg.addCallable("FAC_1NEPSKP", [](Runtime& rt, Args& a) {
    // In bracket mode the stored amounts are judged at the cut-off; the
    // list of the current state takes every date.
    const bool bands = a.count() > 2 && a[2].isArray();
    return skipTo(rt, a, bands ? cutOffOf(rt) : Date{}, [](Runtime&, table::Table& fac) {
      return std::optional<UnpaidInvoice>(unpaidStored(dueOf(fac)));
    });
  });
  reg.addCallable("FAC_2NEPSKP", [](Runtime& rt, Args& a) {
    const Date cutOff = cutOffOf(rt);
    return skipTo(rt, a, cutOff, [cutOff](Runtime& r, table::Table& fac) {
      return atCutOff(r, fac, cutOff, true);
    });
  });
  reg.addCallable("FAC_2SCADSKP", [](Runtime& rt, Args& a) {
    const Date cutOff = cutOffOf(rt);
    return skipTo(rt, a, cutOff, [cutOff](Runtime& r, table::Table& fac) {
      std::optional<UnpaidInvoice> row = atCutOff(r, fac, cutOff, false);
      if (row) row->mark.clear();
      return row;
    });
  });
  reg.addCallable("FAC_INC1NP", [](Runtime& rt, Args&) { return settleCurrent(rt, true, true); });
  reg.addCallable("FAC_INC2NP", [](Runtime& rt, Args&) { return settleCurrent(rt, false, true); });
  reg.addCallable("FAC_INC1", [](Runtime& rt, Args&) { return settleCurrent(rt, true, false); });
  reg.addCallable("FAC_INC2", [](Runtime& rt, Args&) { return settleCurrent(rt, false, false); });
}

}  // namespace qv::invoicing
