// The choice of an exit lot's item and stock lot. See invoice_row_choice.h.
//
// Layer: invoicing.
#include "invoicing/invoice_row_choice.h"

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/rounding.h"
#include "entity/record/def_builders.h"
#include "entity/record/lookup.h"
#include "entity/record/run_tables.h"
#include "entity/record/run_vars.h"
#include "entity/screens.h"
#include "invoicing/invoice_line_prices.h"
#include "invoicing/invoice_row_buffer.h"
#include "invoicing/invoice_row_register.h"
#include "invoicing/invoice_row_returns.h"
#include "invoicing/price_chain.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "scripts/store/hooks.h"
#include "ui/bindings/register_supptouch.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::invoicing {
namespace {

using rundata::num;
using rundata::text;

// The checks below return these texts as refusals. An empty string means the value is accepted, so
// a caller tells success from failure by emptiness alone.
constexpr char kNoItem[] = "Articol INEXISTENT !";
constexpr char kNoWarehouse[] = "Gestiune INEXISTENTA !";
constexpr char kStoreNotAllowed[] = "Gestiune nepermisa pe aceasta statie de lucru !";
constexpr char kNoReceipt[] = "Receptie INEXISTENTA !";
constexpr char kNoLot[] = "Lot de stoc INEXISTENT !";
constexpr char kVatOnlyByList[] = "TipTVA este modificabil doar prin fereastra de ajutor !";
constexpr char kChapter[] = "Ati ales un capitol !";
constexpr char kNoVatType[] = "TipTVA inexistent !";
constexpr char kNotInDictionary[] = "Termen INEXISTENT in DICTIONAR !";

// Whether the command store has "FACRD " (looked up once per run, until
// forgotten).
struct RowDescription {
  // Empty means not asked yet, which is different from false (asked, and the command does not
  // exist).
  std::optional<bool> defined;
};

// What the form last saw of the item and the lot key.
struct RowChoices {
  // The values are kept as read from the buffer, padding included, and compared whole. vatType is
  // also what chooseVatType puts back after a refusal.
  std::string item, lot, vatType;
  bool viaList = false;  // the VAT type comes from its pick list
};

using rundata::varNum;
using rundata::varText;

// A text of the buffer, padded to its field of facr (the form shows it in
// the field's width).
void setText(Runtime& rt, const char* name, const std::string& v) {
  // The name must begin with the five characters "FACR_": substr(5) drops them to find the field,
  // so "FACR_GRUPA" looks up GRUPA. A name facr has no field for, or a run without facr open,
  // keeps the text unpadded.
  std::string text = v;
  // fieldPos counts from 1 and gives 0 for an unknown field, hence the test and the "pos - 1" into
  // the field list.
  if (table::Table* t = rundata::area(rt, "facr"))
    if (const int pos = t->fieldPos(std::string(name).substr(5)))
      text = padRight(
          v, static_cast<std::size_t>(t->fields()[static_cast<std::size_t>(pos - 1)].width));
  rt.setVar(name, Value::chr(text));
}

// The row's group as the item gives it, with the group's name the form
// shows after it.
void setGroup(Runtime& rt, const std::string& group) {
  setText(rt, "FACR_GRUPA", group);
  static const entity::RelatedRow kGroup =
      entity::relatedOf("grm", col::GRUPA, "GRM", "Grupa INEXISTENTA !");
  // A refusal of the group is not passed on. The capture is repeated with an empty group and the
  // item's choice goes on.
  if (!entity::captureRelated(rt, kGroup, group).empty())
    (void)entity::captureRelated(rt, kGroup, "");
}
void setNum(Runtime& rt, const char* name, double v, int dec = 2) {
  // The value is rounded to the same number of decimals it is stored with, so later steps read
  // exactly what the field can show.
  rt.setVar(name, Value::num(roundDecimal(v, dec), 14, dec));
}
std::string lotKey(Runtime& rt) {
  // Fixed widths 6 + 15 + 4 keep the three parts from running into each other. The item code is
  // part of the key, so a changed item also counts as a changed lot.
  return padRight(varText(rt, "FACR_NRTRAN"), 6) + padRight(varText(rt, "FACR_CODMAT"), 15) +
         padRight(varText(rt, "FACR_GEST"), 4);
}

// The item's values the row takes.
struct Item {
  bool found = false;
  std::string name, group, currency, vatType;
  double pvinv = 0, pvin = 0, acz = 0, icm = 0, acc = 0;
};
Item itemOf(Runtime& rt, const std::string& code) {
  Item i;
  // The fields are copied inside the callback, while nomm stands on the item's row. Texts keep
  // their padding, which matters when the currency is compared with the document's.
  i.found = rundata::lookUp(rt, "nomm", code, [&](table::Table& n) {
    i.name = text(n, col::DENUM);
    i.group = text(n, col::GRUPA);
    i.currency = text(n, col::MONEDA);
    i.vatType = text(n, col::TVAPOZ);
    i.pvinv = num(n, col::PVINV);
    i.pvin = num(n, col::PVIN);
    i.acz = num(n, col::ACZ);
    i.icm = num(n, col::ICM);
    i.acc = num(n, col::ACC);
  });
  return i;
}

bool hasFlag(const RowDocument& d, char c) {
  // The flags are searched without a leading "r", so asking for 'r' here does not answer for that
  // prefix; RowDocument::has does.
  return d.flagsNoR().find(c) != std::string::npos;
}

// The "FACRL_" command's section, when the type has "g" and it exists.
void lotHook(Runtime& rt, const RowDocument& d, const char* section) {
  // The flag is tested first, so the command store is not asked for types without "g".
  if (hasFlag(d, 'g') && scripts::hookDefined(rt, "FACRL_", section))
    (void)scripts::runHook(rt, "FACRL_", section);
}

// Whether the dictionary holds the rubric (dict order 1: RUB + TERM).
bool rubricExists(Runtime& rt, const std::string& rubric) {
  table::Table* dict = rundata::area(rt, "dict");
  if (!dict) return false;
  // The record and the order of dict are kept and put back at the end, because other code may be
  // standing on a term of it.
  const std::uint32_t here = dict->recNo();
  const int order = dict->order();
  (void)dict->setOrder(1);
  bool found = false;
  // The soft seek lands on the rubric's first term, or on the next rubric when there is none. The
  // walk passes over deleted terms, so a rubric with nothing but deleted terms counts as absent.
  // The comparison is exact, so callers pass the rubric padded to 12.
  for ((void)dict->seek(Value::chr(rubric), table::SeekMode::Soft);
       !found && !dict->eof() && text(*dict, col::RUB) == rubric; (void)dict->skip(1))
    found = !dict->deleted();
  (void)dict->setOrder(order);
  (void)dict->goTo(here);
  return found;
}

void clearPrices(Runtime& rt) {
  // The quantity and the derived values are not touched here. A caller recalculates afterwards, or
  // the buffer would still show totals of the former prices.
  for (const char* f : {"FACR_PUINI", "FACR_PULIV", "FACR_PUVIN", "FACR_PUDOL", "FACR_PUCONT",
                        "FACR_TVAN", "FACR_ICM", "FACR_ACC"})
    setNum(rt, f, 0);
}

// In the simplified mode of the operator edition the workstation keeps to
// its own stores (H_GESTALLOWED answers true in every other case).
bool storeAllowed(Runtime& rt) {
  // When no H_GESTALLOWED is registered, each warehouse is accepted.
  return !rt.registry().find("H_GESTALLOWED") ||
         callByNameTrue(rt, "H_GESTALLOWED", {Value::chr(varText(rt, "FACR_GEST"))});
}

// SCHLOTR: a changed lot key reads the client's earlier row; leaving, the
// row's VAT type checked against its rate.
std::string returnLot(Runtime& rt) {
  // The warehouse is tested before the key is remembered, so a refused one is tested again the
  // next time the field is left.
  if (!storeAllowed(rt)) return kStoreNotAllowed;
  RowChoices& seen = rt.ext<RowChoices>();
  const std::string key = lotKey(rt);
  if (key != seen.lot) {
    seen.lot = key;
    if (buildClientHistory(rt).empty())
      if (std::string why = takeClientRow(rt); !why.empty()) {
        // takeClientRow may have changed the buffer before refusing, so the key is built again
        // from what is there now.
        seen.lot = lotKey(rt);
        return why;
      }
    seen.vatType = varText(rt, "FACR_TVAPOZ");
  }
  // The VAT warning is only shown; the lot is still accepted.
  if (std::string warning = returnVatWarning(rt); !warning.empty())
    rundata::sayWarning(rt, warning, 0);
  seen.vatType = varText(rt, "FACR_TVAPOZ");
  return "";
}

}  // namespace

RowVat rowVat(Runtime& rt, const RowDocument& d, const std::string& itemType) {
  RowVat v;
  const Value day = Value::date(d.date);
  // A call by name that gives nothing, or a value of another kind, leaves the default: rate 0 and
  // a blank type.
  if (auto r = callByName(rt, "GET_TVAC", {day, Value::chr(itemType)}); r && r->isNum())
    v.rate = r->num();
  if (auto t = callByName(rt, "GET_TVAT", {day, Value::chr(itemType)}); t && t->isText())
    v.type = padRight(t->str(), 3).substr(0, 3);
  const std::optional<Value> cls =
      callByName(rt, "GET_OPTVA", {Value::chr("a"), Value::chr(d.optva)});
  // The rate and the applied rate are kept apart on purpose: with a rate of 19 and an exempt
  // class, rate stays 19 for FACR_TVAN while applied is 0 for FACR_ICM and the prices.
  v.applied = cls && cls->isText() && exemptClass(cls->str()) ? 0 : v.rate;
  return v;
}

void forgetChoices(Runtime& rt) {
  RowChoices& s = rt.ext<RowChoices>();
  // The buffer's present values become the ones seen, so passing through the fields of an existing
  // row without a change does not replace its prices by the item's.
  s.item = varText(rt, "FACR_CODMAT");
  s.lot = lotKey(rt);
  s.vatType = varText(rt, "FACR_TVAPOZ");
  s.viaList = false;
}

std::string chooseItem(Runtime& rt, bool returnRow) {
  RowChoices& seen = rt.ext<RowChoices>();
  const std::string code = varText(rt, "FACR_CODMAT");
  const Item item = itemOf(rt, code);
  // The comparison must come before the code is stored on the next line. The code is stored even
  // when the item is missing, so leaving the field again with the same wrong code refuses again
  // without clearing the buffer a second time.
  const bool changed = code != seen.item;
  seen.item = code;
  if (!item.found) {
    if (changed) {
      setText(rt, "FACR_DESCR", "");
      setGroup(rt, "");
      setText(rt, "FACR_TVAPOZ", "");
      clearPrices(rt);
      facrCalcul(rt);
    }
    return kNoItem;
  }
  // Leaving here protects prices and description the user has edited since the item was chosen.
  if (!changed) return "";
  const RowDocument d = rowDocument(rt);
  setText(rt, "FACR_GEST", "");
  setText(rt, "FACR_NRTRAN", "");
  // The key now holds the new item with a blank receipt and warehouse. chooseLot does not take it
  // for an accepted lot, since it also asks for a filled receipt.
  seen.lot = lotKey(rt);
  if (returnRow) {
    // A return row starts again from the item: its lot comes from the
    // partner's earlier rows.
    setNum(rt, "FACR_CANT", 0, 3);
    clearPrices(rt);
  }
  setText(rt, "FACR_DESCR", item.name);
  setGroup(rt, item.group);
  double delivery = 0, currency = 0;
  // A blank currency is excluded first, since a blank item currency would otherwise match it.
  // Example: an item price of 10 in the document's currency at rate 5 gives delivery 50 and
  // currency price 10; in the other branch a PVIN of 50 is the delivery price and the currency
  // price comes from dividing it by the rate.
  if (!trimBlanks(d.currency).empty() && item.currency == d.currency) {
    currency = item.pvinv;
    delivery = roundDecimal(item.pvinv * d.rate, 2);
  } else {
    delivery = item.pvin;
    currency = h_Div(item.pvin, d.rate, 3);
  }
  double applied = 0;
  if (d.vat) {
    const RowVat v = rowVat(rt, d, item.vatType);
    setNum(rt, "FACR_TVAN", v.rate, 0);
    applied = v.applied;
    setText(rt, "FACR_TVAPOZ", v.type);
    setNum(rt, "FACR_ACC", item.acz, 0);
  } else {
    applied = item.icm;
    setText(rt, "FACR_TVAPOZ", "");
    setNum(rt, "FACR_ACC", item.acc, 0);
  }
  setNum(rt, "FACR_ICM", applied, 0);
  // The command sees the description, group, rates and VAT type of the new item, but not its
  // prices: FACR_PUDOL, FACR_PULIV and FACR_PUVIN are written after it and replace whatever it put
  // there.
  lotHook(rt, d, "LOT_ALES");
  const PriceModel model = priceModel(d.flagsNoR());
  // The tax goes into the sale price only in these two models: a delivery price of 100 with 19
  // applied gives 119, in the others 100.
  const double sale = model == PriceModel::VatLine || model == PriceModel::Export
                          ? delivery + roundDecimal(delivery * applied / 100, 2)
                          : delivery;
  setNum(rt, "FACR_PUDOL", currency, 4);
  setNum(rt, "FACR_PULIV", delivery);
  setNum(rt, "FACR_PUVIN", sale);
  // Called last, because the derived values are worked out from the prices just written.
  readRowDerived(rt);
  return "";
}

void enterLot(Runtime& rt, bool returnRow) {
  // Only a return row without a warehouse gets the list, so coming back to a filled field does not
  // open it again.
  if (!returnRow || !trimBlanks(varText(rt, "FACR_GEST")).empty()) return;
  // The client's earlier rows of the item: the pick list opens at once.
  if (!buildClientHistory(rt).empty()) return;
  ui::Toolkit* tk = ui::uiOf(rt);
  // A picked row goes through returnLot at once, so its values are in the buffer before the user
  // leaves the field. A refusal is dropped here; chooseLot runs the check again on leaving.
  if (tk && pickClientRow(rt, 3, 2, tk->maxRow() - 2, "")) (void)returnLot(rt);
}

std::string chooseLot(Runtime& rt, bool returnRow) {
  if (returnRow) return returnLot(rt);
  const RowDocument d = rowDocument(rt);
  const std::string item = varText(rt, "FACR_CODMAT");
  if (trimBlanks(varText(rt, "FACR_GEST")).empty()) {
    // The user command replaces the built-in pick list instead of adding to it.
    if (hasFlag(d, 'g') && scripts::hookDefined(rt, "FACRL_", "CAUTA_LOT")) {
      lotHook(rt, d, "CAUTA_LOT");
    } else if (ui::Toolkit* tk = ui::uiOf(rt)) {
      // The list answers through its arguments: a[4] comes back as the warehouse and a[5] as the
      // receipt. Their places must stay as they are, since they are read by index below.
      std::vector<Value> a = {
          Value::num(3),  Value::num(2),  Value::num(tk->maxRow() - 2),     Value::chr(item),
          Value::chr(""), Value::chr(""), Value::chr(itemPickMode(d.flags))};
      const std::optional<Value> picked = rundata::callWithRefs(rt, "HLP_LOTMF", a);
      if (picked && picked->isLogical() && picked->logical()) {
        setText(rt, "FACR_GEST", a[4].isText() ? a[4].str() : "");
        setText(rt, "FACR_NRTRAN", a[5].isText() ? a[5].str() : "");
      }
    }
  }
  if (!storeAllowed(rt)) return kStoreNotAllowed;
  RowChoices& seen = rt.ext<RowChoices>();
  const std::string key = lotKey(rt);
  // A blank receipt does not pass on an equal key alone, because chooseItem stores such a key when
  // it empties the lot.
  if (key == seen.lot && !trimBlanks(varText(rt, "FACR_NRTRAN")).empty()) return "";
  seen.lot = key;
  // The empty callbacks only ask whether the row exists. Warehouse and receipt are tested before
  // the lot, so the refusal names the part that is missing.
  if (!rundata::lookUp(rt, "gest", varText(rt, "FACR_GEST"), [](table::Table&) {}))
    return kNoWarehouse;
  if (!rundata::lookUp(rt, "tran", varText(rt, "FACR_NRTRAN"), [](table::Table&) {}))
    return kNoReceipt;
  // The lot's values are copied out, since the item and its group are looked up before the last of
  // them is used.
  struct Lot {
    std::string kind, gestKind;
    double pini = 0, pliv = 0, pvin = 0, pcont = 0;
  } lot;
  const bool found = lotOfBuffer(rt, [&](table::Table& l) {
    lot.kind = trimBlanks(text(l, col::TIP));
    lot.gestKind = trimBlanks(text(l, col::TIPGEST));
    lot.pini = num(l, col::PINI);
    lot.pliv = num(l, col::PLIV);
    lot.pvin = num(l, col::PVIN);
    lot.pcont = num(l, col::PCONT);
  });
  if (!found) {
    // Prices and quantity are emptied before the refusal, so the row cannot keep figures of the
    // lot chosen before.
    clearPrices(rt);
    setNum(rt, "FACR_CANT", 0, 3);
    readRowDerived(rt);
    return kNoLot;
  }
  const Item it = itemOf(rt, item);
  // The lot's delivery and sale prices.
  double delivery = lot.pliv, sale = lot.pvin, currency = 0;
  // The item's currency price is taken only while the lot still has the item's delivery price.
  // With PLIV and PVIN both 49.70, PVINV 10 and rate 5, delivery and sale become 50. With PLIV 48
  // the delivery price stays 48 and the currency price is worked out from it.
  if (lot.gestKind != "MA" && !trimBlanks(d.currency).empty() && it.currency == d.currency &&
      lot.pliv == it.pvin) {
    currency = it.pvinv;
    delivery = sale = roundDecimal(it.pvinv * d.rate, 2);
  } else {
    currency = h_Div(lot.pliv, d.rate, 3);
  }
  double purchase = lot.pini;
  const PriceModel model = priceModel(d.flagsNoR());
  // In this model both prices are the lot's PCONT; the currency price found above is left as it
  // is.
  if (model == PriceModel::Book) delivery = sale = lot.pcont;
  // The rates by the document and the lot's kind.
  double rate = 0, applied = 0, excise = 0;
  std::string vatType;
  // The kinds I, P and S decide the rates of a document without VAT. With VAT, the kind matters
  // only for the excise, which P alone takes.
  const bool ownKind = lot.kind == "I" || lot.kind == "P" || lot.kind == "S";
  if (d.vat) {
    const RowVat v = rowVat(rt, d, it.vatType);
    rate = v.rate;
    applied = v.applied;
    vatType = v.type;
    excise = lot.kind == "P" ? it.acz : 0;
  } else {
    applied = rate = ownKind ? it.icm : 0;
    excise = ownKind ? it.acc : 0;
  }
  // The tax is rounded before it is added: 10.55 at 19 gives a tax of 2.00 and a price of 12.55.
  // The applied rate is captured by reference, so it must be set before the first call.
  auto withTax = [&](double p) { return roundDecimal(p + roundDecimal(p * applied / 100, 2), 2); };
  // The group's markups.
  for (const auto& [flag, field] : {std::pair{'G', "ADCG"}, std::pair{'D', "ADCD"}}) {
    if (!hasFlag(d, flag)) continue;
    double markup = 0;
    (void)rundata::lookUp(rt, "grm", varText(rt, "FACR_GRUPA"),
                          [&](table::Table& g) { markup = g.fieldPos(field) ? num(g, field) : 0; });
    // A markup of zero, or a grm without the field, leaves the prices found so far.
    if (markup == 0) continue;
    delivery = roundDecimal(purchase + purchase * markup / 100, 2);
    sale = withTax(delivery);
    currency = h_Div(delivery, d.rate, 3);
  }
  // This must follow the markups, which need the lot's own purchase price.
  if (lot.kind == "P" || lot.kind == "S") purchase = delivery;
  // With VAT, a rate of 0 makes sale equal to delivery, and otherwise the sale price is worked out
  // again unless keepsSalePrice accepts it. Without VAT only the VatLine model keeps the lot's
  // sale price.
  if (d.vat) {
    if (applied == 0)
      sale = delivery;
    else if (!keepsSalePrice(delivery, sale, applied))
      sale = withTax(delivery);
  } else if (model != PriceModel::VatLine) {
    sale = delivery;
  }
  setNum(rt, "FACR_PUCONT", lot.pcont);
  setNum(rt, "FACR_PUINI", purchase);
  setNum(rt, "FACR_PULIV", delivery);
  setNum(rt, "FACR_PUVIN", sale);
  setNum(rt, "FACR_PUDOL", currency, 4);
  setNum(rt, "FACR_TVAN", rate, 0);
  setNum(rt, "FACR_ICM", applied, 0);
  setNum(rt, "FACR_ACC", excise, 0);
  setText(rt, "FACR_TVAPOZ", vatType);
  readRowDerived(rt);
  return "";
}

std::string chooseVatType(Runtime& rt) {
  RowChoices& seen = rt.ext<RowChoices>();
  const std::string type = varText(rt, "FACR_TVAPOZ");
  if (type == seen.vatType) return "";
  // The mark is cleared as soon as it is read, so one pick from the list allows one change.
  const bool viaList = seen.viaList;
  seen.viaList = false;
  if (!viaList) {
    // A typed type is replaced by the last accepted one, so the buffer does not keep a type that
    // disagrees with its rate.
    setText(rt, "FACR_TVAPOZ", seen.vatType);
    return kVatOnlyByList;
  }
  // VF_ICM answers through its arguments; "C" in the fourth marks a chapter, a heading that cannot
  // be used as a type.
  std::vector<Value> a = {Value::chr(padRight(type, 6)), Value(), Value(), Value()};
  const std::optional<Value> found = rundata::callWithRefs(rt, "VF_ICM", a);
  std::string why;
  if (!found || !found->isLogical() || !found->logical())
    why = kNoVatType;
  else if (a[3].isText() && trimBlanks(a[3].str()) == "C")
    why = kChapter;
  if (!why.empty()) {
    setText(rt, "FACR_TVAPOZ", seen.vatType);
    return why;
  }
  seen.vatType = type;
  const RowDocument d = rowDocument(rt);
  const RowVat v = rowVat(rt, d, type);
  setNum(rt, "FACR_TVAN", v.rate, 0);
  setNum(rt, "FACR_ICM", v.applied, 0);
  setText(rt, "FACR_TVAPOZ", padRight(type, 3).substr(0, 3));
  // The tax per unit and the sale price follow the new rate.
  const double delivery = varNum(rt, "FACR_PULIV");
  // Both values use the same tax: a delivery price of 80 with 9 applied gives 7.20 per unit and a
  // sale price of 87.20. facrCalcul comes after them, as it works on the new prices.
  setNum(rt, "FACR_PUICM", delivery * v.applied / 100);
  setNum(rt, "FACR_PUVIN", delivery + roundDecimal(delivery * v.applied / 100, 2));
  facrCalcul(rt);
  return "";
}

void pickVatType(Runtime& rt, int top, int left, int bottom) {
  const RowDocument d = rowDocument(rt);
  RowChoices& seen = rt.ext<RowChoices>();
  // The list types the chosen type into the field; its check takes it.
  const std::optional<Value> picked =
      callByName(rt, "HLP_ICM",
                 {Value::num(top), Value::num(left), Value::num(bottom), Value::logical(true),
                  Value::num(3), Value::logical(true), Value::date(d.date)});
  if (!picked) {
    if (ui::Toolkit* tk = ui::uiOf(rt)) tk->beepErr();
    return;
  }
  // Leaving the list without a choice clears the mark, so a type typed afterwards is refused.
  seen.viaList = picked->isLogical() && picked->logical();
}

std::string observationCheck(Runtime& rt, int n) {
  const std::string field = "FACR_OBS" + std::to_string(n);
  const Value v = rt.getVar(field);
  const std::string rubric = padRight("OBS" + std::to_string(n), 12);
  // A rubric without live terms leaves the observation free text. The user command runs only once
  // the dictionary has accepted the value.
  if (rubricExists(rt, rubric) && !ui::dictionaryHas(rt, rubric, v)) return kNotInDictionary;
  const std::string code = "FACRO" + std::to_string(n);
  if (!scripts::hookDefined(rt, code, "VALID")) return "";
  // The command refuses by leaving a text in XX_MESERR; it starts empty, and an empty, blank or
  // non-text value afterwards means accepted.
  const scripts::HookResult r =
      scripts::runHook(rt, code, "VALID", {{"XX_MESERR", Value::chr("")}});
  const Value message = rt.getVar("XX_MESERR");
  (void)r;
  return message.isText() ? trimBlanks(message.str()) : "";
}

void observationHelp(Runtime& rt, int n, int top, int left, int bottom) {
  const std::string code = "FACRO" + std::to_string(n);
  // The order is the user command, then the dictionary, then a beep when there is neither.
  if (scripts::hookDefined(rt, code, "HELP")) {
    (void)scripts::runHook(rt, code, "HELP");
    return;
  }
  const std::string rubric = padRight("OBS" + std::to_string(n), 12);
  if (rubricExists(rt, rubric)) {
    entity::dictionaryHelp(rubric)(rt, top, left, bottom);
    return;
  }
  if (ui::Toolkit* tk = ui::uiOf(rt)) tk->beepErr();
}

void runRowDescription(Runtime& rt, char mode) {
  RowDescription& known = rt.ext<RowDescription>();
  // ">" only drops the remembered answer and runs nothing, so the next call asks the command store
  // again.
  if (mode == '>') {
    known.defined.reset();
    return;
  }
  // The three lines are emptied even when no command exists, so a new operation does not show the
  // description of the row before.
  if (mode == '<')
    for (const char* f : {"FACR_DESC2", "FACR_DESC3", "FACR_DESC4"}) setText(rt, f, "");
  if (!known.defined) known.defined = scripts::hookDefined(rt, "FACRD ");
  if (*known.defined) (void)scripts::runHook(rt, "FACRD ");
}

}  // namespace qv::invoicing
