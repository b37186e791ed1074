// Colour notation parser (see colour.h).
#include "platform/term/colour.h"

#include <cctype>
#include <optional>
#include <string>

#include "platform/value/text.h"

namespace qv::term {
namespace {

// Turns colour text such as "w+/b" into attribute bytes, background in the high four bits and
// foreground in the low four. A specification is split at commas into up to five pairs, each pair
// at its slash, and parseSide() reads one side into a Side. What a side leaves out or misspells
// falls back on the previous attribute.
struct Side {
  std::optional<int> colour;  // nothing: malformed or empty
  bool bright = false;
  bool inverse = false, blank = false;
};

Side parseSide(std::string_view s) {
  Side side;
  std::string word;
  for (char c : s) {
    // The bright mark may stand anywhere in the side: "+w" and "w+" are the same.
    if (c == '+' || c == '*') {
      side.bright = true;
    } else if (!std::isspace(static_cast<unsigned char>(c))) {
      word += lowerAscii(c);
    }
  }
  if (word.empty()) {
    if (side.bright) side.colour.reset();
    return side;
  }
  if (std::isdigit(static_cast<unsigned char>(word[0]))) {
    int n = 0;
    for (char c : word) {
      // Stopping once n exceeds 15 keeps a long row of digits from overflowing; 16 itself is
      // dropped after the loop.
      if (!std::isdigit(static_cast<unsigned char>(c)) || n > 15) return side;
      n = n * 10 + (c - '0');
    }
    if (n <= 15) side.colour = n;
    return side;
  }
  static constexpr struct {
    const char* name;
    int value;
  } kNames[] = {{"n", 0},  {"b", 1},  {"g", 2},  {"bg", 3}, {"gb", 3}, {"r", 4},
                {"rb", 5}, {"br", 5}, {"gr", 6}, {"rg", 6}, {"w", 7},  {"u", 1}};
  for (const auto& n : kNames)
    if (word == n.name) side.colour = n.value;
  if (word == "i") side.inverse = true, side.colour = 0;
  if (word == "x") side.blank = true, side.colour = 0;
  return side;
}

}  // namespace

Attr parseColourPair(std::string_view text, Attr prev) {
  int fg = prev & 0x0F, bg = prev >> 4;
  auto slash = text.find('/');
  std::string_view f = text.substr(0, slash);
  std::string_view b =
      slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
  Side fs = parseSide(f);
  // Inverse overrides the rest of the pair, including a background after the slash.
  if (fs.inverse) return 0x70;
  if (fs.colour) fg = *fs.colour | (fs.bright ? 8 : 0);
  bool fgBlank = fs.blank;
  if (slash == std::string_view::npos) {
    // A foreground alone resets the background to black: "gr+" gives 0x0E whatever came before.
    // With a slash, an empty side keeps its old colour, so "/r" after 0x1F gives 0x4F.
    if (fs.colour) bg = 0;
  } else {
    Side bs = parseSide(b);
    if (bs.colour) bg = *bs.colour | (bs.bright ? 8 : 0);
  }
  // Done last, when the background is final: "x/b" gives 0x11, text that cannot be seen.
  if (fgBlank) fg = bg;
  return static_cast<Attr>((bg & 0x0F) << 4 | (fg & 0x0F));
}

ColourSpec parseColourSpec(std::string_view text, const ColourSpec& prev) {
  ColourSpec out = prev;
  std::size_t start = 0;
  for (int i = 0; i < 5; ++i) {
    auto comma = text.find(',', start);
    std::string_view part =
        text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    bool empty = part.find_first_not_of(" \t") == std::string_view::npos;
    // An empty part keeps its previous pair, as do parts after the end of the text; text after a
    // fifth comma is ignored.
    if (!empty)
      out.part[static_cast<std::size_t>(i)] =
          parseColourPair(part, prev.part[static_cast<std::size_t>(i)]);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace qv::term
