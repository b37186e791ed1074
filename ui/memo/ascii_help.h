// The F1 pages of the memo editor: the national and drawing characters
// with their codes (H_ASCII_HELP).
//
// Layer: ui. Message windows in palette "HELP", shown as pages.
#pragma once

#include <string>
#include <vector>

#include "ui/toolkit/toolkit.h"

namespace qv::ui {

// The pages' lines: Romanian and Hungarian letters, then line and block
// symbols; three characters to a line.
std::vector<std::vector<std::string>> asciiHelpPages();
// H_ASCII_HELP: shows the pages (PgDn, PgUp between them).
void asciiHelp(Toolkit& tk);

}  // namespace qv::ui
