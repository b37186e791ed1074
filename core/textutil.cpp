// Text utilities (see textutil.h).
#include "core/textutil.h"

#include <algorithm>

namespace qv {
namespace {

// Bytes above 127 may be negative in a plain char, so text bytes are cast to unsigned char before
// they are compared with this; without the cast the test could never match.
constexpr unsigned char kSoftCr = 141;

bool isAlpha(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The Romanian letters of code page 852, capital and small at the same place:
// A breve, A circumflex, I circumflex, S cedilla, T cedilla (the comma forms
// fold to the cedilla ones in this code page).
constexpr std::string_view kRoUpper = "\xC6\xB6\xD7\xB8\xDD";
// Must stay as long as kRoUpper and in the same order: lowerLetter takes the index found there and
// reads this string at it, so B8 at index 3 gives AD.
constexpr std::string_view kRoLower = "\xC7\x83\x8C\xAD\xEE";

// A letter of a text: ASCII or Romanian (identifiers of formulas stay ASCII).
bool isLetter(char c) {
  return isAlpha(c) || kRoUpper.find(c) != std::string_view::npos ||
         kRoLower.find(c) != std::string_view::npos;
}
// Lower case of a letter of a text, Romanian letters included.
char lowerLetter(char c) {
  std::size_t k = kRoUpper.find(c);
  if (k != std::string_view::npos) return kRoLower[k];
  return lowerAscii(c);
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isIdentStart(char c) {
  return isAlpha(c) || c == '_';
}
bool isIdent(char c) {
  return isIdentStart(c) || isDigit(c);
}
char fillChar(std::string_view fill) {
  return fill.empty() ? ' ' : fill[0];
}

// Start of the line after the one starting at pos.
std::size_t nextLine(std::string_view t, std::size_t pos, std::size_t width, bool wrap) {
  // Columns count from 0 and leave out soft line ends. With width 8, "unu doi trei patru" reaches
  // column 8 at the "t" of "trei"; the last blank is at offset 7, so the next line starts at
  // offset 8.
  std::size_t col = 0;
  std::size_t lastBlank = std::string_view::npos;
  std::size_t i = pos;
  while (i < t.size()) {
    char c = t[i];
    if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') return i + 2;
    if (c == '\n') return i + 1;
    if (static_cast<unsigned char>(c) == kSoftCr && i + 1 < t.size() && t[i + 1] == '\n') {
      i += 2;  // a soft line end is no line end of its own
      continue;
    }
    // Tested after the line ends, so a line that exactly fills the width and then ends does not
    // yield an extra empty line: "ab" LF "cd" at width 2 goes straight to "cd".
    if (col == width) {
      if (c == ' ') return i + 1;  // the blank at the wrap is eaten
      if (wrap && lastBlank != std::string_view::npos) return lastBlank + 1;
      return i;
    }
    if (c == ' ') lastBlank = i;
    ++col;
    ++i;
  }
  return t.size();
}

}  // namespace

std::string h_PadC(std::string_view s, int n, std::string_view fill) {
  if (n <= 0) return "";
  if (static_cast<int>(s.size()) >= n) return std::string(s.substr(0, n));
  int total = n - static_cast<int>(s.size());
  // An odd blank goes to the right: "ab" in 5 leaves 3 to fill, 1 on the left and 2 on the right.
  int left = total / 2;
  return std::string(left, fillChar(fill)) + std::string(s) +
         std::string(total - left, fillChar(fill));
}

std::string h_PadL(std::string_view s, int n, std::string_view fill) {
  if (n <= 0) return "";
  if (static_cast<int>(s.size()) >= n) return std::string(s.substr(0, n));
  return std::string(n - s.size(), fillChar(fill)) + std::string(s);
}

std::string h_PadR(std::string_view s, int n, std::string_view fill) {
  if (n <= 0) return "";
  if (static_cast<int>(s.size()) >= n) return std::string(s.substr(0, n));
  return std::string(s) + std::string(n - s.size(), fillChar(fill));
}

std::string padRightList(const std::vector<std::string>& items, int n, std::string_view joiner,
                         std::string_view breaks) {
  if (n <= 0) return "";
  std::string sep = joiner.empty() ? std::string(" ") : std::string(joiner);
  std::string brk = breaks.empty() ? std::string(" ,.;:-") : std::string(breaks);
  std::string text;
  // An element that is blank after trimming still gets its separator, so "a", "", "b" joins to
  // "a", two blanks, "b".
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) text += sep;
    text += trimBlanks(items[i]);
  }
  if (static_cast<int>(text.size()) > n) {
    std::size_t cut = n;
    // Looks backwards from the last character that fits and cuts just after the first break met,
    // so the break itself stays. With no break in the first n characters the cut remains at n, in
    // mid-word.
    for (std::size_t i = n; i-- > 0;) {
      if (brk.find(text[i]) != std::string::npos) {
        cut = i + 1;
        break;
      }
    }
    text.resize(cut);
    // A blank kept by the cut goes here and h_PadR puts the width back, so the answer still has
    // exactly n characters.
    text = rtrimBlanks(text);
  }
  return h_PadR(text, n);
}

std::string h_PadM(std::string_view left, std::string_view right, int n) {
  if (n <= 0) return "";
  std::size_t len = left.size() + right.size();
  if (len <= static_cast<std::size_t>(n))
    return std::string(left) + std::string(n - len, ' ') + std::string(right);
  return (std::string(left) + std::string(right)).substr(0, n);
}

int h_MlPos(std::string_view text, int width, int line, bool wrap) {
  // nextLine advances only if the width is at least 1; at 0 it could return the same position for
  // each line, and a negative width would turn into a huge unsigned one.
  if (width < 1) width = 1;
  std::size_t pos = 0;
  for (int l = 1; l < line; ++l) {
    if (pos >= text.size()) return static_cast<int>(text.size()) + 1;
    pos = nextLine(text, pos, width, wrap);
  }
  if (pos >= text.size() && line > 1) return static_cast<int>(text.size()) + 1;
  return static_cast<int>(pos) + 1;
}

std::string h_EolConv(std::string_view to, std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  if (to == "W" || to == "w") {
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Looks at the byte before in the input, with i == 0 tested first since there is none. Text
      // already converted passes through unchanged.
      if (text[i] == '\n' &&
          (i == 0 || (text[i - 1] != '\r' && static_cast<unsigned char>(text[i - 1]) != kSoftCr)))
        out += '\r';
      out += text[i];
    }
    return out;
  }
  if (to == "L" || to == "l") {
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Only a CR directly before LF is dropped; a lone CR is kept as text.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      out += text[i];
    }
    return out;
  }
  return std::string(text);
}

// Only the blank character is dropped; tabs and line ends stay.
std::string h_UCars(std::string_view s) {
  std::string r;
  for (char c : s)
    if (c != ' ') r += lowerLetter(c);
  return r;
}

std::string h_TrimDbSpace(std::string_view s) {
  std::string r;
  for (char c : s)
    if (!(c == ' ' && !r.empty() && r.back() == ' ')) r += c;
  return r;
}

std::string h_LeftAlpha(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isLetter(s[i])) ++i;
  return std::string(s.substr(0, i));
}

int h_Atb(std::string_view wanted, std::string_view text, int& start, int& length) {
  // Cleared before any return, so a failed search never leaves the caller an earlier span.
  start = length = 0;
  if (wanted.empty()) return 0;
  for (std::size_t s = 0; s < text.size(); ++s) {
    if (text[s] != wanted[0]) continue;
    std::size_t i = s + 1;
    std::size_t k = 1;
    // Blanks of the text are skipped only while the next wanted character is not itself a blank; a
    // wanted blank must meet a real one. "AB" in "x A  B y" starts at offset 2 and ends before
    // offset 6: position 3, length 4. Case counts.
    while (k < wanted.size()) {
      while (i < text.size() && text[i] == ' ' && wanted[k] != ' ') ++i;
      if (i >= text.size() || text[i] != wanted[k]) break;
      ++i;
      ++k;
    }
    if (k == wanted.size()) {
      start = static_cast<int>(s) + 1;
      length = static_cast<int>(i - s);
      return start;
    }
  }
  return 0;
}

// The character before pos is not looked at, so a position inside an identifier gives its tail:
// "abc" at 2 gives "bc".
bool h_GetAtom(std::string_view text, int pos, std::string& atom) {
  atom.clear();
  if (pos < 1 || pos > static_cast<int>(text.size())) return false;
  std::size_t i = pos - 1;
  if (!isIdentStart(text[i])) return false;
  std::size_t e = i + 1;
  while (e < text.size() && isIdent(text[e])) ++e;
  atom = std::string(text.substr(i, e - i));
  return true;
}

bool h_IsHtmXml(std::string_view text) {
  // Lowering the whole copy once makes the later name comparison ignore case, Romanian letters
  // included.
  std::string low(text);
  for (char& c : low) c = lowerLetter(c);
  auto skipBlanks = [&](std::size_t i) {
    while (i < low.size() && low[i] == ' ') ++i;
    return i;
  };
  auto nameAt = [&](std::size_t i) {
    std::size_t e = i;
    while (e < low.size() &&
           (isIdent(low[e]) || isLetter(low[e]) || low[e] == '-' || low[e] == ':'))
      ++e;
    return low.substr(i, e - i);
  };
  for (std::size_t i = 0; i < low.size(); ++i) {
    if (low[i] != '<') continue;
    std::size_t n = skipBlanks(i + 1);
    // A name must begin with a letter, so "</" is never taken for an opening tag and the name
    // compared below is never empty.
    if (n >= low.size() || !isLetter(low[n])) continue;
    std::string name = nameAt(n);
    // Tries each later "</" and compares whole names, so "<bold>" is not closed by "</b>". Nesting
    // is not checked: "<b><i></b>" counts as a tag.
    for (std::size_t j = low.find("</", n); j != std::string::npos; j = low.find("</", j + 1)) {
      std::size_t m = skipBlanks(j + 2);
      if (nameAt(m) == name) return true;
    }
  }
  return false;
}

std::string parenthesizeAliases(std::string_view expr) {
  std::string out;
  std::size_t i = 0;
  char quote = 0;
  while (i < expr.size()) {
    char c = expr[i];
    // Quoted text is copied as it is up to the same quote character, so an arrow inside a string
    // stays untouched.
    if (quote) {
      out += c;
      if (c == quote) quote = 0;
      ++i;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      out += c;
      ++i;
      continue;
    }
    // The look at the last character written keeps a name from starting in the middle of a word:
    // in "1abc" the "a" follows a digit and is copied plainly.
    if (isIdentStart(c) && (out.empty() || !isIdent(out.back()))) {
      std::size_t e = i;
      while (e < expr.size() && isIdent(expr[e])) ++e;
      std::size_t a = e;
      while (a < expr.size() && expr[a] == ' ') ++a;
      std::string_view name = expr.substr(i, e - i);
      // Blanks before the arrow are allowed and, as i goes on from e and not a, they are kept:
      // "fac2 -> TVA" becomes "(fac2) -> TVA". FIELD and M stay bare in any case.
      if (expr.substr(a, 2) == "->" && lowerAscii(name) != "field" && lowerAscii(name) != "m") {
        out += "(" + std::string(name) + ")";
      } else {
        out += name;
      }
      i = e;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

std::vector<std::string> h_SepList(std::string_view text, char sep) {
  if (text.empty()) return {};
  return splitAt(text, sep);
}

std::optional<std::vector<std::string>> h_SepElem(std::string_view elem, std::string_view seps) {
  if (seps.empty()) return std::nullopt;
  std::vector<std::string> fields;
  std::size_t b = 0;
  // Each search starts after the previous separator, which enforces the order: "cod=12;2" with
  // "=;" gives "cod", "12", and the rest "2" is added after the loop. Fields may be empty.
  for (char s : seps) {
    std::size_t e = elem.find(s, b);
    if (e == std::string_view::npos) return std::nullopt;
    fields.emplace_back(elem.substr(b, e - b));
    b = e + 1;
  }
  fields.emplace_back(elem.substr(b));
  // Each separator occurs exactly as often as the sequence names it.
  for (char s : seps) {
    // The search above lets a surplus separator slip into a field: "a=b=c;d" gives "b=c" in the
    // middle. Counting catches it, 2 against 1. A separator named twice in seps must occur twice.
    if (std::count(elem.begin(), elem.end(), s) != std::count(seps.begin(), seps.end(), s))
      return std::nullopt;
  }
  return fields;
}

}  // namespace qv
