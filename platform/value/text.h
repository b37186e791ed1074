// The text helpers every layer uses: blanks trimmed, case changed, padding,
// splitting.
//
// Layer: platform/value. Pure functions over byte texts in the host code page
// (code page 852, one character = one byte). Guarantees:
//   1. The ...Ascii case changes touch the ASCII letters A-Z and a-z only
//      (names, identifiers, file names); the ...Text ones of user texts
//      (UPPER, LOWER, ISALPHA, index keys) also the Romanian letters of code
//      page 852 (A breve, A and I circumflex, S and T cedilla: the comma-below
//      forms are the cedilla ones in this code page). Every other byte is
//      kept as it is, whatever the C library's locale (texts are never the
//      locale's).
//   2. Trimming removes only the characters of its blank set (a blank by
//      default: the padding of fixed-width fields); every other byte stays.
//   3. Nothing throws on any input; a text of blanks trims to "".
// The code-page aware letters of formulas (H_UCARS, H_LEFTALPHA) are the
// core's text utilities; the formula built-ins UPPER, ALLTRIM... use these.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// ---- Blanks ----------------------------------------------------------------
// Blank sets for the helpers below. kBlank pads fields (and is ALLTRIM's); kWhite is LTRIM's
// (blanks, tabs and line ends); kCSpace is the C library's isspace.
inline constexpr std::string_view kBlank = " ";
inline constexpr std::string_view kWhite = " \t\r\n";
inline constexpr std::string_view kCSpace = " \t\n\v\f\r";

// The text without the characters of blanks at both ends / the right / the left.
std::string trimBlanks(std::string_view s, std::string_view blanks = kBlank);
std::string rtrimBlanks(std::string_view s, std::string_view blanks = kBlank);
std::string ltrimBlanks(std::string_view s, std::string_view blanks = kBlank);
// The same as views into s (valid while s is).
std::string_view trimView(std::string_view s, std::string_view blanks = kBlank);
std::string_view rtrimView(std::string_view s, std::string_view blanks = kBlank);
// True for "" and a text of blanks only.
bool isBlank(std::string_view s);

// ---- Case (ASCII letters only) -------------------------------------------
char upperAscii(char c);
char lowerAscii(char c);
std::string upperAscii(std::string_view s);
std::string lowerAscii(std::string_view s);
// Trimmed of blanks at both ends, then upper / lower case.
std::string upperTrimmed(std::string_view s);
std::string lowerTrimmed(std::string_view s);
// Upper case with every blank dropped ("fac -> val" gives "FAC->VAL").
std::string upperNoBlanks(std::string_view s);
// Same length and the same letters but for ASCII case.
bool equalsNoCase(std::string_view a, std::string_view b);

// ---- Case of user texts (ASCII and the Romanian letters) -------------------
char upperText(char c);
char lowerText(char c);
std::string upperText(std::string_view s);
std::string lowerText(std::string_view s);
bool isLetterText(char c);
bool isUpperText(char c);
bool isLowerText(char c);

// ---- Padding ---------------------------------------------------------------
// Blanks added on the right / the left up to n characters; a longer text is
// kept whole (the core's H_PADR and H_PADL cut it instead).
std::string padRight(std::string_view s, std::size_t n);
std::string padLeft(std::string_view s, std::size_t n);
// Exactly n characters: cut to n, or blanks added on the right (H_PADR).
std::string fitRight(std::string_view s, std::size_t n);

// ---- Splitting -------------------------------------------------------------
// The pieces between the separators, empty ones included: "" gives {""},
// "a;;b" gives {"a", "", "b"}. (H_SEPLIST gives no piece for "".)
std::vector<std::string> splitAt(std::string_view s, char sep);

}  // namespace qv
