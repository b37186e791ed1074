// Text utilities that the rest of the system and user formulas call:
// padding, wrapping positions, end-of-line conversion, blanks, splitting,
// atoms and tag detection.
//
// Layer: core. Pure functions of their arguments over byte texts in the host
// code page (one character = one byte); positions are 1-based as formulas see
// them, 0 meaning "not found".
//
// Names: the h_Xxx functions keep the names of the formulas they are
// (h_Atb is H_ATB); the registry holds those names as data.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/text.h"  // trimBlanks, upperAscii, lowerAscii

namespace qv {

// ---- Padding -----------------------------------------------------------------
// Centred, right-aligned, left-aligned in n characters (fill: its first
// character, blank by default); a longer text is cut to its first n.
std::string h_PadC(std::string_view s, int n, std::string_view fill = " ");
std::string h_PadL(std::string_view s, int n, std::string_view fill = " ");
std::string h_PadR(std::string_view s, int n, std::string_view fill = " ");
// H_PADR of a list: the trimmed elements joined with joiner (blank when
// empty), the first line of that text wrapped at n (breaking after one of
// breaks, " ,.;:-" when empty), padded with blanks to n.
std::string padRightList(const std::vector<std::string>& items, int n, std::string_view joiner = "",
                         std::string_view breaks = "");
// left + blanks + right in n characters, or the first n characters of
// left + right when they do not fit.
std::string h_PadM(std::string_view left, std::string_view right, int n);

// ---- Lines -------------------------------------------------------------------
// Position of line `line` of the text wrapped at width (word wrap when wrap
// is true): CR LF and LF end a line; a soft line end (byte 141 + LF) counts as
// nothing. Past the last line: the text's length + 1.
int h_MlPos(std::string_view text, int width, int line, bool wrap = true);
// "W": every LF not preceded by CR or byte 141 becomes CR LF; "L": CR LF
// becomes LF; anything else leaves the text as it is.
std::string h_EolConv(std::string_view to, std::string_view text);

// ---- Blanks, case, letters ------------------------------------------------
// Letters are the ASCII ones and the Romanian ones of code page 852 (A breve,
// A and I circumflex, S and T cedilla, both cases), in H_UCARS, H_LEFTALPHA and
// the tag names of H_ISHTMXML; identifiers (H_GETATOM, aliases) are ASCII, as
// formulas have them.
std::string h_UCars(std::string_view s);        // lower case, no blanks at all
std::string h_TrimDbSpace(std::string_view s);  // runs of blanks become one
std::string h_LeftAlpha(std::string_view s);    // leading run of letters

// ---- Searching -------------------------------------------------------------
// Position of wanted in text where blanks of the text between the wanted
// characters are ignored; start and length of the matched span (0, 0 when
// not found).
int h_Atb(std::string_view wanted, std::string_view text, int& start, int& length);
// The identifier (letter or "_", then letters, digits, "_") starting at
// position pos; false and "" when none starts there.
bool h_GetAtom(std::string_view text, int pos, std::string& atom);
// True when the text holds a tag: "<" and a name, closed later by "</" and
// the same name (blanks ignored, any case).
bool h_IsHtmXml(std::string_view text);
// The expression with every alias before "->" put in parentheses
// ("FAC->VAL" becomes "(FAC)->VAL"), as the type test wants it.
std::string parenthesizeAliases(std::string_view expr);

// ---- Splitting ---------------------------------------------------------------
// The text cut at every sep; an empty text gives an empty list.
std::vector<std::string> h_SepList(std::string_view text, char sep);
// The element cut into fields by seps, each separator occurring exactly once
// and in the given order; nullopt otherwise.
std::optional<std::vector<std::string>> h_SepElem(std::string_view elem, std::string_view seps);

}  // namespace qv
