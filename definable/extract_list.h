// Extracts of a definable file (SAL_PRINTF): one framed block per record,
// several blocks across the page, drawn with the single-line frame
// characters of code page 437.
//
// Layer: definable (subsystem 13), over the print engine of output/.
//
// A block: the top frame; the company and period names (one line, or two
// when they do not fit); one line per field marked "X" (label padded to 20,
// ": ", value); when fields marked "1" or "2" exist a separator and lines
// pairing the i-th "1" and the i-th "2" field; the bottom frame. Numbers of
// a group are aligned on the decimal point.
//
// Guarantees:
//   1. Every line of a block is exactly the block's width.
//   2. With a page-break flag on the first or second group field, a row of
//      blocks never mixes records of different values of that field.
//
// Contents: ExtractLayout, extractLayout, extractBlock, Spacing,
// blockSpacing, extractRows, printExtracts, registerExtractParts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "definable/definition_row.h"
#include "output/printer.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::definable {

struct ExtractGroup {
  std::vector<Value> fields;  // descriptors
  int intWidth = 0, decimals = -1, textWidth = 0;
  int valueWidth() const;
  // A field's value of this group, aligned for the group.
  std::string value(table::Table& t, const Value& d) const;
};

struct ExtractLayout {
  ExtractGroup x, left, right;
  int width = 0;  // the block's width
};
// The fields of list n of the current file and the block's width.
ExtractLayout extractLayout(Runtime& rt, int n);

// The block of the current record of t.
std::vector<std::string> extractBlock(const ExtractLayout& l, table::Table& t,
                                      const std::string& company, const std::string& period);

// DIST_INTR_FLUT: blocks across and down a page and the room around them.
struct Spacing {
  int across = 1, gap = 1, margin = 0;  // per line; gap on both sides of a block
  int down = 1, top = 0, vgap = 1;      // per page; top margin, gap between rows
};
Spacing blockSpacing(int pageWidth, int pageLength, int blockWidth, int blockHeight);

// The records in rows of at most `across` blocks; a row ends where the
// value of a page-break group field changes.
std::vector<std::vector<std::uint32_t>> extractRows(Runtime& rt, table::Table& t,
                                                    const Definition& def,
                                                    const std::vector<std::uint32_t>& recnos,
                                                    int across);

// SAL_PRINTF's body: the rows printed through the engine (TIP_FLUTURAS).
bool printExtracts(Runtime& rt, output::Printer& p, output::PrintJob& job, const Definition& def,
                   table::Table& t, const std::vector<std::uint32_t>& recnos);

// SAL_EF_PRINTF(nList): the block of list nList for the current record of
// the current file, as an array of lines (empty when the list has no
// extract fields). DIST_INTR_FLUT(nPageWidth, nPageLength, nBlockWidth,
// nBlockHeight): {across, gap, margin, down, top, vgap}.
void registerExtractParts(Registry& reg);

}  // namespace qv::definable
