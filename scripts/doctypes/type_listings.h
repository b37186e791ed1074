// The listings of the document types beside the template's selective list:
// "Tip document" (every section of the current type, its page format and
// its print form) and "Contare selectiv" (the posting formulas of the
// browse's types from the current one on).
//
// Layer: scripts/doctypes, over the print engine and its list dialog.
//
// A listing is made of parts: lines printed under the job's titles, page
// after page, or the type's print form, printed on pages of its own with the
// type's top and bottom margins, no titles, cut to its text width (at most
// the job's). A line longer than the job's width goes on over further lines,
// so nothing of a section is lost.
//
// Guarantees:
//   1. Both need the access right "P"; the print of one type acts only on a
//      type whose journal lists the application (a beep otherwise).
//   2. The browse's table is back on its record when a listing ends.
//
// Contents: ListingPart, TypeText, typeTitle, typeListing, postingListing,
//           printParts, listType, listPostings.
#pragma once

#include <string>
#include <vector>

#include "entity/record/entity_def.h"
#include "output/printer.h"
#include "scripts/doctypes/sections.h"

namespace qv::doctypes {

struct ListingPart {
  bool newPage = false;  // begins on a new page
  bool form = false;     // the print form (its own margins, no titles)
  std::vector<std::string> lines;
};

// What a listing shows of one type.
struct TypeText {
  std::string journal, code, model, name, descr;
  PageFormat page = kDefaultPage;
};

// "JURNAL:" + journal + " DOCUMENT:" + code + "/" + model + " - " + name.
std::string typeTitle(const TypeText& t);
// The parts of "Tip document".
std::vector<ListingPart> typeListing(const TypeText& t);
// The parts of "Contare selectiv" for the types given (those without
// posting formulas left out).
std::vector<ListingPart> postingListing(const std::vector<TypeText>& types);

// Prints the parts through an open job (the list driver's body); false when
// the print was abandoned (Esc).
bool printParts(output::Printer& p, output::PrintJob& job, const std::vector<ListingPart>& parts,
                const PageFormat& formPage);

// "Tip document" of the current tdoc record; "Contare selectiv" over the
// table screen's browse from its current row. False when refused, abandoned
// or not printed.
bool listType(Runtime& rt, const entity::EntityDef& def);
bool listPostings(Runtime& rt);

}  // namespace qv::doctypes
