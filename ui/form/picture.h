// Input pictures of form fields: function letters and edit templates.
//
// Layer: ui. A picture is "@" + function letters, a blank, then a template,
// or a template alone. Function letters understood in input: ! (upper case),
// x (accept every character code 32..255), K (the first key typed clears the
// field), S<n> (scroll within n columns), D (date), L (logical), 9 (digits
// only). Template characters: 9 digit (and sign in numbers), # digit, blank
// or sign, X any, A letter, N letter or digit, ! any (upper-cased), L and Y
// logical letters; every other character is a literal the cursor skips,
// and so is a template character written after a backslash (the picture
// \N\6!!!! keeps a code's first two characters N and 6 as they are).
// Guarantees: the template always covers the edit buffer (one template
// character per buffer position), so an edit never writes a literal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace qv::ui {

struct Picture {
  std::string functions;     // the letters after "@", as written
  std::string mask;          // one template character per buffer position
  std::vector<bool> quoted;  // per position: written after a backslash, a literal
  char type = 'C';           // C N D L: the type of the value edited
  bool upper = false, allCodes = false, clearFirst = false;
  int scroll = 0;       // @S<n>: visible columns, 0 = the whole buffer
  int decimalPos = -1;  // numbers: index of the "." in the mask, -1 none

  // Builds the picture of a value: the template given, or one made for the
  // value's type and width (numbers: their width and decimals).
  static Picture of(const Value& v, std::string_view picture);

  bool editable(std::size_t i) const;
  // Whether character c may stand at position i (after upper-casing).
  bool accepts(std::size_t i, unsigned char c) const;
  // c as it is stored at position i (the "!" rule).
  unsigned char stored(std::size_t i, unsigned char c) const;
};

// The buffer text of a value under a picture (length = mask length).
std::string pictureText(const Picture& p, const Value& v);
// The value the buffer stands for: text as typed (literals kept), a number
// (blanks and group commas ignored), a date in the run's format, a logical.
Value pictureValue(const Picture& p, std::string_view buffer, const Value& like);

}  // namespace qv::ui
