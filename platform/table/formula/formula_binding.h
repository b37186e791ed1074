// The table engine as formulas see it: name resolution of fields
// (CODE, nomm->CODE, (cAlias)->CODE), index keys and filters compiled by the
// formula runtime, and the table built-ins (RECNO, DBSEEK, RLOCK, ...).
//
// Layer: platform/table/formula, joining platform/table to platform/formula
// (the engine itself knows nothing of formulas). A TableBinding joins one
// Runtime to one WorkAreas for a run: it installs itself as the runtime's
// WorkAreaAccess and as the work areas' KeyCompiler, and removes itself when
// destroyed. Key and filter texts are compiled once and evaluated with the
// table's own area selected (the caller's area is restored); a key of one
// field, or of character fields joined by "+", is read by the engine's own
// field keys instead (the same bytes, no formula run per record). A run-time error
// inside a key or a filter goes to the run's error handler, as in any formula:
// the handler answers with a value, or unwinds to the caller's recovery point
// through the table engine, which stays whole (table.h). Table failures
// inside a built-in go through the runtime's error route (subsystem
// "DBFNTX"), except the refusals another workstation causes: those set
// NETERR or return .F., as callers retry.
#pragma once

#include "platform/formula/runtime.h"
#include "platform/formula/workarea.h"
#include "platform/table/workareas.h"

namespace qv::table {

class TableBinding final : public WorkAreaAccess, public KeyCompiler {
 public:
  TableBinding(Runtime& rt, WorkAreas& areas);
  ~TableBinding() override;
  TableBinding(const TableBinding&) = delete;
  TableBinding& operator=(const TableBinding&) = delete;

  Runtime& runtime() { return rt_; }
  WorkAreas& areas() { return areas_; }
  // The binding installed in a runtime, or null.
  static TableBinding* of(Runtime& rt);

  // WorkAreaAccess
  int currentArea() override { return areas_.current(); }
  void selectArea(int area) override { areas_.select(area); }
  int areaOf(std::string_view alias) override { return areas_.areaOf(alias); }
  std::uint64_t areaStamp(int area) override { return areas_.stamp(area); }
  int fieldPos(int area, std::string_view name) override;
  Value getField(int area, int pos) override;
  void putField(int area, int pos, const Value& v) override;

  // KeyCompiler: a key or filter text through the runtime.
  Status compile(Table& t, std::string_view text, std::unique_ptr<KeyExpr>* out) override;
  // The area a table is open in (0 when none).
  int areaOfTable(const Table* t) const;
  // Raises a table failure as a run-time error of the operation; `file` is
  // the file an open or create step was given, named by the error.
  void raise(const Status& s, const char* operation, const std::string& file = {});

 private:
  Runtime& rt_;
  WorkAreas& areas_;
};

// Registers RECNO, LASTREC, RECCOUNT, EOF, BOF, FOUND, DELETED, SELECT, ALIAS,
// USED, FIELDPOS, FIELDGET, FIELDPUT, FIELDNAME, FCOUNT, DBSTRUCT, INDEXKEY,
// INDEXORD, DBFILTER, NETERR, RLOCK, FLOCK, DBRLOCK, DBRUNLOCK, DBUNLOCK,
// DBUNLOCKALL, DBAPPEND, DBCOMMIT, DBCOMMITALL, DBSEEK, DBSKIP, DBGOTOP,
// DBGOBOTTOM, DBGOTO, DBDELETE, DBRECALL, DBEVAL, DBCREATE, DBUSEAREA,
// DBCLOSEAREA, DBCLOSEALL, DBSELECTAREA, DBSETINDEX, DBSETORDER,
// DBSETFILTER, DBCLEARFILTER. They act on the WorkAreas of the runtime's
// TableBinding (no binding: they answer as for an unused area).
void registerTableFunctions(Registry& reg);

}  // namespace qv::table
