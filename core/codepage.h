// Code-page conversions of texts: Romanian letters without diacritics, full
// ASCII transliteration of the DOS and Windows code pages 437, 852 and 1250,
// comparison keys of place names and HTML-safe texts.
//
// Layer: core. Pure functions over byte texts; the tables are generated once
// from iconv and kept in codepage_tables.cpp.
//
// Names: the h_Xxx functions keep the names of the formulas they are
// (h_CvLoc is H_CVLOC); the registry holds those names as data.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/codepage_tables.h"
#include "platform/value/value.h"

namespace qv {

// The table of a code page named "437", "852" or "1250"; null for others.
const CodePageTable* codePage(std::string_view name);

// ---- H_CVCHAR ------------------------------------------------------------------
// The Romanian letters with diacritics of code page 852 (both cases, breve,
// circumflex, cedilla and comma forms) replaced by plain letters.
std::string cvCharRomanian(std::string_view text);
// Every byte of the upper half of the page replaced by its ASCII transliteration.
std::string cvCharPage(std::string_view text, const CodePageTable& page);
// Every character of from replaced by the character at the same place in to
// (characters of from beyond the end of to stay as they are).
std::string cvCharPair(std::string_view text, std::string_view from, std::string_view to);
// H_CVCHAR with its table argument: nil the Romanian default, "852", "437",
// "1250" a code page, {from, to} a pair of texts; anything else leaves the
// text unchanged.
std::string h_CvChar(std::string_view text, const Value& table);

// ---- H_CVLOC -------------------------------------------------------------------
struct PlaceKey {
  std::string name;            // the name as given
  std::string key;             // transliterated, upper case, "I" as "A", letters and digits
  std::vector<int> positions;  // 1-based index in name of each character of key
};
PlaceKey h_CvLoc(std::string_view name);

// ---- H_CVHTML ------------------------------------------------------------------
// Replacement texts per byte; an empty optional slot keeps the byte.
struct CharReplacements {
  std::array<std::string, 256> to;
  std::array<bool, 256> set{};
  void put(unsigned char c, std::string text) {
    to[c] = std::move(text);
    set[c] = true;
  }
};
// The default special characters: line feed, byte 21, '"', '&', '\'', '>',
// '<', '^', '~' as numeric character references.
const CharReplacements& htmlSpecials();
// Every byte above 127 as "&#" + its code point in the page + ";".
CharReplacements htmlCodePage(const CodePageTable& page);
// The text with the special replacements, then the code-page ones, applied
// byte by byte (either may be null).
std::string cvHtml(std::string_view text, const CharReplacements* special,
                   const CharReplacements* page);
// H_CVHTML with its arguments as formulas pass them; wrong arguments end the
// run with exit level 1 and "tip parametru eronat in h_CvHtml()".
std::string h_CvHtml(const Value& text, const Value& special, const Value& page);

}  // namespace qv
