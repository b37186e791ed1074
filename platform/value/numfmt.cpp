// Decimal rounding and number formatting (see numfmt.h).
#include "platform/value/numfmt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/value/arith.h"
#include "platform/value/datefmt.h"
#include "platform/value/settings.h"

namespace qv {

namespace {

const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The first n (at most 17) significant digits of |v| (v finite, not 0):
// d[0..n-1] and the power of ten of the first one.
struct Digits {
  char d[17];
  int exp;
};

Digits digitsOf(double v, int n = 15) {
  char buf[48];
  auto res =
      std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, n - 1);
  // buf: "d.ddd...de[+-]xx"
  Digits g;
  g.d[0] = buf[0];
  std::memcpy(g.d + 1, buf + 2, static_cast<std::size_t>(n - 1));
  int e = 0;
  const char* p = buf + n + 2;  // after the 'e'
  bool neg = *p == '-';
  for (++p; p < res.ptr; ++p) e = e * 10 + (*p - '0');
  g.exp = neg ? -e : e;
  return g;
}

// The rounding through the decimal digits, for values the binary scaling
// cannot decide (a tie or a cut within a relative 1e-9 of a unit).
double roundViaDigits(double v, int dec, RoundMode mode) {
  Digits g = digitsOf(v);
  int keep = g.exp + 1 + dec;  // digits kept before the rounding position
  if (keep >= 15) return v;
  bool up = false;
  if (mode == RoundMode::HalfAway) {
    up = keep >= 0 && g.d[keep] >= '5';
  } else if (mode == RoundMode::AwayFromZero) {
    for (int i = keep < 0 ? 0 : keep; i < 15 && !up; ++i) up = g.d[i] != '0';
  }
  if (keep < 0 && !up) return 0.0;
  // The kept digits as an integer, with the carry, times 10^-dec.
  char out[24];
  int n = 0;
  out[n++] = '0';
  for (int i = 0; i < keep; ++i) out[n++] = g.d[i];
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

double roundDecimal(double v, int dec, RoundMode mode) {
  if (!std::isfinite(v) || v == 0.0) return v;
  if (dec > 22 || dec < -22) return dec > 0 ? v : 0.0;
  double p = kPow10[dec >= 0 ? dec : -dec];
  double x = dec >= 0 ? v * p : v / p;
  double ax = std::fabs(x);
  if (ax >= 4503599627370496.0) return v;  // no fraction left at this scale
  double f = std::floor(ax);
  double frac = ax - f;
  double tol = 1e-9 * (ax > 1.0 ? ax : 1.0);
  // Far from the point where the decimal digits would decide: the scaled
  // binary value is on the same side as the decimal one.
  double r = -1.0;
  switch (mode) {
    case RoundMode::HalfAway:
      if (std::fabs(frac - 0.5) > tol) r = frac > 0.5 ? f + 1.0 : f;
      break;
    case RoundMode::TowardZero:
      if (frac > tol && 1.0 - frac > tol) r = f;
      break;
    case RoundMode::AwayFromZero:
      if (frac > tol && 1.0 - frac > tol) r = f + 1.0;
      break;
  }
  double out;
  if (r >= 0.0) {
    if (x < 0) r = -r;
    out = dec >= 0 ? r / p : r * p;
  } else {
    out = roundViaDigits(v, dec, mode);
  }
  return out == 0.0 ? 0.0 : out;
}

std::string decimalText(double v, int dec) {
  if (dec < 0) dec = 0;
  double r = std::fabs(roundDecimal(v, dec));
  char buf[420];
  // Up to 16 significant digits the fixed text of the binary value is the
  // decimal one.
  if (dec <= 16 && r < kPow10[16 - dec]) {
    auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, dec);
    return std::string(buf, res.ptr);
  }
  std::string s;
  if (r == 0.0 || !std::isfinite(r)) {
    s = "0";
    if (dec > 0) s += "." + std::string(static_cast<std::size_t>(dec), '0');
    return s;
  }
  Digits g = digitsOf(r, 16);
  auto digitAt = [&](int pow) {  // the digit of 10^pow
    int i = g.exp - pow;
    return i >= 0 && i < 16 ? g.d[i] : '0';
  };
  if (g.exp < 0) s = "0";
  for (int pw = g.exp; pw >= 0; --pw) s.push_back(digitAt(pw));
  if (dec > 0) {
    s.push_back('.');
    for (int pw = -1; pw >= -dec; --pw) s.push_back(digitAt(pw));
  }
  return s;
}

std::string formatNumber(double v, int width, int dec) {
  if (dec < 0) dec = 0;
  if (dec > 30) dec = 30;
  if (width <= 0) width = defaultWidth(v, dec);
  if (!std::isfinite(v)) return std::string(static_cast<std::size_t>(width), '*');
  std::string digits = decimalText(v, dec);
  bool neg = v < 0 && digits.find_first_not_of("0.") != std::string::npos;  // no "-0.00"
  int n = static_cast<int>(digits.size()) + (neg ? 1 : 0);
  if (n > width) return std::string(static_cast<std::size_t>(width), '*');
  std::string s(static_cast<std::size_t>(width - n), ' ');
  if (neg) s.push_back('-');
  s += digits;
  return s;
}

int defaultWidth(double v, int dec) {
  if (dec < 0) dec = 0;
  int intWidth = 10;
  if (!std::isfinite(v)) {
    intWidth = 20;  // asterisks all along
  } else if (std::fabs(v) >= 999999999.5) {
    // The integer part with its sign past 10 positions: 20 of them (a
    // wider one shows as asterisks).
    std::string t = decimalText(v, dec);
    int digits = static_cast<int>(dec > 0 ? t.find('.') : t.size()) + (v < 0 ? 1 : 0);
    if (digits > 10) intWidth = 20;
  }
  return intWidth + (dec > 0 ? dec + 1 : 0);
}

std::string strDefault(const Value& v) {
  int dec = effectiveDecimals(v);
  if (v.width() <= 0) return formatNumber(v.num(), defaultWidth(v.num(), dec), dec);
  std::string s = formatNumber(v.num(), v.width(), dec);
  if (s[0] != '*') return s;
  // Wider than the text it was read from ("-.1" gives "-0.1"): shown whole.
  std::string digits = decimalText(v.num(), dec);
  return (v.num() < 0 && digits.find_first_not_of("0.") != std::string::npos ? "-" : "") + digits;
}

namespace {

// STR's text with its blanks as zeros and the sign, if any, in front.
std::string zeroFilled(std::string s) {
  if (s.empty() || s[0] == '*') return s;
  bool neg = s.find('-') != std::string::npos;
  for (char& c : s)
    if (c == ' ' || c == '-') c = '0';
  if (neg) s[0] = '-';
  return s;
}

}  // namespace

std::string strZero(double v, int width, int dec) {
  return zeroFilled(formatNumber(v, width, dec));
}

std::string strZero(const Value& v) {
  return zeroFilled(strDefault(v));
}

Value valText(std::string_view s) {
  int width = static_cast<int>(s.size() > 255 ? 255 : s.size());
  int dec = 0;
  if (std::size_t point = s.find('.'); point != std::string_view::npos)
    dec = static_cast<int>(s.size() - point - 1);
  if (dec > 0 && dec >= width) dec = width - 1;
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  char buf[64];
  std::size_t n = 0;
  auto put = [&](char c) {
    if (n < sizeof buf - 1) buf[n++] = c;
  };
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) put(s[i++]);
  bool any = false;
  int exp10 = 0;  // integer digits beyond the buffer
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    if (n < sizeof buf - 1)
      put(s[i]);
    else
      ++exp10;
    ++i, any = true;
  }
  if (i < s.size() && s[i] == '.') {
    put(s[i++]);
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') put(s[i++]), any = true;
  }
  if (!any) return Value::num(0.0, width, dec);
  buf[n] = '\0';
  double d = std::strtod(buf, nullptr);
  if (exp10 > 0) d *= std::pow(10.0, exp10);
  return Value::num(d == 0.0 ? 0.0 : d, width, dec);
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

// The run's date format as a template: its letters become digit places and
// its separators stay ("dd.mm.yy" gives "99.99.99"). "@D" lays a number or
// a text out by it, and so does "@E" a text.
std::string datePicture() {
  std::string t = runSettings().dateFormat;
  for (char& c : t) {
    char l = static_cast<char>(c | 0x20);
    if (l == 'd' || l == 'm' || l == 'y') c = '9';
  }
  return t;
}

bool isNumSlot(char c) {
  return c == '9' || c == '#' || c == '*' || c == '$';
}

// euro ("@E"): the separators written between digits are points and the
// decimal point a comma; every other character of the template stays.
std::string numberByTemplate(double v, const std::string& t, bool euro) {
  const char group = euro ? '.' : ',', decimalPoint = euro ? ',' : '.';
  std::size_t point = t.find('.');
  int dec = 0;
  if (point != std::string::npos)
    for (std::size_t i = point + 1; i < t.size(); ++i)
      if (isNumSlot(t[i])) ++dec;
  std::string digits = decimalText(v, dec);
  std::size_t dot = digits.find('.');
  std::string ip = digits.substr(0, dot);
  std::string fp = dot == std::string::npos ? "" : digits.substr(dot + 1);
  bool neg = v < 0 && digits.find_first_not_of("0.") != std::string::npos;
  std::string out = t;
  std::size_t intEnd = point == std::string::npos ? t.size() : point;
  // Integer part, right to left.
  int slots = 0;
  for (std::size_t i = 0; i < intEnd; ++i)
    if (isNumSlot(t[i])) ++slots;
  if (ip == "0" && slots == 0) ip.clear();  // ".50" where no integer slot holds the zero
  int need = static_cast<int>(ip.size()) + (neg ? 1 : 0);
  if (need > slots) {
    // Asterisks in every digit position and between them; separators left
    // of them and the characters after the decimal point stay.
    std::size_t firstSlot = t.find_first_of("9#*$");
    for (std::size_t k = 0; k < out.size(); ++k) {
      if (isNumSlot(out[k]) || (out[k] == ',' && k > firstSlot && k < intEnd)) out[k] = '*';
      if (k == point) out[k] = decimalPoint;
    }
    return out;
  }
  int di = static_cast<int>(ip.size()) - 1;
  bool signPlaced = !neg;
  std::vector<std::size_t> leading;  // separators left of every digit
  bool placed = false;               // a digit stands right of k
  for (std::size_t k = intEnd; k-- > 0;) {
    char c = t[k];
    if (isNumSlot(c)) {
      char fill = c == '*' ? '*' : (c == '$' ? '$' : ' ');
      if (di >= 0) {
        out[k] = ip[static_cast<std::size_t>(di--)];
        placed = true;
      } else if (!signPlaced) {
        out[k] = '-';
        signPlaced = true;
      } else {
        out[k] = fill;
      }
    } else if (c == ',') {
      // A separator shows between digits; the sign takes it when the digits
      // begin just right of it.
      if (di >= 0) {
        out[k] = placed ? group : ',';  // one right of every digit stays as written
      } else if (!signPlaced) {
        out[k] = '-';
        signPlaced = true;
      } else {
        leading.push_back(k);
      }
    }
  }
  // A separator left of every digit repeats what stands left of it (a fill
  // character, a literal); it stays a separator at the field's start (as
  // written) or after a digit written in the picture (as between digits).
  for (std::size_t i = leading.size(); i-- > 0;) {
    std::size_t k = leading[i];
    char left = k == 0 ? ',' : out[k - 1];
    out[k] = left >= '0' && left <= '9' ? group : left;
  }
  if (point != std::string::npos) {
    out[point] = decimalPoint;
    std::size_t fi = 0;
    // A comma among the decimals stays after a digit and repeats any other
    // character left of it.
    for (std::size_t k = point + 1; k < t.size(); ++k)
      if (isNumSlot(t[k]))
        out[k] = fi < fp.size() ? fp[fi++] : '0';
      else if (t[k] == ',' && (out[k - 1] < '0' || out[k - 1] > '9'))
        out[k] = out[k - 1];
  }
  return out;
}

// The text of a negative number under "@(" or "@)": the parentheses stand
// for the sign. "@(" takes the field's first position for "(" (the digits
// keep the others, asterisks when they need it); "@)" puts "(" on the last
// blank before the digits, so fill characters and literals stay outside it.
// tmpl: the picture's template ("" for none), telling digits written in it
// from the number's.
void parenthesize(std::string& s, bool atEdge, const std::string& tmpl) {
  if (s.empty()) {
    s = "(";
  } else if (atEdge) {
    s[0] = '(';
  } else {
    std::size_t digit = s.find_first_of("0123456789");
    while (digit != std::string::npos && digit < tmpl.size() && !isNumSlot(tmpl[digit]))
      digit = s.find_first_of("0123456789", digit + 1);
    std::size_t blank =
        digit == std::string::npos || digit == 0 ? std::string::npos : s.rfind(' ', digit - 1);
    if (blank != std::string::npos)
      s[blank] = '(';
    else if (s[0] < '0' || s[0] > '9')
      s[0] = '(';
    else
      s.insert(s.begin(), '(');
  }
  s += ')';
}

std::string transformNumber(const Value& v, const Picture& p) {
  double d = v.num();
  if (p.has('Z') && d == 0.0) {
    std::size_t w = p.tmpl.empty() ? strDefault(v).size() : p.tmpl.size();
    return std::string(w, ' ');
  }
  bool paren = (p.has('(') || p.has(')')) && d < 0;
  bool atEdge = paren && p.has('(');
  bool debit = p.has('X') && d < 0;
  // Parentheses and " DB" stand for the sign: the digits show without it,
  // in the field the signed number would have.
  double shown = paren || debit ? -d : d;
  std::string s;
  if (p.has('D')) {
    s = numberByTemplate(shown, datePicture(), false);
  } else if (p.tmpl.empty()) {
    int dec = effectiveDecimals(v);
    int width = v.width() > 0 ? v.width() : defaultWidth(d, dec);
    s = formatNumber(shown, width, dec);
    if (atEdge && !s.empty() && s[0] != ' ') s.assign(s.size(), '*');
  } else {
    std::string t = p.tmpl;
    if (atEdge) t[0] = '(';  // no digit there
    s = numberByTemplate(shown, t, p.has('E'));
  }
  if (paren) parenthesize(s, atEdge, p.tmpl);
  if (p.has('E') && p.tmpl.empty()) {
    for (char& c : s) c = c == '.' ? ',' : c;
  }
  if (p.has('B')) {
    std::size_t first = s.find_first_not_of(' ');
    if (first != std::string::npos && first > 0) s = s.substr(first) + std::string(first, ' ');
  }
  if (p.has('C') && d > 0) s += " CR";
  if (debit) s += " DB";
  return s;
}

// A text under "@D" or "@E" takes the date format's separators in their
// places, cut to the text's length; "@E" then swaps the first two fields
// (characters 1-2 and 4-5) as from month/day to day/month.
std::string transformText(const std::string& src, Picture p) {
  bool asDate = p.has('D') || p.has('E');
  if (asDate) {
    p.tmpl = datePicture();
    p.fn.erase(std::remove(p.fn.begin(), p.fn.end(), 'R'), p.fn.end());
  }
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
    int slots = 0;
    for (char t : p.tmpl) {
      char tu = upc(t);
      bool slot = tu == 'X' || tu == '9' || tu == '#' || tu == 'A' || tu == 'N' || tu == '!' ||
                  tu == 'L' || tu == 'Y';
      if (slot) {
        char c = si < src.size() ? src[si] : ' ';
        ++si;
        if (tu == '!' || upper) c = upc(c);
        if (tu == 'Y') c = upc(c) == 'Y' || upc(c) == 'T' ? 'Y' : 'N';
        out.push_back(c);
        ++slots;
      } else {
        out.push_back(t);
        if (!insert) ++si;
      }
    }
    // Literals only, inserted: the text follows them.
    if (insert && slots == 0) {
      std::string rest = src;
      if (upper)
        for (char& c : rest) c = upc(c);
      out += rest;
    }
  }
  if (asDate) {
    if (out.size() > src.size()) out.resize(src.size());
    if (p.has('E') && out.size() >= 5) {
      std::swap(out[0], out[3]);
      std::swap(out[1], out[4]);
    }
  }
  if (p.has('B')) {
    std::size_t first = out.find_first_not_of(' ');
    if (first != std::string::npos && first > 0) out = out.substr(first) + std::string(first, ' ');
  }
  std::size_t sPos = p.fn.find('S');
  if (sPos != std::string::npos) {
    int n = std::atoi(p.fn.c_str() + sPos + 1);
    if (n > 0 && static_cast<std::size_t>(n) < out.size()) out.resize(static_cast<std::size_t>(n));
  }
  return out;
}

// A logical: without "@R" the template's first character alone ("Y" gives
// Y/N, "L" and "#" T/F, any other shows as written); with "@R" the first of
// those places takes the value, later ones are blanks and other characters
// stay, the value following them when there is no such place. Under "@D"
// or "@E" the template is the date format's.
std::string transformLogical(bool b, const Picture& p) {
  std::string t = p.has('D') || p.has('E') ? datePicture() : p.tmpl;
  auto valueAt = [b](char c) -> char {
    char u = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (u == 'Y') return b ? 'Y' : 'N';
    if (u == 'L' || u == '#') return b ? 'T' : 'F';
    return 0;
  };
  if (!p.has('R')) {
    if (t.empty()) return b ? "T" : "F";
    char c = valueAt(t[0]);
    return std::string(1, c ? c : t[0]);
  }
  std::string out;
  bool placed = false;
  for (char c : t) {
    char shown = valueAt(c);
    out += !shown ? c : (placed ? ' ' : shown);
    placed = placed || shown;
  }
  if (!placed) out += b ? 'T' : 'F';
  return out;
}

std::string transformAny(const Value& v, const Picture& p) {
  switch (v.type()) {
    case Type::Numeric:
      return transformNumber(v, p);
    case Type::Character:
    case Type::Memo:
      return transformText(v.str(), p);
    case Type::Date: {
      if (!p.has('E')) return dtoc(v.date());
      // Day, month, year whatever the run's order; its century setting holds.
      bool century = runSettings().dateFormat.find("yyyy") != std::string::npos ||
                     runSettings().dateFormat.find("YYYY") != std::string::npos;
      return dtocFormat(v.date(), century ? "dd/mm/yyyy" : "dd/mm/yy");
    }
    case Type::Logical:
      return transformLogical(v.logical(), p);
    default:
      return "";
  }
}

}  // namespace

std::string transform(const Value& v, std::string_view picture) {
  Picture p = parsePicture(picture);
  std::string s = transformAny(v, p);
  // "@Z" blanks a zero number, and any value that is not a number.
  if (p.has('Z') && v.type() != Type::Numeric) s.assign(s.size(), ' ');
  return s;
}

}  // namespace qv
