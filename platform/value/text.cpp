// Text helpers (see text.h).
#include "platform/value/text.h"

namespace qv {

// Everything here is a pure function over bytes, built in small layers. The view functions find
// the trimmed range and the string versions copy it, so only the copies outlive the source text.
// Whole-text case changes apply the one-character versions byte by byte, which keeps the length
// unchanged. Padding and splitting return new strings and leave their input as it was.
std::string_view trimView(std::string_view s, std::string_view blanks) {
  std::size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  // The first search found a kept character, so this one finds one too: "  ab c  " has b = 2 and
  // its last kept character at 5, giving length 4.
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

std::string_view rtrimView(std::string_view s, std::string_view blanks) {
  std::size_t e = s.find_last_not_of(blanks);
  return e == std::string_view::npos ? std::string_view() : s.substr(0, e + 1);
}

std::string trimBlanks(std::string_view s, std::string_view blanks) {
  return std::string(trimView(s, blanks));
}

std::string rtrimBlanks(std::string_view s, std::string_view blanks) {
  return std::string(rtrimView(s, blanks));
}

std::string ltrimBlanks(std::string_view s, std::string_view blanks) {
  std::size_t b = s.find_first_not_of(blanks);
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

bool isBlank(std::string_view s) {
  return s.find_first_not_of(' ') == std::string_view::npos;
}

namespace {

// The Romanian letters of code page 852, capital and small at the same place:
// A breve, A circumflex, I circumflex, S cedilla, T cedilla.
constexpr std::string_view kRoUpper = "\xC6\xB6\xD7\xB8\xDD";
// An index found in one table is used directly in the other, so both must keep the same length and
// order.
constexpr std::string_view kRoLower = "\xC7\x83\x8C\xAD\xEE";

}  // namespace

char upperText(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  // The cast matters where char is signed: bytes from 0x80 up would be negative and pass this
  // test, skipping the table lookup.
  if (static_cast<unsigned char>(c) < 0x80) return c;
  std::size_t k = kRoLower.find(c);
  // For example, 0xC7 is found at index 0 and becomes 0xC6; a high byte outside the table comes
  // back unchanged.
  return k == std::string_view::npos ? c : kRoUpper[k];
}

char lowerText(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  if (static_cast<unsigned char>(c) < 0x80) return c;
  std::size_t k = kRoUpper.find(c);
  return k == std::string_view::npos ? c : kRoLower[k];
}

std::string upperText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upperText(c);
  return out;
}

std::string lowerText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerText(c);
  return out;
}

bool isUpperText(char c) {
  return (c >= 'A' && c <= 'Z') ||
         (static_cast<unsigned char>(c) >= 0x80 && kRoUpper.find(c) != std::string_view::npos);
}

bool isLowerText(char c) {
  return (c >= 'a' && c <= 'z') ||
         (static_cast<unsigned char>(c) >= 0x80 && kRoLower.find(c) != std::string_view::npos);
}

bool isLetterText(char c) {
  return isUpperText(c) || isLowerText(c);
}

char upperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string upperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = upperAscii(c);
  return r;
}

std::string lowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = lowerAscii(c);
  return r;
}

std::string upperTrimmed(std::string_view s) {
  return upperAscii(trimView(s));
}

std::string lowerTrimmed(std::string_view s) {
  return lowerAscii(trimView(s));
}

// Drops only the space character, inside the text as well as at its ends; tabs and line ends stay.
std::string upperNoBlanks(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s)
    if (c != ' ') r += upperAscii(c);
  return r;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  return true;
}

std::string padRight(std::string_view s, std::size_t n) {
  std::string r(s);
  // The size test also keeps the unsigned subtraction from wrapping around when the text is longer
  // than n.
  if (r.size() < n) r.append(n - r.size(), ' ');
  return r;
}

std::string fitRight(std::string_view s, std::size_t n) {
  // Cutting comes first, so padRight only ever adds: "abcdef" with n = 4 gives "abcd", "ab" gives
  // "ab" and two blanks.
  return padRight(s.substr(0, std::min(s.size(), n)), n);
}

std::string padLeft(std::string_view s, std::size_t n) {
  if (s.size() >= n) return std::string(s);
  return std::string(n - s.size(), ' ') + std::string(s);
}

std::vector<std::string> splitAt(std::string_view s, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = s.find(sep, start);
    if (at == std::string_view::npos) {
      // After a trailing separator start equals s.size(), which substr accepts, so "/a/b/" ends
      // with an empty piece.
      parts.emplace_back(s.substr(start));
      return parts;
    }
    parts.emplace_back(s.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace qv
