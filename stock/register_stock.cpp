// The receipts' functions as formulas and scripts call them. See
// register_stock.h.
//
// Layer: stock.
#include "stock/register_stock.h"
#include "stock/receipt_package.h"

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/records.h"
#include "entity/record/run_tables.h"
#include "platform/formula/registry.h"
#include "platform/value/text.h"
#include "stock/lot_browse.h"
#include "stock/lot_buffer.h"
#include "stock/lot_form.h"
#include "stock/lot_prices.h"
#include "stock/lot_window.h"
#include "stock/receipt_data.h"
#include "stock/receipt_lists.h"
#include "stock/receipt_print.h"
#include "stock/receipt_rules.h"
#include "stock/receipt_validation.h"
#include "stock/receipt_vars.h"
#include "stock/register_lots.h"
#include "stock/register_receipt_screens.h"
#include "stock/register_stock_cards.h"
#include "stock/supplier_payment.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::stock {
namespace {

// VF_TRAN / VF_TRAN5 / VF_LOTM: the key look-up with the broken-index stop;
// the name and the counter by reference.
Value lookUp(Runtime& rt, Args& a, const char* alias, int order,
             std::string (*keyOf)(table::Table&), std::string (*nameOf)(table::Table&)) {
  // With the table not open the look-up fails before the key is read: the counter goes back as 0,
  // and the caller's name argument keeps what it held.
  table::Table* t = area(rt, alias);
  if (!t) {
    a.setRef(2, Value::num(0));
    return Value::logical(false);
  }
  auto& areas = coreState(rt).areas;
  // h_VfCode is handed no table, so the alias's area is made current for it. The caller's area is
  // remembered here and selected again before returning, or the script would go on in another
  // table.
  const int caller = areas.current();
  areas.select(areas.areaOf(alias));
  const std::string key = a[0].str();
  // Only the first key.size() bytes are compared, so a partial key is enough: "12" accepts a
  // record whose key is "1234". A record key shorter than the one asked for does not match, and an
  // empty key matches whatever record is reached.
  auto check = [&] { return keyOf(*t).compare(0, key.size(), key) == 0; };
  const bool found = h_VfCode(rt, Value::chr(key), check, order);
  // Name and counter come from the record t stands on after the look-up. When nothing is found
  // they are overwritten with an empty text and 0, so values of an earlier look-up do not linger
  // in the caller's variables.
  a.setRef(1, Value::chr(found ? nameOf(*t) : ""));
  a.setRef(2, Value::num(found ? num(*t, col::NB_UPD) : 0));
  areas.select(caller);
  return Value::logical(found);
}

std::string receiptNumber(table::Table& t) {
  return text(t, col::NRTRAN);
}
// A key for VF_TRAN5 must be built the same way, journal first and number after it, because lookUp
// compares from the first byte.
std::string journalAndNumber(table::Table& t) {
  return text(t, col::NRJUR) + text(t, col::NRTRAN);
}
// The name given back for a receipt: texts "F" and "100" come out as "F-100".
std::string supplierOf(table::Table& t) {
  return text(t, col::TIPFURN) + "-" + text(t, col::FURNIZOR);
}
// The receipt number leads, so a VF_LOTM key holding just that number accepts any lot of the
// receipt; adding the item code and then the warehouse narrows it.
std::string lotKey(table::Table& t) {
  return text(t, col::NRTRAN) + text(t, col::CODMAT) + text(t, col::GEST);
}
std::string lotItemCode(table::Table& t) {
  return text(t, col::CODMAT);
}

// Reads the lotm record that is current at the call. XR_UM is passed on only when it holds text;
// otherwise an empty text takes its place.
Value unitText(Runtime& rt, Args&) {
  table::Table* lot = area(rt, "lotm");
  if (!lot) return Value::chr("");
  return Value::chr(packagingUnitText(text(*lot, col::UMAMB), num(*lot, col::FCTCV),
                                      rt.getVar("XR_UM").isText() ? rt.getVar("XR_UM").str() : ""));
}

Value quantityText(Runtime& rt, Args&) {
  table::Table* lot = area(rt, "lotm");
  if (!lot) return Value::chr("");
  return Value::chr(
      packagingQuantityText(num(*lot, col::STOCI), num(*lot, col::FCTCV), text(*lot, col::UMAMB)));
}

// The lots of a receipt: the window, the record operations, the buffer.
void registerLotFunctions(Registry& reg) {
  reg.add(
      "LOTM_WFILE",
      +[](Runtime& rt, Args& a) {
        // A missing or non-numeric argument means 1; a fraction is cut off, so 2.7 counts as 2.
        return ui::windowValue(lotWindow(rt, a[0].isNum() ? static_cast<int>(a[0].num()) : 1));
      },
      0, 1);
  reg.add(
      "LOTM_VIEW", +[](Runtime& rt, Args&) { return Value::logical(lotView(rt)); }, 0, 0);
  reg.add(
      "LOTM_EDIT",
      +[](Runtime& rt, Args& a) {
        // Only a logical true switches the flag on; a missing argument or one of another type
        // counts as false.
        return Value::logical(lotEdit(rt, a[0].isLogical() && a[0].logical()));
      },
      0, 1);
  reg.add(
      "LOTM_ADD", +[](Runtime& rt, Args&) { return Value::logical(lotAdd(rt) != 0); }, 0, 0);
  reg.add(
      "LOTM_DELETE", +[](Runtime& rt, Args&) { return Value::logical(lotDelete(rt)); }, 0, 0);
  // True needs a result above 0 from lotDeleteAll; a result of 0 reads as false.
  reg.add(
      "LOTM_DELETEA", +[](Runtime& rt, Args&) { return Value::logical(lotDeleteAll(rt) > 0); }, 0,
      0);
  reg.add(
      "LOTM_INIT",
      +[](Runtime& rt, Args&) {
        lotInit(rt, lotReceipt(rt));
        return Value::logical(true);
      },
      0, 0);
  reg.add(
      "LOTM_READ",
      +[](Runtime& rt, Args&) {
        table::Table* t = area(rt, "lotm");
        // With lotm closed or past its last record the buffer is left as it was, and false tells
        // the caller that nothing was read.
        if (!t || t->eof()) return Value::logical(false);
        lotRead(rt, lotReceipt(rt));
        return Value::logical(true);
      },
      0, 0);
  // LOTM_WRITE: the buffer into the current lotm record (the caller holds its lock).
  reg.add(
      "LOTM_WRITE",
      +[](Runtime& rt, Args&) {
        table::Table* t = area(rt, "lotm");
        if (!t || t->eof()) return Value::logical(false);
        bool ok = true;
        // The first put that fails stops the rest: the && skips the later fields and also the
        // flush, while fields put before it have already gone into the record.
        for (const auto& [f, v] : lotFields(rt)) ok = ok && put(*t, f, v);
        return Value::logical(ok && t->flush().ok());
      },
      0, 0);
  // LOTM_GETS(cOp): the lot form of the buffer for the operation letter.
  reg.add(
      "LOTM_GETS",
      +[](Runtime& rt, Args& a) {
        // Only the first letter left by upperTrimmed counts. A missing, non-text or blank argument
        // falls back to 'V'.
        const std::string op = a[0].isText() ? upperTrimmed(a[0].str()) : "";
        return ui::windowValue(lotForm(rt, lotReceipt(rt), {op.empty() ? 'V' : op[0]}));
      },
      0, 1);
}

// XR_PLATAFURN(cJournal, @cSheet, @dDate, cDocType, @cDocNumber, @dDocDate, nAmount)
Value supplierPaymentFn(Runtime& rt, Args& a) {
  PaymentRequest p{a[0], a[1], a[2], a[3], a[4], a[5], a[6]};
  const bool done = supplierPayment(rt, p);
  // The four reference arguments are written back whether or not the payment was made, so the
  // caller's variables take what p holds even when the result is false.
  a.setRef(1, p.sheet);
  a.setRef(2, p.date);
  a.setRef(4, p.number);
  a.setRef(5, p.docDate);
  return Value::logical(done);
}

}  // namespace

// The two numbers closing the reg.add calls here are the least and the most arguments. Optional
// ones may be missing, which is why many are tested for their type before use.
void registerStockFunctions(Registry& reg) {
  // The receipts' packages.
  reg.add(
         "TRAN_EXPORT",
         +[](Runtime& rt, Args& a) {
           return Value::logical(tranExport(rt, a[0].str(), a[1].isText() ? a[1].str() : "").ok);
         },
         1, 2)
      .scriptsOnly();
  reg.add(
         "TRAN_JIMPORT",
         +[](Runtime& rt, Args& a) {
           return Value::logical(tranImport(rt, a[0].str(), a[1].isText() ? a[1].str() : "").ok);
         },
         1, 2)
      .scriptsOnly();
  reg.add(
         "TRAN_IMPORT",
         +[](Runtime& rt, Args& a) {
           // The frame lasts until this function returns, so the import sees both variables empty
           // and the caller's own values come back afterwards. TRAN_JIMPORT declares neither and
           // works with whatever is in force.
           Runtime::Frame f(rt, "TRAN_IMPORT");
           rt.declarePrivate("X_JUR", Value::chr(""));
           rt.declarePrivate("X_JURDENUM", Value::chr(""));
           return Value::logical(tranImport(rt, a[0].str(), "").ok);
         },
         1, 1)
      .scriptsOnly();
  reg.add(
      "LOTM_CRRIND", +[](Runtime& rt, Args&) { return Value::chr(lotmCrRind(rt)); }, 0, 0);
  registerReceiptScreenFunctions(reg);
  registerReceiptLists(reg);
  registerLotBrowse(reg);  // the lot window's operations below replace the template's
  reg.add(
      "TRAN_VALID",
      +[](Runtime& rt, Args& a) { return Value::logical(tranValid(rt, padRight(a[0].str(), 3))); },
      1, 1);
  reg.add(
      "TRAN_INCEPUT",
      +[](Runtime& rt, Args&) {
        if (table::Table* t = area(rt, "tran")) loadHeader(rt, *t, validationRunning(rt));
        return Value();
      },
      0, 0);
  reg.add(
      "TRAN_RIND",
      +[](Runtime& rt, Args& a) {
        // The nomm table is handed over only for a logical true; otherwise, or when nomm is not
        // open, loadLine gets a null pointer.
        table::Table* lot = area(rt, "lotm");
        if (lot)
          loadLine(rt, *lot, a[0].isLogical() && a[0].logical() ? area(rt, "nomm") : nullptr);
        return Value();
      },
      0, 1);
  reg.add(
      "TRAN_SFIRSIT",
      +[](Runtime& rt, Args&) {
        if (table::Table* t = area(rt, "tran")) endHeader(rt, *t);
        return Value();
      },
      0, 0);
  reg.add(
      "XR_VARIABILE", +[](Runtime& rt, Args&) { return Value::logical(loadForReport(rt)); }, 0, 0);
  reg.add(
      "VF_TRAN",
      +[](Runtime& rt, Args& a) { return lookUp(rt, a, "tran", 1, &receiptNumber, &supplierOf); },
      1, 3);
  reg.add(
      "VF_TRAN5",
      +[](Runtime& rt, Args& a) {
        return lookUp(rt, a, "tran", 5, &journalAndNumber, &supplierOf);
      },
      1, 3);
  reg.add(
      "VF_LOTM",
      +[](Runtime& rt, Args& a) { return lookUp(rt, a, "lotm", 1, &lotKey, &lotItemCode); }, 1, 3);
  reg.add(
      "TRAN_REST",
      +[](Runtime& rt, Args& a) {
        table::Table* t = area(rt, "tran");
        return Value::num(t ? restToPay(*t, a[0].num(), a[1].num(), a[2].str()) : 0, 14, 2);
      },
      2, 3);
  reg.add(
      "TRAN_PROV", +[](Runtime&, Args& a) { return Value::chr(kindLabel(trimBlanks(a[0].str()))); },
      1, 2);
  // TRAN_INIT(cJournal, cType, cModel): the buffer of a new receipt.
  reg.add(
      "TRAN_INIT",
      +[](Runtime& rt, Args& a) {
        table::Table* t = area(rt, "tran");
        if (!t) return Value::logical(false);
        // Each field of tran gets a blank TRAN_ variable of its type, so a field added to the
        // table is covered without a change here. Character fields become spaces at full width:
        // width 5 gives five spaces. This must come first, as the assignments below replace some
        // of these blanks.
        for (const table::FieldDesc& f : t->fields()) {
          Value v = f.type == 'N'   ? Value::num(0, f.width, f.dec)
                    : f.type == 'D' ? Value::date(Date{})
                    : f.type == 'L' ? Value::logical(false)
                    : f.type == 'M'
                        ? Value::chr("")
                        : Value::chr(std::string(static_cast<std::size_t>(f.width), ' '));
          rt.setVar("TRAN_" + f.name, v);
        }
        // If DATACURENTA holds no date, an empty date goes both into TRAN_DATAINT and to
        // nextReceiptNumber.
        const Value day = rt.getVar("DATACURENTA");
        const Date today = day.isDate() ? day.date() : Date{};
        // Padded to a fixed width, so "AB" is stored as "AB" and three spaces; nextReceiptNumber
        // below gets the journal as the caller passed it.
        rt.setVar("TRAN_NRJUR", Value::chr(padRight(a[0].str(), 5)));
        rt.setVar("TRAN_TIPDCM", Value::chr(padRight(a[1].str(), 5)));
        rt.setVar("TRAN_MODEL", Value::chr(padRight(a[2].str(), 1)));
        rt.setVar("TRAN_DATAINT", Value::date(today));
        rt.setVar("TRAN_TIPFURN", Value::chr("F"));
        rt.setVar("TRAN_NRTRAN", Value::chr(nextReceiptNumber(*t, a[0].str(), today)));
        // The first purchase VAT operation.
        if (std::optional<Value> first = callByName(rt, "READ_1OPTVA", {Value::chr("I")});
            first && first->isText())
          rt.setVar("TRAN_OPTVA", Value::chr(padRight(first->str(), 5)));
        // Also reached when READ_1OPTVA gives no text; TRAN_OPTVA then stays as the field loop
        // left it.
        return Value::logical(true);
      },
      1, 3);
  reg.add("XR_PLATAFURN", &supplierPaymentFn, 0, 7);
  reg.add(
      "TRAN_MODEL",
      +[](Runtime& rt, Args& a) {
        return Value::logical(printReceipt(rt, a[0].isText() ? a[0].str() : ""));
      },
      0, 1);
  reg.add(
      "TRAN_CONTARE",
      +[](Runtime& rt, Args& a) {
        return Value::logical(postReceipts(rt, a[0].isText() ? a[0].str() : ""));
      },
      0, 1);
  registerLotFunctions(reg);
  // XR_CONT(warehouse, group, nine outputs by reference): the stock accounts
  // of a warehouse and item group, as CNTS_GETCONT gives them.
  reg.add(
      "XR_CONT",
      +[](Runtime& rt, Args& a) {
        // Eleven slots matching the argument positions: 0 and 1 go in, 2 to 10 are the nine
        // outputs that CNTS_GETCONT fills by reference.
        std::vector<Value> args(11);
        args[0] = a[0];
        args[1] = a[1];
        std::optional<Value> found = rundata::callWithRefs(rt, "CNTS_GETCONT", args);
        // The outputs are copied back before the result is looked at, so they change even when the
        // function returns false.
        for (int i = 2; i < 11; ++i) a.setRef(i, args[static_cast<std::size_t>(i)]);
        return Value::logical(found && found->isLogical() && found->logical());
      },
      2, 11);
  reg.add("XR_UMAMB", &unitText, 0, 0);
  reg.add("XR_CANTAMB", &quantityText, 0, 0);
  registerStockLotFunctions(reg);
  registerStockCardFunctions(reg);
}

}  // namespace qv::stock
