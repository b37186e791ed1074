// Small utilities of the definable-file formulas (see def_utils.h).
#include "definable/def_utils.h"

#include "platform/formula/registry.h"

namespace qv::definable {

bool difDateYM(Date later, Date earlier, int* years, double* months) {
  *years = 0;
  *months = 0;
  if (later.empty() || earlier.empty() || later.day < earlier.day) return false;
  int y1, m1, d1, y0, m0, d0;
  later.toYmd(y1, m1, d1);
  earlier.toYmd(y0, m0, d0);
  const double dim1 = Date::daysInMonth(y1, m1), dim0 = Date::daysInMonth(y0, m0);
  if (m1 == m0 && d1 >= d0) {
    // No month between them to count from the next one: the formula below
    // would borrow a year and give 12 months and more.
    *years = y1 - y0;
    *months = (d1 - d0) / dim1;
    return true;
  }
  int y = y1 - y0, m = m1 - (m0 + 1);
  if (m < 0) {
    m += 12;
    --y;
  }
  *years = y;
  *months = m + d1 / dim1 + (dim0 - d0) / dim0;
  return true;
}

std::string trsfCol(int n) {
  std::string out;
  for (; n > 0; n = (n - 1) / 26) out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
  return out;
}

bool isAllDigit(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

namespace {

Value difDateYMFn(Runtime&, Args& a) {
  int years = 0;
  double months = 0;
  const bool ok =
      a[0].isDate() && a[1].isDate() && difDateYM(a[0].date(), a[1].date(), &years, &months);
  a.setRef(2, Value::num(years));
  a.setRef(3, Value::num(months));
  return Value::logical(ok);
}

}  // namespace

void registerDefUtils(Registry& reg) {
  reg.add("DIFDATEYM", &difDateYMFn, 2, 4);
  reg.add(
      "TRSFCOL", +[](int n) { return trsfCol(n); });
  reg.add(
      "X_ISALLDIGIT", +[](std::string t) { return isAllDigit(t); });
}

}  // namespace qv::definable
