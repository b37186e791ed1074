// The lists of a definable file (SAL_PRINT): a list definition (tfl kind
// "5") printed over the file's browse as a columnar list ("L"), a summary
// list ("C", one line per group), extracts ("E", extract_list.h) or a
// scheduled general command ("P").
//
// Layer: definable (subsystem 13), over the print jobs and the list driver
// of output/.
//
// The fields of list n are the open fields whose list marks (cmps.LL) have a
// character at position n. The records are those of the browse (its filter
// and column filters), the definition's filter (FILT, field codes) and not
// deleted, in the order of the group fields and index 2 when there is one
// (sorted in memory: no index file is written), else in the browse's order.
//
// Guarantees:
//   1. The data file's filter, order and record are as before the list,
//      also when it is abandoned.
//   2. A refused access (operation "P") or a refused log prints nothing.
//   3. A text field wider than 50 prints in a 50-wide column, wrapped,
//      followed by an extra frame column.
//
// Contents: sal_BldAntet, xtrLastC, ListRows, salListSpec, extractJob, sal_Print,
// sal_PrintP.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "definable/definition_row.h"
#include "output/printjob.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::definable {

// SAL_BLDANTET: the header lines of the definition's OPER1 (formulas
// separated by ";"); the first line starts with the company name.
std::vector<std::string> sal_BldAntet(Runtime& rt, const std::string& oper1);

// XTRLASTC: in each string, a last character found in `last` replaced by
// the character at the same place of `replacements`.
std::vector<std::string> xtrLastC(std::vector<std::string> strings, const std::string& last,
                                  const std::string& replacements);

// The records a list walks, in their order.
struct ListRows {
  std::vector<std::uint32_t> recnos;
  std::size_t at = 0;
};
// Collects the records of t passing its filter from the top, sorted by the
// order key (group fields, then index 2) when there is one.
std::shared_ptr<ListRows> listRows(Runtime& rt, table::Table& t, const Definition& def);

// The job of a columnar or summary list over the rows (t positioned by the
// job's before/skip callbacks).
output::JobSpec salListSpec(Runtime& rt, const Definition& def, table::Table& t,
                            std::shared_ptr<ListRows> rows);

// The job of extracts (kind "E"): no margins, the line as wide as the
// blocks across (lineWidth 0 when there is nothing to print).
output::PrintJob extractJob(Runtime& rt, const Definition& def);

// How a list is printed: by its own kind, or (SAL_PRINTLC) as a columnar
// list ("C" stays a summary) or (SAL_PRINTF) as extracts, whatever its kind.
enum class ListAs { Own, Columns, Extracts };

// SAL_PRINT: list number nn of the current file over its browse. True, or
// the result of a scheduled command. SAL_PRINTLC and SAL_PRINTF: the same
// run (filter, order, log, restore) with the body of their kind.
Value sal_Print(Runtime& rt, const std::string& number, ListAs as = ListAs::Own);

// SAL_PRINTP: the general command file code + "L" + number (padded to 5,
// blanks as "_") run with NRLIST set; its result.
Value sal_PrintP(Runtime& rt, const std::string& number);

}  // namespace qv::definable
