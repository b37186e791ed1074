// The update text: its version, the version blocks that say on which
// database versions it may run, the messages for the user and the script.
//
// Layer: scripts/update, pure.
//
// Grammar (lines of at most 254 characters, trimmed; markers compared
// without regard to case):
//
//   text    := { other } header { other } blocks script closing
//   header  := "//Inceput update:" version      (exactly "//Inceput update:" is skipped)
//   blocks  := { "//V " vers { "//#DO..." | message } | other }
//   script  := "//Inceput script" { line } "//Sfarsit script"
//   closing := "//Sfarsit update:" ...
//
// A block "//V " + v matches the database versions that begin with v; the
// first matching block is the one used and the next "//V " line ends it.
// Inside it a line beginning "//#DO" allows the run and every other line is a
// message, its text from the 3rd character on.
//
// Guarantees:
//   1. A text that does not reach its closing line, or has no version or no
//      script line, is not `wellFormed`; nothing else is then trusted.
//   2. Versions compare part by part between the dots, digits as numbers
//      ("10.01" is above "9.99"), other parts as text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::scripts::update {

inline constexpr std::size_t kUpdateLineWidth = 254;
inline constexpr std::string_view kStructureError = "Fisier update, structura eronata!";

struct UpdateText {
  bool wellFormed = false;
  std::string version;                // the update's version
  bool blockFound = false;            // a block matched the database version
  bool exec = false;                  // the matching block holds "//#DO"
  std::vector<std::string> messages;  // the matching block's message lines
  std::vector<std::string> script;    // the script's lines
};

// The text's lines as the update reads them: cut at 254, trimmed.
std::vector<std::string> updateLines(std::string_view text);

UpdateText parseUpdateText(std::string_view text, std::string_view databaseVersion);

// <0, 0, >0 as a is below, equal to or above b (guarantee 2).
int compareVersions(std::string_view a, std::string_view b);

}  // namespace qv::scripts::update
