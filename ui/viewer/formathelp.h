// The page-format help text: "FORMAT.HLP" in the lists directory, viewed,
// edited or written anew in a memo window.
//
// Layer: ui, over memoedit and textio. A save writes the whole text through
// a temporary file, so a failed write leaves the old text in place.
//
// Contents: helpFormat (H_HELPFORMAT), the file name kFormatHelpFile.
#pragma once

#include <string>

#include "ui/toolkit/toolkit.h"

namespace qv::ui {

inline constexpr char kFormatHelpFile[] = "FORMAT.HLP";

// mode 'V' view, 'E' edit, 'A' write anew; other letters do nothing. A
// missing file shows nothing in 'V' and is written anew in 'E'.
void helpFormat(Toolkit& tk, const std::string& listsDir, char mode);

namespace text {
inline constexpr char kFormatTitle[] = "FORMATE DE PAGINA";
inline constexpr char kFormatWriteError[] = "Eroare in scriere FORMATE DE PAGINA !";
}  // namespace text

}  // namespace qv::ui
