// Printer escape sequences: the stored sequence text ("1B,45," two upper-case
// hexadecimal digits per byte) and its readable form ("Esc,E"), and the
// routing prefix (escape DOS / WIN / WIS with an optional printer name) of an
// initialisation sequence.
//
// Layer: core. Pure functions; ill-formed input comes back unchanged with a
// false answer.
//
// Names: the x_Xxx functions keep the names of the formulas they are
// (x_SCar2SHex is X_SCAR2SHEX); the registry holds those names as data.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// Sequence text -> readable text, padded or cut to the input's length.
bool x_SHex2SCar(std::string_view hex, std::string* text);
// Readable text -> sequence text, padded or cut to the input's length.
bool x_SCar2SHex(std::string_view text, std::string* hex);
std::string hex2Car(std::string_view pair);
std::string car2Hex(char c);
// The token from pos (1-based) up to the next ","; pos moves past it.
std::string getHex(std::string_view text, int* pos);

struct SeqRoute {
  std::string kind;  // "DOS", "WIN", "WIS" or three blanks
  std::string name;  // readable printer name, padded to 50
  std::string rest;  // padded to 200 (readable with mode "M")
  bool named = false;
};
SeqRoute x_SplitSIni(std::string_view mode, std::string_view init);
std::string x_MergeSIni(std::string_view mode, const SeqRoute& parts);

}  // namespace qv
