// The record buffer of a stock lot. See lot_buffer.h.
//
// Layer: stock.
#include "stock/lot_buffer.h"

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/rounding.h"
#include "entity/record/run_vars.h"
#include "platform/table/field.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/receipt_data.h"
#include "stock/receipt_vars.h"

namespace qv::stock {
namespace {

// The form's own values.
const char* const kFormVars[] = {
    "LOTM_DATAINT", "LOTM_FCVLEI", "LOTM_UM",   "LOTM_ACC",  "LOTM_TVA",  "LOTM_PNOM",
    "LOTM_PNOMA",   "LOTM_INVAMA", "LOTM_VAMA", "LOTM_ACCR", "LOTM_TAXE", "LOTM_ADCACH",
    "LOTM_ADCVIN",  "LOTM_PADVIN", "LOTM_VTVA", "LOTM_PACC", "LOTM_VACH", "LOTM_VCHELT",
    "LOTM_STOCF",   "LOTM_VERR",   "LOTM_CS"};

using rundata::varNum;
using rundata::varText;

// Rounds before it stores, so the variable holds the two-decimal amount itself; percent below
// hands its value over unrounded.
Value money(double v) {
  return Value::num(roundDecimal(v, 2), 14, 2);
}
Value percent(double v) {
  return Value::num(v, 7, 2);
}

}  // namespace

// A receipt that was not found has an empty state and so counts as open too: test found as well
// before acting on this.
bool LotReceipt::open() const {
  return trimBlanks(state).empty();
}

// Copies the receipt into a plain struct, so later steps of the form need not keep reading tran.
// The area ends on the record it started on.
LotReceipt lotReceipt(Runtime& rt) {
  LotReceipt r;
  table::Table* t = area(rt, "tran");
  // A receipt form holding another receipt (a new one not saved yet): its
  // number, and no record to add lots to.
  const Value form = rt.getVar("TRAN_NRTRAN");
  // Both numbers are padded to 6 before comparing, so "123" in the form and "123   " in the field
  // are the same receipt. With no form open TRAN_NRTRAN is not text and the tran record alone
  // decides.
  if (!t || t->eof() || t->deleted() ||
      (form.isText() && padRight(form.str(), 6) != padRight(text(*t, col::NRTRAN), 6))) {
    // Only the number is filled here; found stays false and record stays 0.
    if (form.isText()) r.number = padRight(form.str(), 6);
    return r;
  }
  r.found = true;
  r.record = t->recNo();
  r.number = text(*t, col::NRTRAN);
  r.journal = text(*t, col::NRJUR);
  r.type = text(*t, col::TIPDCM);
  r.warehouse = text(*t, col::GEST);
  r.state = text(*t, col::STARE);
  r.currency = text(*t, col::MONEDA);
  r.centre = text(*t, col::CENTDOC);
  r.date = date(*t, col::DATAINT);
  r.val = num(*t, col::VAL);
  r.valdol = num(*t, col::VALDOL);
  r.counter = num(*t, col::NB_UPD);
  const Value fl = rt.getVar("TRAN_FL");
  if (fl.isText()) {
    r.flags = fl.str();
  } else {
    // The record number is kept around typeFlags and tran is put back on it, so the receipt stays
    // current whatever the lookup does to the area.
    const std::uint32_t rec = t->recNo();
    r.flags = typeFlags(rt, r.journal, r.type);
    (void)t->goTo(rec);
  }
  return r;
}

std::string lotVar(const std::string& field) {
  return field == col::MONEDA ? "LOTM_MONACH" : "LOTM_" + field;
}

// The field variables follow the structure of lotm, so a new field gets its variable without a
// change here; a new value of the form itself has to be added to kFormVars.
void declareLotBuffer(Runtime& rt) {
  if (table::Table* lots = area(rt, "lotm"))
    for (const table::FieldDesc& f : lots->fields()) rt.declarePrivate(lotVar(f.name));
  for (const char* n : kFormVars) rt.declarePrivate(n);
}

bool lotItem(Runtime& rt, const LotReceipt& r, bool proposeRates, std::string* name) {
  table::Table* items = area(rt, "nomm");
  const std::string code = varText(rt, "LOTM_CODMAT");
  bool found = false;
  std::uint32_t rec = 0;
  int order = 0;
  if (items) {
    // The seek below needs order 1 and moves nomm, so record and order are kept here and both put
    // back before returning, found or not.
    rec = items->recNo();
    order = items->order();
    (void)items->setOrder(1);
    // A blank code counts as no item without a seek, and so does a record marked deleted.
    found = !trimBlanks(code).empty() &&
            items->seek(Value::chr(code), table::SeekMode::Exact).ok() && items->found() &&
            !items->deleted();
  }
  if (found) {
    rt.setVar("LOTM_UM", Value::chr(text(*items, col::UM)));
    rt.setVar("LOTM_TVA",
              percent(itemVatRate(rt, *items, trimBlanks(varText(rt, "LOTM_TIPGEST")), r.date)));
    rt.setVar("LOTM_ACC", percent(num(*items, col::ACZ)));
    rt.setVar("LOTM_PNOM", money(num(*items, col::PVIN)));
    rt.setVar("LOTM_PNOMA", money(num(*items, col::PVINA)));
    // Duty and import excise are overwritten only on request. lotInit and lotRead pass false: the
    // first wants them at 0, the second works from the prices stored in the lot.
    if (proposeRates) {
      rt.setVar("LOTM_VAMA", percent(num(*items, col::VAMA)));
      rt.setVar("LOTM_ACCR", percent(num(*items, col::ACZ)));
    }
    if (name) *name = text(*items, col::DENUM);
  } else {
    // Clears what an earlier item left in the buffer. LOTM_VAMA and LOTM_ACCR are not touched on
    // this path.
    rt.setVar("LOTM_UM", Value::chr("   "));
    for (const char* n : {"LOTM_TVA", "LOTM_ACC"}) rt.setVar(n, percent(0));
    for (const char* n : {"LOTM_PNOM", "LOTM_PNOMA"}) rt.setVar(n, money(0));
    if (name) *name = "";
  }
  if (items) {
    (void)items->setOrder(order);
    (void)items->goTo(rec);
  }
  return found;
}

// Every field is blanked first and the receipt's values are laid over that, so the order matters.
// LOTM_CODMAT is blank by the time lotItem runs, which therefore finds nothing and sets the item's
// values to blank and 0.
void lotInit(Runtime& rt, const LotReceipt& r) {
  if (table::Table* lots = area(rt, "lotm"))
    for (const table::FieldDesc& f : lots->fields())
      rt.setVar(lotVar(f.name), table::blankValue(f));
  rt.setVar("LOTM_NRTRAN", Value::chr(padRight(r.number, 6)));
  rt.setVar("LOTM_GEST", Value::chr(padRight(r.warehouse, 4)));
  rt.setVar("LOTM_TIP", Value::chr(r.flags.empty() ? " " : r.flags.substr(0, 1)));
  rt.setVar("LOTM_MONACH", Value::chr(padRight(r.currency, 3)));
  rt.setVar("LOTM_OBS", Value::chr(std::string(20, ' ')));
  // The document's centre, when documents and lots take their centres from
  // the same rubric.
  std::string centre(11, ' ');
  // Both letters must be among the flags, and both calls must answer with the same text; a missing
  // or non-text answer leaves the centre at 11 blanks.
  if (r.flags.find('1') != std::string::npos && r.flags.find('2') != std::string::npos) {
    std::optional<Value> doc = callByName(rt, "GET_CENTRU", {Value::chr("R")});
    std::optional<Value> lot = callByName(rt, "GET_CENTRU", {Value::chr("LR")});
    if (doc && lot && doc->isText() && lot->isText() && doc->str() == lot->str())
      centre = padRight(r.centre, 11);
  }
  rt.setVar("LOTM_CENTLOT", Value::chr(centre));
  rt.setVar("LOTM_DATAINT", Value::date(r.date));
  rt.setVar("LOTM_FCVLEI", Value::num(impliedRate(r.val, r.valdol), 16, 6));
  for (const char* n :
       {"LOTM_INVAMA", "LOTM_VAMA", "LOTM_ACCR", "LOTM_TAXE", "LOTM_ADCACH", "LOTM_ADCVIN"})
    rt.setVar(n, percent(0));
  for (const char* n : {"LOTM_PADVIN", "LOTM_VTVA", "LOTM_PACC", "LOTM_VACH", "LOTM_VCHELT"})
    rt.setVar(n, money(0));
  rt.setVar("LOTM_STOCF", Value::num(0, 14, 3));
  rt.setVar("LOTM_VERR", Value::chr(" "));
  (void)lotItem(rt, r, false);
}

// Each step reads variables set by the one before: the fields, then the rate, then the item's VAT
// rate and excise, and only then the price chain built from them. Without an open lotm the buffer
// stays as it was.
void lotRead(Runtime& rt, const LotReceipt& r) {
  table::Table* lots = area(rt, "lotm");
  if (!lots) return;
  for (const table::FieldDesc& f : lots->fields()) {
    Value v = lots->get(lots->fieldPos(f.name));
    rt.setVar(lotVar(f.name), v);
  }
  rt.setVar("LOTM_DATAINT", Value::date(r.date));
  // The rate of the receipt; in lei the lot's own purchase prices give it.
  const double rate = r.valdol != 0
                          ? impliedRate(r.val, r.valdol)
                          : roundDecimal(h_Div(num(*lots, col::PACH), num(*lots, col::PACHDOL)), 6);
  // For a receipt with VALDOL 0, a lot with PACH 497.50 and PACHDOL 100 gets the rate 4.975000.
  rt.setVar("LOTM_FCVLEI", Value::num(rate, 16, 6));
  (void)lotItem(rt, r, false);
  // The chain is loaded from the buffer, completed by deriveOnRead and written back, so the form
  // shows percentages that belong to the stored prices.
  LotPrices p = lotPrices(rt, r.flags);
  deriveOnRead(p);
  putLotPrices(rt, p);
}

// Walks the fields of lotm and not the variables, so the form's own values, such as LOTM_UM, never
// reach the record. The list is empty when lotm is not open.
std::vector<std::pair<std::string, Value>> lotFields(Runtime& rt) {
  std::vector<std::pair<std::string, Value>> out;
  table::Table* lots = area(rt, "lotm");
  if (!lots) return out;
  for (const table::FieldDesc& f : lots->fields()) {
    Value v = rt.getVar(lotVar(f.name));
    // A value of another kind is the field's empty value.
    const Value empty = table::blankValue(f);
    // Text left in the variable of a numeric field, for instance, goes out as that field's blank
    // value.
    if (v.isNum() != empty.isNum() || v.isDate() != empty.isDate() ||
        v.isLogical() != empty.isLogical())
      v = empty;
    out.emplace_back(f.name, v);
  }
  return out;
}

namespace {

// The buffer's amounts and percentages and the chain's values they hold.
struct PriceVar {
  const char* var;
  // A pointer to member lets one table serve both directions, lotPrices reading through it and
  // putLotPrices writing.
  double LotPrices::*member;
  bool percentage;
};
// A price added here is both read and written. LOTM_PACHDOL and the excise rate are handled apart,
// the first for its own number of decimals, the second because its variable depends on the kind.
const PriceVar kPriceVars[] = {
    {"LOTM_PACH", &LotPrices::pach, false},         {"LOTM_PINVAMA", &LotPrices::pinvama, false},
    {"LOTM_PVAMA", &LotPrices::pvama, false},       {"LOTM_PACCR", &LotPrices::paccr, false},
    {"LOTM_PTAXE", &LotPrices::ptaxe, false},       {"LOTM_PCHELT", &LotPrices::pchelt, false},
    {"LOTM_PINI", &LotPrices::pini, false},         {"LOTM_PINR", &LotPrices::pinr, false},
    {"LOTM_PLIV", &LotPrices::pliv, false},         {"LOTM_PVIN", &LotPrices::pvin, false},
    {"LOTM_PADVIN", &LotPrices::padvin, false},     {"LOTM_VTVA", &LotPrices::vat, false},
    {"LOTM_PACC", &LotPrices::pacc, false},         {"LOTM_VAMA", &LotPrices::dutyRate, true},
    {"LOTM_INVAMA", &LotPrices::customsPct, true},  {"LOTM_TAXE", &LotPrices::taxPct, true},
    {"LOTM_ADCACH", &LotPrices::expensesPct, true}, {"LOTM_ADCVIN", &LotPrices::markupPct, true}};

// The excise rate's variable: the import's or the production's.
const char* exciseVar(char kind) {
  return kind == 'I' ? "LOTM_ACCR" : "LOTM_ACC";
}

}  // namespace

LotPrices lotPrices(Runtime& rt, const std::string& flags) {
  LotPrices p;
  const std::string kind = trimBlanks(varText(rt, "LOTM_TIP"));
  // The lot's own type comes first, then the first flag letter, then 'C': a blank LOTM_TIP with
  // flags "IH" gives 'I', and with no flags 'C'.
  p.kind = kind.empty() ? (flags.empty() ? 'C' : flags[0]) : kind[0];
  p.expenses = flags.find('H') != std::string::npos;
  p.rate = varNum(rt, "LOTM_FCVLEI");
  p.quantity = varNum(rt, "LOTM_STOCI");
  p.vatRate = varNum(rt, "LOTM_TVA");
  p.exciseRate = varNum(rt, exciseVar(p.kind));
  p.pachdol = varNum(rt, "LOTM_PACHDOL");
  for (const PriceVar& v : kPriceVars) p.*v.member = varNum(rt, v.var);
  return p;
}

// Quantity, rate and VAT rate are inputs of the chain and are not written back; the values, the
// stock and the mark are worked out again on each call.
void putLotPrices(Runtime& rt, const LotPrices& p) {
  rt.setVar("LOTM_PACHDOL", Value::num(p.pachdol, 14, kCurrencyPriceDecimals));
  for (const PriceVar& v : kPriceVars)
    rt.setVar(v.var, v.percentage ? percent(p.*v.member) : money(p.*v.member));
  rt.setVar(exciseVar(p.kind), percent(p.exciseRate));
  // For kind 'I' the purchase value is in the receipt's currency, quantity times LOTM_PACHDOL; for
  // other kinds it uses the price in LOTM_PACH.
  rt.setVar("LOTM_VACH", money(lotValue(p.quantity, p.kind == 'I' ? p.pachdol : p.pach)));
  rt.setVar("LOTM_VCHELT", money(lotValue(p.quantity, p.pchelt)));
  // Initial quantity less issues, rounded to 3 decimals so no binary remainder shows: 10 less
  // 2.125 gives 7.875.
  rt.setVar("LOTM_STOCF",
            Value::num(roundDecimal(p.quantity - varNum(rt, "LOTM_IESIRI"), 3), 14, 3));
  rt.setVar("LOTM_VERR", Value::chr(saleMismatch(p.pliv, p.pvin, p.vatRate) ? "!" : " "));
}

}  // namespace qv::stock
