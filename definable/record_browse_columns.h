// The columns of a definable file's browse for one of its file windows
// (SAL_BLDCOLO) and their helps: F1 the value help of a column (SAL_HLPF),
// F2 the help-window menu of a field's nomenclature file or of a given
// definable file (SAL_HLPFM, SAL_HLPFME).
//
// Layer: definable (subsystem 13), over the field descriptors, the
// definitions in tfl and the toolkit's browse columns.
//
// Guarantees:
//   1. A file window with a field filter (FILC, FILV) leads with that
//      field's column under a fixed filter; its field must be an open field
//      with a column, else "Cimpul:" + code + " absent sau inchis" and no
//      columns.
//   2. An error field ("Z0".."Z9" titled "?") shows one character: "?" when
//      it holds a message.
//
// Contents: WindowFilter, BrowseColumns, sal_BldColo, salColumn, salOpenField, sal_HlpF,
// helpWindows, sal_HlpFm, sal_HlpFme.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "ui/browse/browse.h"

namespace qv::definable {

// The browse's window filter: {field code, value formula}.
struct WindowFilter {
  std::string field, formula;
  bool operator==(const WindowFilter&) const = default;
};

struct BrowseColumns {
  std::vector<ui::FColumn> cols;
  // Per column, the F2 help-window menu (empty: none).
  std::vector<std::function<void()>> extraHelp;
  int current = 1;  // the column that becomes current (1-based)
  int order = 1;    // the index order the browse starts in
  std::optional<WindowFilter> filter;
  bool ok = true;  // false when the filter's field is absent or closed
};

// SAL_BLDCOLO: the columns of file window n (1..20) of the current file over
// its table t (the table's order is set; with a window filter the table is
// put on a record inside it).
BrowseColumns sal_BldColo(Runtime& rt, table::Table& t, int n);
// The browse column of descriptor d (its F1 by type, its filter kind and
// index order).
ui::FColumn salColumn(Runtime& rt, table::Table& t, const Value& d);
// The descriptor of an open field with a column, by code; nil otherwise.
Value salOpenField(Runtime& rt, const std::string& code);
// SAL_HLPF: F1 of the column of descriptor d at the screen rows given.
void sal_HlpF(Runtime& rt, const Value& d, int top, int left, int bottom);
// The help windows of a definable file: {number, name} of its file windows
// whose options begin "H" or "h".
std::vector<std::pair<std::string, std::string>> helpWindows(Runtime& rt, int entry);
// SAL_HLPFM: the help-window menu of the nomenclature file of descriptor d;
// false (nothing shown) when that file has fewer than two help windows.
bool sal_HlpFm(Runtime& rt, const Value& d);
// SAL_HLPFME: the same for the definable file with this code.
bool sal_HlpFme(Runtime& rt, const std::string& code);

}  // namespace qv::definable
