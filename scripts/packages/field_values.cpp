// The values a package hands over, checked against their field (see
// field_values.h).
#include "scripts/packages/field_values.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/value/date.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::packages {

namespace {

// An empty text is refused, which is what rejects "12." and ".5" in numberOf. The cast is needed
// because isdigit is undefined for negative char values.
bool digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A date written as text; nullopt when it is no real day.
std::optional<Date> dateOf(const std::string& raw) {
  std::string s = trimBlanks(raw);
  // A date picture left unfilled counts as blank. The empty Date returned here is a valid answer,
  // unlike nullopt, which means a refusal.
  if (s.empty() || s == "/  /" || s == "//" || s == "..") return Date{};
  int y = 0, m = 0, d = 0;
  if (s.size() == 8 && digits(s)) {
    y = std::atoi(s.substr(0, 4).c_str());
    m = std::atoi(s.substr(4, 2).c_str());
    d = std::atoi(s.substr(6, 2).c_str());
  } else if (s.size() == 10 && (s[2] == '/' || s[2] == '.') && s[5] == s[2] &&
             digits(s.substr(0, 2)) && digits(s.substr(3, 2)) && digits(s.substr(6, 4))) {
    d = std::atoi(s.substr(0, 2).c_str());
    m = std::atoi(s.substr(3, 2).c_str());
    y = std::atoi(s.substr(6, 4).c_str());
  } else {
    return std::nullopt;
  }
  // The day is turned back into its parts and compared, so a date such as 31/02/2024 is refused
  // whether fromYmd answers with an empty date or with a shifted one.
  Date day = Date::fromYmd(y, m, d);
  int yy = 0, mm = 0, dd = 0;
  if (day.empty()) return std::nullopt;
  day.toYmd(yy, mm, dd);
  if (yy != y || mm != m || dd != d) return std::nullopt;
  return day;
}

// A number written as text: an optional sign, digits, an optional point
// with digits; nullopt for anything else.
std::optional<double> numberOf(const std::string& raw) {
  std::string s = trimBlanks(raw);
  // For "-12.50" i is 1 and the point is at 3, so whole is "12" and frac "50". Without a point
  // frac becomes "0" just to pass the digits check.
  std::size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  std::size_t point = s.find('.', i);
  std::string whole = s.substr(i, point == std::string::npos ? std::string::npos : point - i);
  std::string frac = point == std::string::npos ? std::string("0") : s.substr(point + 1);
  if (!digits(whole) || !digits(frac)) return std::nullopt;
  // strtod also reads exponents, hexadecimal and "inf"; the digit checks above have already kept
  // those out.
  return std::strtod(s.c_str(), nullptr);
}

}  // namespace

std::string badValueMessage(std::string_view field) {
  return "Valoare incorecta in campul " + std::string(field) + " !";
}

std::string quotedValue(const Value& given) {
  std::string text;
  if (given.isText()) {
    text = given.str();
  } else if (given.isNum()) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", given.num());
    text = buf;
  }
  // A text of 200 characters becomes its first 80 plus "...", and one of exactly 80 stays whole.
  if (text.size() > kQuotedWidth) return text.substr(0, kQuotedWidth) + "...";
  return text;
}

std::string badValueMessage(std::string_view field, const Value& given) {
  return "Valoare incorecta in campul " + std::string(field) + ": " + quotedValue(given) + " !";
}

std::optional<Value> checkedValue(const table::FieldDesc& f, const Value& v) {
  switch (f.type) {
    case 'C':
    case 'M': {
      if (v.isNil()) return Value::chr("");
      if (!v.isText()) return std::nullopt;
      // Only the length without trailing blanks counts, but the value is returned with them. A
      // memo has no limit.
      if (f.type == 'C' && rtrimBlanks(v.str()).size() > static_cast<std::size_t>(f.width))
        return std::nullopt;
      return v;
    }
    case 'N': {
      if (v.isNil() || (v.isText() && isBlank(v.str()))) return Value::num(0, f.width, f.dec);
      std::optional<double> n = v.isNum()    ? std::optional<double>(v.num())
                                : v.isText() ? numberOf(v.str())
                                             : std::nullopt;
      // A long enough run of digits overflows strtod to infinity, and a number given directly may
      // be infinite or NaN.
      if (!n || !std::isfinite(*n)) return std::nullopt;
      // Rounding comes before the width check because it can add a digit: in a field of 8 with 2
      // decimals, 99999.996 becomes 100000.00, nine characters, which formatNumber shows as
      // asterisks.
      double r = roundDecimal(*n, f.dec);
      std::string shown = formatNumber(r, f.width, f.dec);
      if (shown.find('*') != std::string::npos) return std::nullopt;
      return Value::num(r, f.width, f.dec);
    }
    case 'D': {
      if (v.isNil() || v.isDate()) return v.isNil() ? Value::date(Date{}) : v;
      if (!v.isText()) return std::nullopt;
      std::optional<Date> d = dateOf(v.str());
      if (!d) return std::nullopt;
      return Value::date(*d);
    }
    case 'L':
      if (v.isNil()) return Value::logical(false);
      if (v.isText()) {
        std::string t = upperTrimmed(v.str());
        if (t == "T" || t == "D" || t == ".T.") return Value::logical(true);
        if (t == "F" || t == "N" || t == ".F." || t.empty()) return Value::logical(false);
        return std::nullopt;
      }
      if (!v.isLogical()) return std::nullopt;
      return v;
    default:
      return std::nullopt;
  }
}

std::string putChecked(table::Table& t, std::string_view field, const Value& v) {
  int pos = t.fieldPos(std::string(field));
  // A missing field gives the same "" as a successful write, so a caller who must know the
  // difference has to check for the field itself.
  if (!pos) return "";
  // Field positions start at 1, the vector at 0.
  std::optional<Value> ok = checkedValue(t.fields()[static_cast<std::size_t>(pos - 1)], v);
  if (!ok) return badValueMessage(field, v);
  Status st = t.put(pos, *ok);
  return st.ok() ? std::string() : badValueMessage(field, v);
}

}  // namespace qv::packages
