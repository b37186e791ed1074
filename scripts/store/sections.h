// Sections of a command text: extraction by name, the synonyms PAC_/DOC_ and
// the line number of a section.
//
// Layer: scripts (pure text functions, no state).
//
// Rules:
//  1. A section starts at a line beginning "#" + name, at the very start of
//     the text or right after a CR LF. The name matches whole: it must be
//     followed by a blank, a tab, CR, LF, ";" or the end of the text, so
//     "DOC_SFIRSIT" never picks up "#DOC_SFIRSIT2".
//  2. The section's text runs from right after the name (the rest of the
//     header line included) up to the CR LF before the next line beginning
//     "#SFIRSIT_", or to the end of the text; a header directly followed by
//     "#SFIRSIT_" on its own line gives an empty section.
//  3. Its line number is the number of line breaks before its header.
//  4. PAC_RIND / DOC_RIND and PAC_URM / DOC_URM are synonyms: asking for
//     either looks for the "PAC_" form in the text where every "#DOC_RIND" /
//     "#DOC_URM" has been replaced by "#PAC_RIND" / "#PAC_URM".
#pragma once

#include <string>
#include <string_view>

namespace qv::scripts {

struct Section {
  bool found = false;
  std::string text;
  int line = 0;
};

// The section `name` of `text` (case as written; names are upper case).
Section extractSection(std::string_view text, std::string_view name);
// The text with the DOC_ synonyms replaced (rule 4).
std::string withPacSynonyms(std::string_view text);
// The name asked for, mapped to its "PAC_" form when it is a synonym.
std::string canonicalSectionName(std::string_view name);

}  // namespace qv::scripts
