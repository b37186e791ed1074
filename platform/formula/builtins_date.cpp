// Built-in date and time functions of the formula language.
//
// Layer: platform/formula. DTOC/CTOD follow the run's date format and
// epoch (settings.h); DTOS/STOD use "yyyymmdd"; the empty date prints as
// blanks between the format's separators.
//   DATE TIME SECONDS DTOC CTOD DTOS STOD YEAR MONTH DAY DOW
#include <ctime>

#include <sys/time.h>

#include "platform/formula/runtime_internal.h"
#include "platform/os/sysdeps.h"
#include "platform/value/datefmt.h"

namespace qv {

namespace {

std::tm localNow(double* secs = nullptr) {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::time_t t = tv.tv_sec;
  std::tm tm{};
  sys::localTime(t, &tm);
  if (secs) *secs = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + tv.tv_usec / 1e6;
  return tm;
}

Date today() {
  std::tm tm = localNow();
  return Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::string time_() {
  std::tm tm = localNow();
  char b[16];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return b;
}

Value seconds_(Runtime&, Args&) {
  double s = 0;
  localNow(&s);
  return Value::num(static_cast<double>(static_cast<long long>(s * 100)) / 100, 0, 2);
}

std::string dtoc_(Date d) {
  return dtoc(d);
}
Value ctod_(Runtime& rt, Args& a) {
  if (!a[0].isText()) return rt.raise(ErrorKind::Argument, 1119, "Argument error", "CTOD", {a[0]});
  return Value::date(ctod(a[0].str()));
}
std::string dtos_(Date d) {
  return dtos(d);
}
Date stod_(std::string_view s) {
  return stod(s);
}
// The parts of a date carry the widths STR() shows them with: 5 for the
// year, 3 for the month, the day and the weekday. Anything but a date is an
// argument error.
template <int Code>
Value datePart(Runtime& rt, Args& a, const char* fn, int width, int (Date::*part)() const) {
  if (!a[0].isDate()) return rt.raise(ErrorKind::Argument, Code, "Argument error", fn, {a[0]});
  return Value::num((a[0].date().*part)(), width, 0);
}
Value year_(Runtime& rt, Args& a) {
  return datePart<1112>(rt, a, "YEAR", 5, &Date::year);
}
Value month_(Runtime& rt, Args& a) {
  return datePart<1113>(rt, a, "MONTH", 3, &Date::month);
}
Value day_(Runtime& rt, Args& a) {
  return datePart<1114>(rt, a, "DAY", 3, &Date::dayOfMonth);
}
Value dow_(Runtime& rt, Args& a) {
  return datePart<1115>(rt, a, "DOW", 3, &Date::dow);
}

}  // namespace

void registerDateTimeFunctions(Registry& reg) {
  reg.add("DATE", &today);
  reg.add("TIME", &time_);
  reg.add("SECONDS", &seconds_, 0, 0);
  reg.add("DTOC", &dtoc_);
  reg.add("CTOD", &ctod_);
  reg.add("DTOS", &dtos_);
  reg.add("STOD", &stod_);
  reg.add("YEAR", &year_);
  reg.add("MONTH", &month_);
  reg.add("DAY", &day_);
  reg.add("DOW", &dow_);
}

}  // namespace qv
