// The arithmetic of the cash and bank register. See row_arithmetic.h.
//
// Layer: cash.
#include "cash/row_arithmetic.h"

#include <cmath>
#include <cstdio>

#include "core/rounding.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::cash {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool isOpenAmount(double amount, std::string_view flags) {
  // Rounding comes before the sign test, so a remainder such as 0.004 becomes 0 and the document
  // no longer counts as open.
  const double a = roundAmount(amount);
  return flags.find('-') != std::string_view::npos ? a != 0 : a > 0;
}

bool exceedsTotal(double cumulative, double total) {
  const double c = roundAmount(cumulative), t = roundAmount(total);
  return t >= 0 ? c > t : c < t;
}

double vatShare(const VatShareCase& c) {
  if (c.state.find('V') == std::string::npos || c.operation.find('z') == std::string::npos ||
      !c.flag)
    return 0;
  if (exceedsTotal(c.paid + c.amount, c.total)) return roundAmount(c.vatTotal - c.vatDue);
  // With all 19.00 of VAT due already, a payment of 50 on 100 would otherwise give 9.50 - 19.00 =
  // -9.50.
  if (roundAmount(c.vatTotal) == roundAmount(c.vatDue)) return 0;
  // The share is taken on everything paid so far, less the VAT already due, so earlier roundings
  // are evened out. For 300 after 595 of 1190: 895 / 1190 x 190 = 142.899, less 95.00, gives
  // 47.90.
  return roundAmount(h_Div(c.paid + c.amount, c.total) * c.vatTotal - c.vatDue);
}

double currencySettled(double a, double openCurrency, double openLei, double snap) {
  if (a == 0) return 0;
  const double share = roundAmount(h_Div(a * openLei, openCurrency));
  // With 10 paid of 10.004 open and 49.60 lei, the share is 49.58; a snap of 0.5 returns 49.60,
  // one of 0.005 keeps 49.58.
  if (roundAmount(openCurrency - a) == 0 && std::fabs(share - openLei) < snap) return openLei;
  return share;
}

std::optional<std::string> subRowBase(std::string_view number) {
  const std::string n = trimBlanks(number);
  const std::size_t k = n.size();
  if (k < 3 || n[k - 3] != '/' || !isDigit(n[k - 2]) || !isDigit(n[k - 1])) return std::nullopt;
  return n.substr(0, k - 3);
}

std::string dropSubRow(std::string_view number) {
  if (std::optional<std::string> base = subRowBase(number)) return *base;
  return trimBlanks(number);
}

std::string subRowNumber(std::string_view base, int counter) {
  char tail[8];
  std::snprintf(tail, sizeof tail, "/%02d", counter % 100);
  return padRight(dropSubRow(base) + tail, 20);
}

}  // namespace qv::cash
