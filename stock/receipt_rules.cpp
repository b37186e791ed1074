// The small rules of a receipt header. See receipt_rules.h.
//
// Layer: stock.
#include "stock/receipt_rules.h"

#include <cmath>

#include "core/number_text.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/receipt_data.h"

namespace qv::stock {

std::string nextReceiptNumber(table::Table& tran, const std::string& journal, Date workingDay) {
  const int order = tran.order();
  const std::uint32_t rec = tran.recNo();
  const std::string code = padRight(journal, 5);
  (void)tran.setOrder(5);
  (void)tran.seek(Value::chr(code + "\x7f"), table::SeekMode::Soft);
  if (tran.eof())
    (void)tran.goBottom();
  else
    (void)tran.skip(-1);
  std::string number;
  if (tran.bof() || tran.eof() || text(tran, "NRJUR") != code) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d0001", workingDay.year() % 100);
    number = b;
  } else {
    number = h_IncNrDoc(text(tran, "NRTRAN"));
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
  const bool filled = c.empty() || (c == "V" && !trimBlanks(text(tran, "FURVAMA")).empty()) ||
                      (c == "C" && !trimBlanks(text(tran, "FURCHEL")).empty());
  const bool payable = text(tran, "CODL").find('F') != std::string::npos &&
                       text(tran, "STARE").find('V') != std::string::npos;
  return roundDecimal(payable && filled ? value - paid : 0 - paid, 2);
}

std::string packagingUnitText(const std::string& packaging, double factor,
                              const std::string& unit) {
  if (factor == 0) return unit + std::string(17, ' ');
  return packaging + " = " + formatNumber(factor, 10, 3) + " " + unit;
}

std::string packagingQuantityText(double quantity, double factor, const std::string& packaging) {
  if (factor == 0) return "";
  const std::string unit = trimBlanks(packaging);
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
