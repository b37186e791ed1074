// The field filter of an operation: the records an operation visits when
// its definition names a field (tfl.FILC) and a value formula (tfl.FILV),
// and the navigation inside it (XOP_BLD_OBJ, XOP_GOTOP, XOP_SKIP, XOP_EOF,
// XOP_FILTER).
//
// Layer: definable (subsystem 13), over the field descriptors and the
// current file's table.
//
// Walking: with no filter the whole file in the current order; with a
// filter whose field leads an index order, a seek of the value in that
// order and steps while the column begins with it; otherwise the whole
// file, skipping records whose column does not begin with the value.
//
// Guarantees:
//   1. The filter belongs to the run's innermost operation: OpFilterScope
//      gives an enclosing operation's filter back when a nested one ends.
//   2. Numbers and dates compare equal; texts by prefix.
//
// Contents: OpFilter, OpFilterScope, makeFilter, filterHolds, buildOperationFilter,
// dropOperationFilter, currentOperationFilter, xop_GoTop, xop_Skip, xop_Eof, xop_Filter.
//
// Names: the xop_Xxx functions keep the names of the formulas they are
// (xop_Eof is XOP_EOF); the registry holds those names as data.
#pragma once

#include <optional>
#include <string>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::definable {

struct OpFilter {
  std::string field;    // code padded to 6
  std::string formula;  // the trimmed value formula
  int order = 0;        // index order led by the field, 0 when none
  int column = 0;       // column position in the data file
  Value value;          // the formula's value at the last XOP_GOTOP
};

// Keeps the filter of the enclosing operation and gives it back.
class OpFilterScope {
 public:
  explicit OpFilterScope(Runtime& rt);
  ~OpFilterScope();
  OpFilterScope(const OpFilterScope&) = delete;
  OpFilterScope& operator=(const OpFilterScope&) = delete;

 private:
  Runtime& rt_;
  std::optional<OpFilter> saved_;
};

// The filter of a field code and a value formula over the current file;
// none when either is blank or the field is not an open field with a
// column.
std::optional<OpFilter> makeFilter(Runtime& rt, const std::string& filc, const std::string& filv);
// Whether the current record of t lies inside the filter of a definition
// (FILC, FILV); true when it has none.
bool filterHolds(Runtime& rt, table::Table& t, const std::string& filc, const std::string& filv);

// XOP_BLD_OBJ("CR"): the filter of the current file from a field code and a
// value formula; none when either is blank or the field is not an open
// field with a column.
void buildOperationFilter(Runtime& rt, const std::string& filc, const std::string& filv);
// XOP_BLD_OBJ("DEL").
void dropOperationFilter(Runtime& rt);
const std::optional<OpFilter>& currentOperationFilter(Runtime& rt);

// Navigation on t (the current file's table).
void xop_GoTop(Runtime& rt, table::Table& t);
void xop_Skip(Runtime& rt, table::Table& t);
bool xop_Eof(Runtime& rt, table::Table& t);
// XOP_FILTER: the current record lies inside the filter (always without
// one); mode "V" compares the field variable, otherwise the column.
bool xop_Filter(Runtime& rt, table::Table& t, const std::string& mode);

}  // namespace qv::definable
