// The pieces every list of a business browse is made of: the frame a list
// runs in (the access check "P", the browse's rows, order and filter, the
// table given back as it was), columns of caption lines over values,
// headings spread over several columns, the title block with the filter
// text and the signature line, the footers that end a list with the
// signature lines, and a partner's name, locality and fiscal code.
//
// Layer: entity, over the print jobs and list dialog of output/.
//
// Guarantees:
//  1. The listed table's order, record and filter are the same after a list
//     as before it, also when it is refused, abandoned or fails.
//
// Contents: PrintFn, BrowseList, listOverBrowse, listColumn, listDate,
//           headingLines, evenHeadings, spanCaption, centred, columnEnd,
//           signatureLine, listTitles, closingFooters, PartnerInfo, partnerOf.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "output/printjob.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::entity {

// How a built job reaches its destination (the list dialog in a program, a
// file in the tests); false when it was abandoned or not printed.
using PrintFn = std::function<bool(output::PrintJob&)>;

// One run of a list over a browse.
struct BrowseList {
  Runtime& rt;
  table::Table& table;  // on the browse's order, filter and first row
  std::string filter;   // the browse's filter text ("" when none)
  PrintFn print;
};

// The frame of a list run by name `name` over the table of `alias`: the
// access check "P" (a refusal ends it silently), the table as the browse
// X_WFILE shows it, the list dialog as destination; the table comes back as
// it was (guarantee 1).
bool listOverBrowse(Runtime& rt, const char* name, const std::string& alias,
                    const std::function<bool(BrowseList&)>& body);

// A column of caption lines over values of one or more print lines: text to
// the left, numbers (picture given) to the right, one blank after.
output::Column listColumn(std::vector<std::string> caption, std::vector<output::ValueFn> values,
                          const std::string& picture = "", std::size_t width = 0);
// A date as the lists print it, "zz/ll/aa" (8 blanks when empty).
Value listDate(Date d);
// "Numar / factura" as its lines.
std::vector<std::string> headingLines(const std::string& heading);
// Every caption gets as many lines as the tallest (blank lines on top).
void evenHeadings(std::vector<output::Column>& columns);
// A text centred over columns first..last on caption line `line` (the
// blank after the last column kept).
void spanCaption(std::vector<output::Column>& columns, std::size_t first, std::size_t last,
                 std::size_t line, const std::string& text);
// A text centred in `width` (cut when longer).
std::string centred(const std::string& text, std::size_t width);
// The print position just after column `index` (widths summed).
std::size_t columnEnd(const std::vector<output::Column>& columns, std::size_t index);

// X_SEMNATURA(layout, width, line) of the running application.
std::string signatureLine(Runtime& rt, const std::string& layout, int width, int line);
// The title block: the lines given, the filter text when not empty, the
// signature line 0 of layout "I" as wide as the list.
std::vector<output::TextFn> listTitles(Runtime& rt, std::vector<std::string> lines,
                                       const std::string& filter, std::shared_ptr<const int> width);
// The footer lines that end a list: `label`, `extra` empty lines (for the
// total cells of multi-line columns), then signature lines 1 and 2 of "IV".
std::vector<output::FooterFn> closingFooters(Runtime& rt, std::string label, int extra,
                                             std::shared_ptr<const int> width);

// A partner by type and code ("F0001"): its name (and locality, fiscal
// code); "???" when unknown.
struct PartnerInfo {
  bool found = false;
  std::string name = "???", locality, fiscal;
};
PartnerInfo partnerOf(Runtime& rt, const std::string& typedCode);

}  // namespace qv::entity
