// The national and drawing characters of the memo editor's F1 (see
// ascii_help.h).
#include "ui/memo/ascii_help.h"

#include <cstdio>

#include "core/columns/columns.h"

namespace qv::ui {
namespace {

constexpr char kTitle3[] = " Car  Cod  Car  Cod  Car  Cod  ";

// Code-page-852 codes, three to a line.
const std::vector<std::vector<int>> kPages = {
    // Romanian: A-breve, A-circumflex, I-circumflex, S-cedilla, T-cedilla.
    {198, 199, 182, 131, 215, 140, 184, 173, 221, 238},
    // Hungarian.
    {181, 160, 144, 130, 214, 161, 224, 162, 153, 148, 138, 139, 233, 163, 154, 129, 235, 251, 225},
    // Single and double lines, blocks.
    {218, 194, 191, 195, 197, 180, 192, 193, 217, 179, 196, 201, 203, 187,
     204, 206, 185, 200, 202, 188, 186, 205, 176, 177, 178, 219, 220, 223},
};

}  // namespace

std::vector<std::vector<std::string>> asciiHelpPages() {
  std::vector<std::vector<std::string>> pages;
  for (const auto& codes : kPages) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < codes.size(); ++i) {
      char cell[16];
      std::snprintf(cell, sizeof cell, "  %c  %3d", static_cast<char>(codes[i]), codes[i]);
      line += cell;
      if (i % 3 == 2 || i + 1 == codes.size()) {
        lines.push_back(line);
        line.clear();
      }
    }
    pages.push_back(std::move(lines));
  }
  return pages;
}

void asciiHelp(Toolkit& tk) {
  std::vector<WindowRef> wins;
  for (auto& lines : asciiHelpPages())
    wins.push_back(tk.newMessage("", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                 std::string(kTitle3), Value::chr(col::HELP), std::move(lines)));
  int start = 1;
  tk.messages(wins, start);
}

}  // namespace qv::ui
