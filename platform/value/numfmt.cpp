// Decimal rounding and number formatting (see numfmt.h).
#include "platform/value/numfmt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/value/arith.h"
#include "platform/value/datefmt.h"
#include "platform/value/settings.h"

namespace qv {

namespace {

const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Rounds through the decimal digits: v as 15 significant digits, then half
// away from zero at 10^-dec.
double roundViaDigits(double v, int dec) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
  *res.ptr = '\0';
  // buf: "d.ddddddddddddddde[+-]xx"
  char digits[16];
  int nd = 0;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits[nd++] = *p;
  int exp = std::atoi(p + 1);  // value = d.ddd * 10^exp
  int keep = exp + 1 + dec;    // digits kept before the rounding position
  if (keep < 0) return 0.0;
  if (keep >= nd) return v;
  bool up = digits[keep] >= '5';
  // Build the kept digits as an integer, with a carry.
  char out[20];
  int n = 0;
  out[n++] = '0';
  for (int i = 0; i < keep; ++i) out[n++] = digits[i];
  if (up) {
    int i = n - 1;
    while (i >= 0 && out[i] == '9') out[i--] = '0';
    if (i >= 0) out[i] = static_cast<char>(out[i] + 1);
  }
  std::snprintf(out + n, sizeof out - static_cast<std::size_t>(n), "e%d", -dec);
  double r = std::strtod(out, nullptr);
  return v < 0 ? -r : r;
}

}  // namespace

double roundDecimal(double v, int dec) {
  if (!std::isfinite(v) || v == 0.0) return v;
  if (dec > 22 || dec < -22) return dec > 0 ? v : 0.0;
  double p = kPow10[dec >= 0 ? dec : -dec];
  double x = dec >= 0 ? v * p : v / p;
  double ax = std::fabs(x);
  if (ax >= 4503599627370496.0) return v;  // no fraction left at this scale
  double f = std::floor(ax);
  double frac = ax - f;
  if (std::fabs(frac - 0.5) > 1e-9 * std::max(1.0, ax)) {
    double r = frac > 0.5 ? f + 1.0 : f;
    if (x < 0) r = -r;
    double out = dec >= 0 ? r / p : r * p;
    return out == 0.0 ? 0.0 : out;
  }
  double out = roundViaDigits(v, dec);
  return out == 0.0 ? 0.0 : out;
}

std::string formatNumber(double v, int width, int dec) {
  if (dec < 0) dec = 0;
  if (dec > 30) dec = 30;
  if (width <= 0) width = 10 + (dec > 0 ? dec + 1 : 0);
  std::string s;
  if (!std::isfinite(v)) return std::string(static_cast<std::size_t>(width), '*');
  double r = roundDecimal(v, dec);
  if (r == 0.0) r = 0.0;  // no "-0.00"
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, dec);
  int n = res.ec == std::errc() ? static_cast<int>(res.ptr - buf) : -1;
  if (n < 0 || n > width) return std::string(static_cast<std::size_t>(width), '*');
  s.assign(static_cast<std::size_t>(width - n), ' ');
  s.append(buf, static_cast<std::size_t>(n));
  return s;
}

std::string strDefault(const Value& v) {
  int dec = effectiveDecimals(v);
  if (v.width() > 0) return formatNumber(v.num(), v.width(), dec);
  int width = 10 + (dec > 0 ? dec + 1 : 0);
  std::string s = formatNumber(v.num(), width, dec);
  if (!s.empty() && s[0] == '*') {
    // Not fixed by the source: widen rather than lose the number.
    char buf[400];
    double r = roundDecimal(v.num(), dec);
    int n = std::snprintf(buf, sizeof buf, "%.*f", dec, r == 0.0 ? 0.0 : r);
    if (n > 0) s.assign(buf, static_cast<std::size_t>(n));
  }
  return s;
}

std::string strZero(double v, int width, int dec) {
  std::string s = formatNumber(v, width, dec);
  if (s.empty() || s[0] == '*') return s;
  bool neg = s.find('-') != std::string::npos;
  for (char& c : s)
    if (c == ' ' || c == '-') c = '0';
  if (neg) s[0] = '-';
  return s;
}

Value valText(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  std::string buf;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) buf.push_back(s[i++]);
  while (i < s.size() && s[i] == ' ') ++i;
  bool any = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') buf.push_back(s[i++]), any = true;
  int dec = 0;
  if (i < s.size() && s[i] == '.') {
    buf.push_back(s[i++]);
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') buf.push_back(s[i++]), ++dec, any = true;
  }
  if (!any) return Value::num(0.0, 0, 0);
  return Value::num(std::strtod(buf.c_str(), nullptr), 0, dec);
}

namespace {

struct Picture {
  std::string fn;    // function letters, upper case
  std::string tmpl;  // template
  bool has(char c) const { return fn.find(c) != std::string::npos; }
};

Picture parsePicture(std::string_view pic) {
  Picture p;
  if (!pic.empty() && pic[0] == '@') {
    std::size_t sp = pic.find(' ');
    std::string_view f =
        pic.substr(1, sp == std::string_view::npos ? std::string_view::npos : sp - 1);
    for (char c : f) p.fn.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
    if (sp != std::string_view::npos) p.tmpl.assign(pic.substr(sp + 1));
  } else {
    p.tmpl.assign(pic);
  }
  return p;
}

bool isNumSlot(char c) {
  return c == '9' || c == '#' || c == '*' || c == '$';
}

std::string numberByTemplate(double v, const std::string& t) {
  std::size_t point = t.find('.');
  int dec = 0;
  if (point != std::string::npos)
    for (std::size_t i = point + 1; i < t.size(); ++i)
      if (isNumSlot(t[i])) ++dec;
  double r = roundDecimal(v, dec);
  if (r == 0.0) r = 0.0;
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", dec, std::fabs(r));
  std::string digits(buf);
  std::string ip = digits.substr(0, digits.find('.'));
  std::string fp = dec > 0 ? digits.substr(digits.find('.') + 1) : "";
  bool neg = r < 0;
  std::string out = t;
  std::size_t intEnd = point == std::string::npos ? t.size() : point;
  // Integer part, right to left.
  int slots = 0;
  for (std::size_t i = 0; i < intEnd; ++i)
    if (isNumSlot(t[i])) ++slots;
  if (ip == "0" && slots == 0) ip.clear();  // ".50" where no integer slot holds the zero
  int need = static_cast<int>(ip.size()) + (neg ? 1 : 0);
  if (need > slots) {
    for (char& c : out)
      if (isNumSlot(c) || c == ',') c = '*';
    return out;
  }
  int di = static_cast<int>(ip.size()) - 1;
  bool signPlaced = !neg;
  char lastFill = ' ';
  for (std::size_t k = intEnd; k-- > 0;) {
    char c = t[k];
    if (isNumSlot(c)) {
      char fill = c == '*' ? '*' : (c == '$' ? '$' : ' ');
      if (di >= 0) {
        out[k] = ip[static_cast<std::size_t>(di--)];
      } else if (!signPlaced) {
        out[k] = '-';
        signPlaced = true;
      } else {
        out[k] = fill;
      }
      lastFill = fill;
    } else if (c == ',') {
      // A separator shows only between digits.
      bool digitLeft = di >= 0;
      out[k] = digitLeft ? ',' : lastFill;
    }
  }
  if (point != std::string::npos) {
    std::size_t fi = 0;
    for (std::size_t k = point + 1; k < t.size(); ++k)
      if (isNumSlot(t[k])) out[k] = fi < fp.size() ? fp[fi++] : '0';
  }
  return out;
}

std::string transformNumber(const Value& v, const Picture& p) {
  double d = v.num();
  std::string s;
  if (p.has('Z') && d == 0.0) {
    std::size_t w = p.tmpl.empty() ? strDefault(v).size() : p.tmpl.size();
    return std::string(w, ' ');
  }
  bool paren = p.has('(') && d < 0;
  if (p.tmpl.empty()) {
    s = strDefault(paren ? Value::num(-d, v.width(), v.decimals()) : v);
  } else {
    s = numberByTemplate(paren ? -d : d, p.tmpl);
  }
  if (paren) {
    std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) first = s.size();
    if (first > 0) {
      s[first - 1] = '(';
      s += ')';
    } else {
      s = "(" + s + ")";
    }
  }
  if (p.has('E')) {
    for (char& c : s) c = c == '.' ? ',' : (c == ',' ? '.' : c);
  }
  if (p.has('B')) {
    std::size_t first = s.find_first_not_of(' ');
    if (first != std::string::npos && first > 0) s = s.substr(first) + std::string(first, ' ');
  }
  if (p.has('C') && d > 0) s += " CR";
  if (p.has('X') && d < 0) s += " DB";
  return s;
}

std::string transformText(const std::string& src, const Picture& p) {
  bool upper = p.has('!');
  auto upc = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  std::string out;
  if (p.tmpl.empty()) {
    out = src;
    if (upper)
      for (char& c : out) c = upc(c);
  } else {
    bool insert = p.has('R');
    std::size_t si = 0;
    for (char t : p.tmpl) {
      char tu = upc(t);
      bool slot = tu == 'X' || tu == '9' || tu == '#' || tu == 'A' || tu == 'N' || tu == '!' ||
                  tu == 'L' || tu == 'Y';
      if (slot) {
        char c = si < src.size() ? src[si] : ' ';
        ++si;
        if (tu == '!' || upper) c = upc(c);
        out.push_back(c);
      } else {
        out.push_back(t);
        if (!insert) ++si;
      }
    }
  }
  std::size_t sPos = p.fn.find('S');
  if (sPos != std::string::npos) {
    int n = std::atoi(p.fn.c_str() + sPos + 1);
    if (n > 0 && static_cast<std::size_t>(n) < out.size()) out.resize(static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace

std::string transform(const Value& v, std::string_view picture) {
  Picture p = parsePicture(picture);
  switch (v.type()) {
    case Type::Numeric:
      return transformNumber(v, p);
    case Type::Character:
    case Type::Memo:
      return transformText(v.str(), p);
    case Type::Date:
      if (p.has('E')) return dtocFormat(v.date(), "dd/mm/yy");
      return dtoc(v.date());
    case Type::Logical: {
      bool yn = p.tmpl.find_first_of("Yy") != std::string::npos;
      return std::string(1, v.logical() ? (yn ? 'Y' : 'T') : (yn ? 'N' : 'F'));
    }
    default:
      return "";
  }
}

}  // namespace qv
