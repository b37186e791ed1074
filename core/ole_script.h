// The statements of an automation script (H_OLEEXEC): how a text of lines
// becomes the formulas the Windows edition evaluates one after another.
//
// Layer: core. Pure text work; running the statements belongs to the
// automation back-end (none on Linux, where H_OLEEXEC refuses).
//
// Rules, in order, per physical line (at most kOleLineChars characters: a
// longer line is read as several; CR LF and LF both end a line):
//   1. the line is trimmed of blanks and tabs;
//   2. an empty line ends the statement being built;
//   3. a line beginning "//" is skipped (a join goes on past it);
//   4. a line ending with ";" loses it and is joined, without separator,
//      with the lines that follow;
//   5. any other line ends the statement.
// A join still open at the end of the script is a statement. Empty
// statements are dropped; there are never more statements than lines.
//
// Contents: kOleLineChars, oleStatements.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr std::size_t kOleLineChars = 254;

std::vector<std::string> oleStatements(std::string_view script);

}  // namespace qv
