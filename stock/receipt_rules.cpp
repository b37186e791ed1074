// The small rules of a receipt header. See receipt_rules.h.
//
// Layer: stock.
#include "stock/receipt_rules.h"

#include <cmath>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/number_text.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/receipt_data.h"

namespace qv::stock {

std::string nextReceiptNumber(table::Table& tran, const std::string& journal, Date workingDay) {
  const int order = tran.order();
  const std::uint32_t rec = tran.recNo();
  // The trailing blanks matter: "MR" becomes "MR   ", so the seek and the comparison below cannot
  // take a receipt of "MRX" for one of "MR".
  const std::string code = padRight(journal, 5);
  (void)tran.setOrder(5);
  (void)tran.seek(Value::chr(code + "\x7f"), table::SeekMode::Soft);
  // The soft seek stops on the first key past the journal's receipts, so the candidate is one
  // record back; at the end of the table no such key exists and the last record itself is the
  // candidate.
  if (tran.eof())
    (void)tran.goBottom();
  else
    (void)tran.skip(-1);
  std::string number;
  // The candidate may belong to an earlier journal, or not exist at all in an empty table, hence
  // both position tests beside the journal's.
  if (tran.bof() || tran.eof() || text(tran, col::NRJUR) != code) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d0001", workingDay.year() % 100);
    number = b;
  } else {
    number = h_IncNrDoc(text(tran, col::NRTRAN));
  }
  (void)tran.setOrder(1);
  if (tran.seek(Value::chr(number), table::SeekMode::Exact).ok() && tran.found())
    number = std::string(6, ' ');
  (void)tran.setOrder(order);
  (void)tran.goTo(rec);
  return number;
}

double restToPay(table::Table& tran, double value, double paid, const std::string& creditor) {
  const std::string c = trimBlanks(creditor);
  // Any creditor code other than blank, "V" or "C" leaves this false, so the result is then just
  // minus the amount paid.
  const bool filled = c.empty() || (c == "V" && !trimBlanks(text(tran, col::FURVAMA)).empty()) ||
                      (c == "C" && !trimBlanks(text(tran, col::FURCHEL)).empty());
  const bool payable = text(tran, col::CODL).find('F') != std::string::npos &&
                       text(tran, col::STARE).find('V') != std::string::npos;
  return roundDecimal(payable && filled ? value - paid : 0 - paid, 2);
}

std::string customsTotalError(double total, double duty, double excise, double vat) {
  // Only the sum is rounded and the comparison is exact, so `total` must already be at two
  // decimals: 100 + 20 + 22.80 matches 142.80.
  return total == roundDecimal(duty + excise + vat, 2) ? "" : "Total vama # sume partiale !";
}

Date dueDate(Runtime& rt, Date stored, Date document) {
  if (!stored.empty() || document.empty()) return stored;
  std::optional<Value> days = callByName(rt, "COFCT", {Value::chr("SCADENTA-F")});
  Date d = document;
  // Without a numeric constant the document date itself is returned; a fraction of a day is cut
  // off.
  if (days && days->isNum()) d.day += static_cast<std::int32_t>(days->num());
  return d;
}

bool entryDateChangesVat(Runtime& rt, const std::string& number, Date from, Date to) {
  if (from.empty() || to.empty()) return false;
  table::Table* lots = area(rt, "lotm");
  table::Table* items = area(rt, "nomm");
  if (!lots || !items) return false;
  // The scan moves both areas, so the order and record of each are kept here and put back after
  // the loop.
  const int order = lots->order(), itemOrder = items->order();
  const std::uint32_t rec = lots->recNo(), itemRec = items->recNo();
  (void)lots->setOrder(4);
  (void)items->setOrder(1);
  bool changes = false;
  // Order 4 keeps a receipt's lots together, so the scan ends at the first other number, or as
  // soon as one lot's VAT changes.
  for ((void)lots->seek(Value::chr(number), table::SeekMode::Soft);
       !changes && !lots->eof() && text(*lots, col::NRTRAN) == number; (void)lots->skip(1)) {
    if (lots->deleted() || text(*lots, col::TIPGEST).compare(0, 2, "MA") != 0) continue;
    if (!items->seek(Value::chr(text(*lots, col::CODMAT)), table::SeekMode::Exact).ok() ||
        !items->found())
      continue;
    const Value type = Value::chr(text(*items, col::TVAPOZ));
    auto at = [&](const char* fn, Date d) {
      return callByNameRequired(rt, fn, {Value::date(d), type});
    };
    changes = at("GET_TVAT", from).str() != at("GET_TVAT", to).str() ||
              at("GET_TVAC", from).num() != at("GET_TVAC", to).num();
  }
  (void)lots->setOrder(order);
  (void)lots->goTo(rec);
  (void)items->setOrder(itemOrder);
  (void)items->goTo(itemRec);
  return changes;
}

std::string packagingUnitText(const std::string& packaging, double factor,
                              const std::string& unit) {
  if (factor == 0) return unit + std::string(17, ' ');
  return packaging + " = " + formatNumber(factor, 10, 3) + " " + unit;
}

std::string packagingQuantityText(double quantity, double factor, const std::string& packaging) {
  if (factor == 0) return "";
  const std::string unit = trimBlanks(packaging);
  // A factor within 0.0001 of an integer counts as whole: 40 by 12 gives 3 packages and a rest of
  // 4. A zero part is left out, so 5 by 12 shows only "5.000" and a zero quantity gives "".
  if (std::fabs(factor - std::round(factor)) < 0.0001) {
    const double whole = std::trunc(quantity / factor);
    const double rest = roundDecimal(std::fmod(quantity, factor), 3);
    std::string s;
    if (whole != 0) s = trimBlanks(formatNumber(whole, 10, 0)) + " " + unit;
    if (rest != 0) s += (s.empty() ? "" : " + ") + trimBlanks(formatNumber(rest, 10, 3));
    return s;
  }
  return trimBlanks(formatNumber(quantity / factor, 10, 3)) + " " + unit;
}

}  // namespace qv::stock
