// The generic table browse: whatever table is open in the current work area,
// in rows, with optional in-place editing of the highlighted row.
//
// Layer: ui, over browse, form and record_save; the run-time wrapper reaches
// the work areas, the access gate, the record locks and the operations log of
// core/.
// Guarantees:
//   1. An edited row is saved through the same path as every other edit of
//      the system: the access gate, the record lock with its waiting rule, the
//      update counter NB_UPD (when the table has one) and the operations log.
//      Another workstation's save made while the row was being edited is never
//      overwritten: the edit is refused with "Modificari de alt utilizator.
//      MODIFICARE ABANDONATA !" and the record stays as the other left it.
//   2. Abandoning the row editor writes nothing; the browse is redrawn in
//      every case.
//   3. The table is never held locked while the user looks at it: each save
//      locks only its record, and every lock of the work area is released when
//      the browse ends.
//
// Contents: TableColumn completeColumns, columnData (BLD_CB), buildRowGet
// (BLD_GET), RowEditPath, modifyRow (MODIFL),
// tableBrowse (the window over one table), fBrowse / dbfBrowse (H_FBROWSE,
// H_DBFBROWSE over the current work area), runEditPath.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "ui/form/field_input.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {

// A column entry completed: {field name, heading, mode, edit value}.
struct TableColumn {
  std::string field;
  std::string heading;
  char mode = 'V';  // 'V' view only, 'E' or 'M' editable
  Value edit;       // the field's value while the row is edited
  bool editable() const { return mode == 'E' || mode == 'M'; }
};

// The caller's column list completed (a field name, or {name, heading, mode});
// nothing given: every field of the table. False for a malformed list.
bool completeColumns(const Value& given, const table::Table& t, std::vector<TableColumn>* out);

// BLD_CB: the data of a column, the named field's value in the current
// record of `t` (nothing when the table has no such field).
std::function<Value()> columnData(table::Table& t, const std::string& field);

// BLD_GET: the field of column i (1-based) of the row editor over browse
// `browse`, named "aCol[i,4]", bound through `edit`, at row 0 and the browse
// column's offset with its picture; help text H_MESF1ESC; locked (status 4)
// for a view-only column, else valid (3).
GetRef buildRowGet(Toolkit& tk, int i, Window& browse, const TableColumn& col, Get::Accessor edit);

// How an in-place edit is checked and saved.
struct RowEditPath {
  std::function<bool()> access;   // the gate of a change; empty lets it through
  std::function<bool()> lock;     // the current record's lock with the waiting rule
  std::function<bool(char)> log;  // the operations log: '<' before, '>' after
};

// MODIFL: a one-row form over the highlighted row of browse `w`; on Ctrl-W
// (or Enter on the last field) the row is saved through `path`. True when the
// editor ran (saved or not).
bool modifyRow(Toolkit& tk, Window& w, table::Table& t, std::vector<TableColumn>& cols,
               const RowEditPath& path);

// The browse window over `t` with `cols`; Enter and a double click edit the
// row when some column is editable. Runs it as a pop-up; true when it ran.
bool tableBrowse(Toolkit& tk, table::Table& t, std::vector<TableColumn> cols,
                 const RowEditPath& path, std::string flags, int top, std::optional<int> left,
                 std::optional<int> bottom, std::optional<std::string> title, Value palette);

// The edit path of the run: X_ACCESTEST("E"), H_RECLOCK and the run's
// operations log, for the table of the current work area.
RowEditPath runEditPath(Runtime& rt);

// H_FBROWSE / H_DBFBROWSE over the current work area.
bool fBrowse(Runtime& rt, Toolkit& tk, std::string flags, int top, std::optional<int> left,
             std::optional<int> bottom, std::optional<std::string> title, Value palette,
             const Value& columns);
bool dbfBrowse(Runtime& rt, Toolkit& tk, int top, std::optional<int> left,
               std::optional<int> bottom, const Value& columns);

namespace text {
inline constexpr char kNoTableOpen[] =
    "h_FBrose -Nu este deschis nici un fisier in zona de lucru curenta !";
inline constexpr char kBadColumns[] = "h_FBrose() - eroare de structura in parametrul aColumns !";
inline constexpr char kEnterModify[] = "ENTER      - Modificare  ";
inline constexpr char kDblClickModify[] = "DblClick   - Modificare  ";
}  // namespace text

}  // namespace qv::ui
