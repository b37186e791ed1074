// The F1 help pages of the browse filters: one message window per kind of
// filter match, explaining its rule with a small example.
//
// Layer: ui, over the toolkit's message windows.
//
// Contents: FilterHelp, filterHelpLines, showHelp (H_HELP), the page
// callbacks hHdot hHcar hHdate hHnum hHeqne hHcode hHname for FColumn::f1.
#pragma once

#include <string>
#include <vector>

#include "ui/browse/browse.h"

namespace qv::ui {

enum class FilterHelp { Dot, Car, Date, Num, EqNe, Code, Name };

// The title and lines of a page.
std::string filterHelpTitle(FilterHelp kind);
std::vector<std::string> filterHelpLines(FilterHelp kind);
// H_HELP: a page as a pop-up in palette "HELP", left with any key.
void showHelp(Toolkit& tk, int top, int left, const std::string& title,
              const std::vector<std::string>& lines);

// F1 callbacks of columns (H_HDOT ...).
void hHdot(Toolkit& tk, FColumn& c);
void hHcar(Toolkit& tk, FColumn& c);
void hHdate(Toolkit& tk, FColumn& c);
void hHnum(Toolkit& tk, FColumn& c);
void hHeqne(Toolkit& tk, FColumn& c);
void hHcode(Toolkit& tk, FColumn& c);
void hHname(Toolkit& tk, FColumn& c);

}  // namespace qv::ui
