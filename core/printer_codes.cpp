// Printer escape sequences (see printer_codes.h).
#include "core/printer_codes.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/value/text.h"

namespace qv {
namespace {

// Converts printer sequences between hexadecimal text and readable text, with a vector of bytes as
// the common middle form. parseHex and parseReadable build the bytes or refuse the text; hexOf and
// readableOf write them out again. The two public converters then fit the result to the length of
// their input. x_SplitSIni peels a routing prefix and printer name off an initialisation sequence,
// and x_MergeSIni puts the parts back together. No state is kept between calls.
bool isUpperHex(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F');
}

// Both pads and cuts, so a result longer than n loses its end.
std::string fit(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// Sequence text -> bytes; nullopt when ill-formed.
std::optional<std::vector<unsigned char>> parseHex(std::string_view hex) {
  // Text of blanks alone gives an empty byte list, which is valid and distinct from nullopt.
  std::string t = rtrimBlanks(hex);
  std::vector<unsigned char> bytes;
  std::size_t i = 0;
  while (i < t.size()) {
    // Each byte needs exactly two upper-case digits, so "1b" or a lone "4" makes the whole text
    // ill-formed.
    if (i + 2 > t.size() || !isUpperHex(t[i]) || !isUpperHex(t[i + 1])) return std::nullopt;
    bytes.push_back(static_cast<unsigned char>(std::stoi(t.substr(i, 2), nullptr, 16)));
    i += 2;
    // The comma after the last byte is optional: "1B,45" and "1B,45," both give two bytes.
    if (i == t.size()) break;
    if (t[i] != ',') return std::nullopt;
    ++i;
  }
  return bytes;
}

std::string readableOf(const std::vector<unsigned char>& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The comma goes between bytes here, while hexOf writes one after every byte, the last
    // included.
    if (i) out += ',';
    unsigned char b = bytes[i];
    if (b == 0x1B)
      out += "Esc";
    else if (b >= 0x20 && b <= 0x7E)
      out += static_cast<char>(b);
    else
      out += car2Hex(static_cast<char>(b));
  }
  return out;
}

std::string hexOf(const std::vector<unsigned char>& bytes) {
  std::string out;
  for (unsigned char b : bytes) out += car2Hex(static_cast<char>(b)) + ",";
  return out;
}

}  // namespace

std::string car2Hex(char c) {
  char buf[4];
  // The cast keeps bytes above 7F at two digits; a negative char would be widened and print as
  // more.
  std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(c));
  return buf;
}

std::string hex2Car(std::string_view pair) {
  // Only a printable byte is turned into its character: "45" gives "E", while "1B" comes back as
  // it is.
  if (pair.size() == 2 && isUpperHex(pair[0]) && isUpperHex(pair[1])) {
    int v = std::stoi(std::string(pair), nullptr, 16);
    if (v >= 0x20 && v <= 0x7E) return std::string(1, static_cast<char>(v));
  }
  return std::string(pair);
}

std::string getHex(std::string_view text, int* pos) {
  std::size_t from = *pos > 0 ? static_cast<std::size_t>(*pos - 1) : 0;
  if (from >= text.size()) {
    *pos = static_cast<int>(text.size()) + 1;
    return "";
  }
  // The token stops before the comma and pos moves to the character after it. In "Esc,E" the comma
  // has index 3, so pos becomes 5, the 1-based place of "E".
  std::size_t comma = text.find(',', from);
  if (comma == std::string_view::npos) {
    *pos = static_cast<int>(text.size()) + 1;
    return std::string(text.substr(from));
  }
  *pos = static_cast<int>(comma) + 2;
  return std::string(text.substr(from, comma - from));
}

bool x_SHex2SCar(std::string_view hex, std::string* text) {
  auto bytes = parseHex(hex);
  if (!bytes) {
    *text = std::string(hex);
    return false;
  }
  *text = fit(readableOf(*bytes), hex.size());
  return true;
}

namespace {
// Readable text -> bytes; nullopt when ill-formed.
std::optional<std::vector<unsigned char>> parseReadable(std::string_view text) {
  std::string t = rtrimBlanks(text);
  // The trim may have removed a blank that was itself the last byte: "A, " shrinks to "A,", and
  // the blank is put back to give 41 and 20.
  if (!t.empty() && t.back() == ',') t += ' ';
  std::vector<unsigned char> bytes;
  int pos = 1;
  while (pos <= static_cast<int>(t.size())) {
    std::string tok = getHex(t, &pos);
    // Length decides the meaning: "1" is the character, byte 31, while "31" is read as a
    // hexadecimal pair.
    if (tok.size() == 1) {
      bytes.push_back(static_cast<unsigned char>(tok[0]));
    } else if (tok.size() == 2 && isUpperHex(tok[0]) && isUpperHex(tok[1])) {
      bytes.push_back(static_cast<unsigned char>(std::stoi(tok, nullptr, 16)));
    } else if (tok.size() == 3 && upperAscii(tok[0]) == 'E' && upperAscii(tok[1]) == 'S' &&
               upperAscii(tok[2]) == 'C') {
      bytes.push_back(0x1B);
    } else {
      // An empty token, as between two commas in a row, also ends up here.
      return std::nullopt;
    }
  }
  return bytes;
}
}  // namespace

bool x_SCar2SHex(std::string_view text, std::string* hex) {
  auto bytes = parseReadable(text);
  if (!bytes) {
    *hex = std::string(text);
    return false;
  }
  *hex = fit(hexOf(*bytes), text.size());
  // The output is no longer than the input, so the text needs enough trailing blanks: "Esc,E"
  // yields "1B,45," cut to "1B,45", but a bare "E" leaves only "4".
  return true;
}

SeqRoute x_SplitSIni(std::string_view mode, std::string_view init) {
  SeqRoute r;
  std::string t = rtrimBlanks(init);
  r.kind = "   ";
  r.name = std::string(50, ' ');
  std::string rest = t;
  // If the text does not parse or has no known prefix, kind and name stay blank and the whole text
  // goes to rest.
  auto bytes = parseHex(t);
  if (bytes && bytes->size() >= 4 && (*bytes)[0] == 0x1B) {
    std::string word((*bytes).begin() + 1, (*bytes).begin() + 4);
    if (word == "DOS" || word == "WIN" || word == "WIS") {
      r.kind = word;
      const auto& b = *bytes;
      std::size_t i = 4;  // first byte after the prefix
      // A name is introduced by escape and "p", or by escape and "d" after DOS only; r.named
      // records which one it was.
      bool nameFollows = i + 1 < b.size() && b[i] == 0x1B &&
                         (b[i + 1] == 'p' || (word == "DOS" && b[i + 1] == 'd'));
      if (nameFollows) {
        r.named = b[i + 1] == 'p';
        std::size_t j = i + 2;
        std::vector<unsigned char> name;
        while (j < b.size() && b[j] >= 0x20) name.push_back(b[j++]);
        std::string readable;
        // Takes out the commas that readableOf put between the characters, leaving a plain name.
        for (char c : readableOf(name))
          if (c != ',') readable += c;
        r.name = fit(readable, 50);
        // Only a zero byte is consumed as the end of the name; another control byte stays in the
        // rest.
        if (j < b.size() && b[j] == 0) ++j;
        i = j;
      }
      // Each byte takes three characters, so byte i starts at i * 3: after a four-byte prefix the
      // rest starts at 12. Without a final comma that can lie past the end, where substr would
      // throw.
      rest = i * 3 < t.size() ? t.substr(i * 3) : std::string();
    }
  }
  if (mode == "M") {
    auto rb = parseHex(rest);
    if (rb) rest = readableOf(*rb);
  }
  r.rest = fit(rest, 200);
  return r;
}

std::string x_MergeSIni(std::string_view mode, const SeqRoute& p) {
  std::string out;
  // The padding added by x_SplitSIni is trimmed, or its blanks would end up inside the sequence.
  std::string kind = rtrimBlanks(p.kind), name = rtrimBlanks(p.name), rest = rtrimBlanks(p.rest);
  if (!kind.empty()) {
    out += "1B,";
    for (char c : kind) out += car2Hex(c) + ",";
  }
  if (!name.empty()) {
    std::string letter;
    // 70 is "p" and 64 is "d"; p.named matters only for DOS, as WIN and WIS always use "p".
    if ((kind == "DOS" && p.named) || kind == "WIN" || kind == "WIS")
      letter = "70,";
    else if (kind == "DOS")
      letter = "64,";
    // A name without a known kind has no introducing letter and is left out.
    if (!letter.empty()) {
      out += "1B," + letter;
      for (char c : name) out += car2Hex(c) + ",";
      out += "00,";
    }
  }
  if (mode == "M") {
    // Text that does not parse as readable is appended unchanged.
    if (auto rb = parseReadable(rest)) {
      rest = hexOf(*rb);
      if (!rest.empty()) rest.pop_back();  // no comma after the last byte
    }
  }
  out += rest;
  return rtrimBlanks(out);
}

}  // namespace qv
