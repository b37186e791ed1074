// Numbers and amounts in Romanian words (see words.h).
#include "core/words.h"

#include <cmath>
#include <cstdio>

#include "core/exit_hook.h"
#include "core/rounding.h"
#include "platform/value/numfmt.h"

namespace qv {
namespace {

constexpr int kMinWidth = 35;  // a narrower line width is ignored
constexpr int kMaxDigits = 12;

constexpr const char* kDigitM[10] = {"",      "unu",  "doi",   "trei", "patru",
                                     "cinci", "sase", "sapte", "opt",  "noua"};
constexpr const char* kStem[10] = {"",      "un",  "doua",  "trei", "patru",
                                   "cinci", "sai", "sapte", "opt",  "noua"};

std::string digitWord(int d, Gender g) {
  if (d == 1 && g == Gender::Feminine) return "una";
  if (d == 2 && g != Gender::Masculine) return "doua";
  return kDigitM[d];
}

// Words of 1..999 (empty for 0).
std::string groupWords(int v, Gender g) {
  std::string r;
  int h = v / 100, rest = v % 100;
  if (h == 1) {
    r = "unasuta";
  } else if (h == 2) {
    r = "douasute";
  } else if (h >= 3) {
    r = std::string(kDigitM[h]) + "sute";
  }
  if (rest == 0) return r;
  int t = rest / 10, u = rest % 10;
  if (rest < 10) {
    r += digitWord(u, g);
  } else if (rest == 10) {
    r += "zece";
  } else if (rest == 12 && g == Gender::Masculine) {
    r += "doisprezece";  // "douasprezece" is feminine and neuter only
  } else if (rest < 20) {
    r += std::string(kStem[u]) + "sprezece";
  } else {
    r += std::string(kStem[t]) + "zeci";
    if (u) r += "si" + digitWord(u, g);
  }
  return r;
}

// Appends a group's words, first filling the line with "-" when they would
// cross its end.
void addGroup(std::string& out, const std::string& words, int width) {
  if (words.empty()) return;
  if (width > 0) {
    std::size_t col = out.size() % width;
    if (col != 0 && col + words.size() > static_cast<std::size_t>(width))
      out.append(width - col, '-');
  }
  out += words;
}

// Fills with "-" up to the next line end (nothing when already at one).
void fillLine(std::string& out, int width) {
  std::size_t col = out.size() % width;
  if (col != 0) out.append(width - col, '-');
}

// Characters left on the current line: none when the text ends exactly at a
// line end (what follows starts the next line, without a blank).
std::size_t leftOnLine(const std::string& out, int width) {
  std::size_t col = out.size() % width;
  return col == 0 && !out.empty() ? 0 : width - col;
}

// The integer part of |n| as digits (13 nines past a double's exact range,
// which has more than 12 digits anyway).
std::string integerDigits(double n) {
  double a = std::trunc(std::fabs(n));
  if (a >= 1e15) return std::string(kMaxDigits + 1, '9');
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", a);
  return buf;
}

struct Parsed {
  bool negative = false;
  std::string digits;  // integer part
};

// A number text: blanks around, an optional sign, digits, an optional point
// and decimals. False for anything else.
bool parseNumberText(std::string_view s, Parsed& p) {
  std::size_t b = s.find_first_not_of(' ');
  std::size_t e = s.find_last_not_of(' ');
  if (b == std::string_view::npos) return false;
  s = s.substr(b, e - b + 1);
  std::size_t i = 0;
  if (s[0] == '-' || s[0] == '+') {
    p.negative = s[0] == '-';
    ++i;
  }
  std::size_t start = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  p.digits = std::string(s.substr(start, i - start));
  if (i < s.size() && s[i] == '.') {
    ++i;
    std::size_t decStart = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (p.digits.empty() && i == decStart) return false;
  } else if (p.digits.empty()) {
    return false;
  }
  if (i != s.size()) return false;
  std::size_t nz = p.digits.find_first_not_of('0');
  p.digits = nz == std::string::npos ? "0" : p.digits.substr(nz);
  if (p.digits == "0") p.negative = false;  // "-0.5" reads "zero"
  return true;
}

int effectiveWidth(int width) {
  return width >= kMinWidth ? width : 0;
}

// Appends the words of digits to out, the line fill counted from out's start.
// Returns false (and appends asterisks) when there are more than 12 digits.
bool appendNumberWords(std::string& out, std::string_view digits, Gender gender, int width) {
  std::size_t nz = digits.find_first_not_of('0');
  if (nz == std::string_view::npos) {
    addGroup(out, "zero", width);
    return true;
  }
  digits = digits.substr(nz);
  if (digits.size() > static_cast<std::size_t>(kMaxDigits)) {
    out.append(width > 0 ? width : 3, '*');
    return false;
  }
  // Groups of three from the right: billions, millions, thousands, units.
  std::string padded = std::string(kMaxDigits - digits.size(), '0') + std::string(digits);
  int groups[4];
  for (int g = 0; g < 4; ++g) groups[g] = std::stoi(padded.substr(3 * g, 3));
  static const char* const kOne[3] = {"unmiliard", "unmilion", "unamie"};
  static const char* const kMany[3] = {"miliarde", "milioane", "mii"};
  static const Gender kGender[3] = {Gender::Neuter, Gender::Neuter, Gender::Feminine};
  for (int g = 0; g < 3; ++g) {
    if (groups[g] == 1) {
      addGroup(out, kOne[g], width);
    } else if (groups[g]) {
      addGroup(out, groupWords(groups[g], kGender[g]) + kMany[g], width);
    }
  }
  addGroup(out, groupWords(groups[3], gender), width);
  return true;
}

}  // namespace

std::string numberWords(std::string_view digits, Gender gender, int width) {
  std::string out;
  appendNumberWords(out, digits, gender, effectiveWidth(width));
  return out;
}

std::string h_NrLitere(const Value& number, int width, std::string_view gender) {
  Gender g = Gender::Masculine;
  if (!gender.empty() && (gender[0] == 'F' || gender[0] == 'f')) g = Gender::Feminine;
  if (!gender.empty() && (gender[0] == 'N' || gender[0] == 'n')) g = Gender::Neuter;
  Parsed p;
  if (number.isNum()) {
    if (!std::isfinite(number.num())) fatalExit(1, "parametru h_NrLitere");
    p.digits = integerDigits(number.num());
    p.negative = number.num() < 0 && p.digits != "0";
  } else if (!number.isText() || !parseNumberText(number.str(), p)) {
    fatalExit(1, "parametru h_NrLitere");
  }
  // The sign is part of the first line: the words are measured after it.
  std::string out = p.negative ? "minus " : "";
  const std::size_t sign = out.size();
  if (!appendNumberWords(out, p.digits, g, effectiveWidth(width)))
    return out.substr(sign);  // the asterisks alone
  return out;
}

std::string h_MonLitere(double amount, std::string_view currency, int width) {
  width = effectiveWidth(width);
  if (!std::isfinite(amount)) fatalExit(1, "parametru h_NrLitere");
  bool lei = currency.empty();
  std::string unit = lei ? "lei" : std::string(currency);
  // The digits of the amount by the one decimal rounding: "1234.50".
  std::string text = decimalText(amount, 2);
  std::size_t dot = text.find('.');
  std::string digits = text.substr(0, dot);
  std::string cents = text.substr(dot + 1);
  bool negative = amount < 0 && text.find_first_not_of("0.") != std::string::npos;

  std::string out = negative ? "minus " : "";
  std::string words = numberWords(digits, Gender::Masculine, 0);
  bool overflow = !appendNumberWords(out, digits, Gender::Masculine, width);
  if (!overflow && words == "unu" && lei) {
    out.resize(out.size() - 3);  // "unu" becomes "un leu"
    out += "un leu";
  } else {
    if (width > 0 && leftOnLine(out, width) < 4) {
      fillLine(out, width);
    } else {
      out += ' ';
    }
    out += unit;
  }
  if (!overflow) {
    std::string tail = cents + (lei ? " bani" : "");
    if (width > 0 && leftOnLine(out, width) < 8) {
      fillLine(out, width);
    } else {
      out += ' ';
    }
    out += tail;
  }
  if (width > 0) fillLine(out, width);
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
    out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

std::string h_LeiLitere(double amount, int width) {
  return h_MonLitere(amount, "", width);
}

}  // namespace qv
