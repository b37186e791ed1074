// Built-in text functions of the formula language.
//
// Layer: platform/formula. Texts are raw bytes in the host code page;
// UPPER, LOWER and the ISxxx letter tests know the ASCII letters and the
// Romanian ones of the code page (text.h). Positions are 1-based;
// out-of-range positions and counts give empty or shortened results, never
// errors, as stored formulas expect; RIGHT, RAT, STUFF and the ISxxx tests
// answer "", 0 or .F. for arguments of a wrong kind, as the xBase family
// does, where the others raise an argument error. ALLTRIM cuts blanks only.
//   LEN SUBSTR LEFT RIGHT AT RAT UPPER LOWER ALLTRIM TRIM RTRIM LTRIM
//   PADL PADR PADC PAD SPACE REPLICATE STRTRAN STUFF ASC CHR ISDIGIT ISALPHA
//   ISUPPER ISLOWER MEMOLINE MLCOUNT
#include <algorithm>
#include <cctype>

#include "platform/formula/runtime_internal.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv {

namespace {

using Str = std::string;

// The text PADx and friends pad: numbers as STR, dates as DTOC; anything
// else (NIL, a logical) pads to "" (see padded()).
Str asText(const Value& v) {
  switch (v.type()) {
    case Type::Character:
    case Type::Memo:
      return v.str();
    case Type::Numeric: {
      Str s = strDefault(v);
      std::size_t f = s.find_first_not_of(' ');
      return f == Str::npos ? s : s.substr(f);
    }
    case Type::Date:
      return dtoc(v.date());
    default:
      return "";
  }
}

// PADx pads texts, numbers and dates; anything else gives "".
bool padded(const Value& v) {
  return v.isText() || v.isNum() || v.isDate();
}

Value len(Runtime& rt, Args& a) {
  const Value& v = a[0];
  if (v.isText()) return Value::num(static_cast<double>(v.str().size()), 0, 0);
  if (v.isArray()) return Value::num(static_cast<double>(v.arrayRef()->items.size()), 0, 0);
  if (v.isHash()) return Value::num(static_cast<double>(v.hashRef()->entries.size()), 0, 0);
  return rt.raise(ErrorKind::Argument, 1111, "Argument error", "LEN", {v});
}

Value substr(Runtime& rt, Args& a) {
  if (!a[0].isText() || !a[1].isNum() || !(a[2].isNil() || a[2].isNum()))
    return rt.raise(ErrorKind::Argument, 1110, "Argument error", "SUBSTR", {a[0], a[1], a[2]});
  const Str& s = a[0].str();
  long n = static_cast<long>(s.size());
  long start = static_cast<long>(a[1].num());
  if (start < 0) start = n + start + 1;
  if (start < 1) start = 1;
  if (start > n) return Value::chr("");
  long count = a[2].isNil() ? n - start + 1 : static_cast<long>(a[2].num());
  if (count <= 0) return Value::chr("");
  count = std::min(count, n - start + 1);
  return Value::chr(std::string_view(s).substr(static_cast<std::size_t>(start - 1),
                                               static_cast<std::size_t>(count)));
}

Str left(std::string_view s, long n) {
  if (n <= 0) return "";
  return Str(s.substr(0, static_cast<std::size_t>(n)));
}

// RIGHT of anything but a text and a count is "", never an error.
Value right(Runtime&, Args& a) {
  if (!a[0].isText() || !a[1].isNum() || a[1].num() < 1) return Value::chr("");
  const Str& s = a[0].str();
  std::size_t k =
      a[1].num() >= static_cast<double>(s.size()) ? s.size() : static_cast<std::size_t>(a[1].num());
  return Value::chr(std::string_view(s).substr(s.size() - k));
}

double at(std::string_view needle, std::string_view hay) {
  if (needle.empty()) return 0;
  std::size_t p = hay.find(needle);
  return p == std::string_view::npos ? 0 : static_cast<double>(p + 1);
}

// RAT of anything but two texts is 0, never an error.
double rat(const Value& n, const Value& h) {
  if (!n.isText() || !h.isText()) return 0;
  std::string_view needle = n.str(), hay = h.str();
  if (needle.empty()) return 0;
  std::size_t p = hay.rfind(needle);
  return p == std::string_view::npos ? 0 : static_cast<double>(p + 1);
}

Value upper(Runtime& rt, Args& a) {
  if (!a[0].isText()) return rt.raise(ErrorKind::Argument, 1102, "Argument error", "UPPER", {a[0]});
  Str s = upperText(a[0].str());
  return a[0].isMemo() ? Value::memo(std::move(s)) : Value::chr(std::move(s));
}

Value lower(Runtime& rt, Args& a) {
  if (!a[0].isText()) return rt.raise(ErrorKind::Argument, 1103, "Argument error", "LOWER", {a[0]});
  Str s = lowerText(a[0].str());
  return a[0].isMemo() ? Value::memo(std::move(s)) : Value::chr(std::move(s));
}

// TRIM and RTRIM take off blanks only; LTRIM tabs and line ends too.
Str rtrim(std::string_view s) {
  return rtrimBlanks(s);
}
Str ltrim(std::string_view s) {
  return ltrimBlanks(s, kWhite);
}
// ALLTRIM: LTRIM's blanks on the left, TRIM's on the right; anything but a
// text is an argument error.
Value alltrim(Runtime& rt, Args& a) {
  if (!a[0].isText())
    return rt.raise(ErrorKind::Argument, 2022, "Argument error", "ALLTRIM", {a[0]});
  return Value::chr(ltrimBlanks(rtrimView(a[0].str()), kWhite));
}

char fillOf(const Value& v) {
  return v.isText() && !v.str().empty() ? v.str()[0] : ' ';
}

Value padr(Runtime&, Args& a) {
  if (!padded(a[0])) return Value::chr("");
  Str s = asText(a[0]);
  long n = a[1].isNum() ? static_cast<long>(a[1].num()) : 0;
  if (n < 0) n = 0;
  s.resize(static_cast<std::size_t>(n), fillOf(a[2]));
  return Value::chr(std::move(s));
}

Value padl(Runtime&, Args& a) {
  if (!padded(a[0])) return Value::chr("");
  Str s = asText(a[0]);
  long n = a[1].isNum() ? static_cast<long>(a[1].num()) : 0;
  if (n < 0) n = 0;
  std::size_t w = static_cast<std::size_t>(n);
  if (s.size() >= w) return Value::chr(s.substr(0, w));
  return Value::chr(Str(w - s.size(), fillOf(a[2])) + s);
}

Value padc(Runtime&, Args& a) {
  if (!padded(a[0])) return Value::chr("");
  Str s = asText(a[0]);
  long n = a[1].isNum() ? static_cast<long>(a[1].num()) : 0;
  if (n < 0) n = 0;
  std::size_t w = static_cast<std::size_t>(n);
  if (s.size() >= w) return Value::chr(s.substr(0, w));
  std::size_t lead = (w - s.size()) / 2;
  char f = fillOf(a[2]);
  return Value::chr(Str(lead, f) + s + Str(w - s.size() - lead, f));
}

Str space(long n) {
  return n > 0 ? Str(static_cast<std::size_t>(std::min(n, 65535L)), ' ') : Str();
}

Str replicate(std::string_view s, long n) {
  Str out;
  if (n <= 0 || s.empty()) return out;
  if (static_cast<double>(s.size()) * static_cast<double>(n) > 16e6)
    n = static_cast<long>(16e6 / static_cast<double>(s.size()));
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) out.append(s);
  return out;
}

Value strtran(Runtime& rt, Args& a) {
  if (!a[0].isText() || !a[1].isText())
    return rt.raise(ErrorKind::Argument, 1126, "Argument error", "STRTRAN", {a[0], a[1]});
  const Str& s = a[0].str();
  const Str& from = a[1].str();
  Str to = a[2].isText() ? a[2].str() : "";
  long start = a[3].isNum() ? static_cast<long>(a[3].num()) : 1;
  long count = a[4].isNum() ? static_cast<long>(a[4].num()) : -1;
  if (from.empty()) return a[0];
  Str out;
  std::size_t i = 0;
  long seen = 0, done = 0;
  while (i < s.size()) {
    std::size_t p = s.find(from, i);
    if (p == Str::npos) break;
    ++seen;
    if (seen >= start && (count < 0 || done < count)) {
      out.append(s, i, p - i).append(to);
      ++done;
    } else {
      out.append(s, i, p - i + from.size());
    }
    i = p + from.size();
  }
  out.append(s, std::min(i, s.size()), Str::npos);
  return Value::chr(std::move(out));
}

// STUFF of a wrong kind of argument is "", never an error.
Value stuff(Runtime&, Args& a) {
  auto numOrNil = [&](int i) { return a[i].isNum() || a[i].isNil(); };
  if (!a[0].isText() || !numOrNil(1) || !numOrNil(2) || !(a[3].isText() || a[3].isNil()))
    return Value::chr("");
  std::string_view s = a[0].str(), ins = a[3].str();
  double fs = std::clamp(std::trunc(a[1].num()), -1e9, 1e9);
  double fd = std::clamp(std::trunc(a[2].num()), -1e9, 1e9);
  long start = static_cast<long>(fs), del = static_cast<long>(fd);
  long n = static_cast<long>(s.size());
  // A start below 1 is the text's end when negative, its start when 0; a
  // negative count deletes the whole rest.
  if (start < 0) start = n + 1;
  if (start < 1) start = 1;
  if (start > n + 1) start = n + 1;
  if (del < 0 || del > n - start + 1) del = n - start + 1;
  Str out(s.substr(0, static_cast<std::size_t>(start - 1)));
  out.append(ins);
  out.append(s.substr(static_cast<std::size_t>(start - 1 + del)));
  return Value::chr(std::move(out));
}

double asc(std::string_view s) {
  return s.empty() ? 0 : static_cast<unsigned char>(s[0]);
}
Value chr(Runtime& rt, Args& a) {
  if (!a[0].isNum()) return rt.raise(ErrorKind::Argument, 1104, "Argument error", "CHR", {a[0]});
  long n = static_cast<long>(std::fmod(std::trunc(a[0].num()), 256.0));
  return Value::chr(Str(1, static_cast<char>(static_cast<unsigned char>((n + 256) % 256))));
}
// ISDIGIT and friends test the first character of a text; anything else
// is .F., never an error.
char first(const Value& v) {
  return v.isText() && !v.str().empty() ? v.str()[0] : '\0';
}
bool isdigit_(const Value& v) {
  char c = first(v);
  return c >= '0' && c <= '9';
}
bool isalpha_(const Value& v) {
  return isLetterText(first(v));
}
bool isupper_(const Value& v) {
  return isUpperText(first(v));
}
bool islower_(const Value& v) {
  return isLowerText(first(v));
}

// Word-wrapped lines of a memo: hard line ends (CR LF, LF, CR) break; a
// line longer than the width breaks at its last blank (or hard at the width
// when wrapping is off or there is no blank). Tabs expand to tab stops.
std::vector<Str> memoLines(std::string_view s, long width, long tab, bool wrap) {
  std::vector<Str> lines;
  if (width < 4) width = 4;
  if (width > 254) width = 254;
  if (tab < 1) tab = 4;
  Str cur;
  auto flush = [&]() { lines.push_back(cur), cur.clear(); };
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      flush();
      continue;
    }
    if (c == '\t') {
      do cur.push_back(' ');
      while (static_cast<long>(cur.size()) % tab != 0 && static_cast<long>(cur.size()) < width);
    } else {
      cur.push_back(c);
    }
    if (static_cast<long>(cur.size()) > width) {
      std::size_t brk = wrap ? cur.rfind(' ', static_cast<std::size_t>(width)) : Str::npos;
      if (brk == Str::npos || brk == 0) {
        Str rest = cur.substr(static_cast<std::size_t>(width));
        cur.resize(static_cast<std::size_t>(width));
        flush();
        cur = rest;
      } else {
        Str rest = cur.substr(brk + 1);
        cur.resize(brk);
        flush();
        cur = rest;
      }
    }
  }
  if (!cur.empty()) flush();
  return lines;
}

Str memoline(std::string_view s, std::optional<long> width, std::optional<long> line,
             std::optional<long> tab, std::optional<bool> wrap) {
  long w = width.value_or(79);
  auto lines = memoLines(s, w, tab.value_or(4), wrap.value_or(true));
  long n = line.value_or(1);
  Str out =
      n >= 1 && n <= static_cast<long>(lines.size()) ? lines[static_cast<std::size_t>(n - 1)] : "";
  if (w < 4) w = 4;
  if (w > 254) w = 254;
  out.resize(static_cast<std::size_t>(w), ' ');
  return out;
}

double mlcount(std::string_view s, std::optional<long> width, std::optional<long> tab,
               std::optional<bool> wrap) {
  return static_cast<double>(
      memoLines(s, width.value_or(79), tab.value_or(4), wrap.value_or(true)).size());
}

}  // namespace

void registerTextFunctions(Registry& reg) {
  reg.add("LEN", &len, 1, 1);
  reg.add("SUBSTR", &substr, 2, 3);
  reg.add("LEFT", &left);
  reg.add("RIGHT", &right, 0, 2);
  reg.add("AT", &at);
  reg.add("RAT", &rat);
  reg.add("UPPER", &upper, 1, 1);
  reg.add("LOWER", &lower, 1, 1);
  reg.add("ALLTRIM", &alltrim);
  reg.add("TRIM", &rtrim);
  reg.add("RTRIM", &rtrim);
  reg.add("LTRIM", &ltrim);
  reg.add("PADR", &padr, 2, 3);
  reg.add("PAD", &padr, 2, 3);
  reg.add("PADL", &padl, 2, 3);
  reg.add("PADC", &padc, 2, 3);
  reg.add("SPACE", &space);
  reg.add("REPLICATE", &replicate);
  reg.add("STRTRAN", &strtran, 2, 5);
  reg.add("STUFF", &stuff, 0, 4);
  reg.add("ASC", &asc);
  reg.add("CHR", &chr);
  reg.add("ISDIGIT", &isdigit_);
  reg.add("ISALPHA", &isalpha_);
  reg.add("ISUPPER", &isupper_);
  reg.add("ISLOWER", &islower_);
  reg.add("MEMOLINE", &memoline);
  reg.add("MLCOUNT", &mlcount);
}

}  // namespace qv
