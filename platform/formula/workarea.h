// What formulas need of the tables: the work-area side of name resolution.
//
// Layer: platform/formula. The table engine (platform/table) implements this
// interface and installs it in the Runtime; the formula layer never includes
// table headers. A bare name in a formula resolves to a field of the current
// work area first, then to a memory variable; "alias->NAME" and
// "(expr)->NAME" select another area for the one access only; FIELD->NAME
// forces a field and M->NAME a memory variable.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/value/value.h"

namespace qv {

class WorkAreaAccess {
 public:
  virtual ~WorkAreaAccess() = default;

  // The current work area's number; 0 when none is selected.
  virtual int currentArea() = 0;
  // Makes an area current (formulas switch areas for "alias->field").
  virtual void selectArea(int area) = 0;
  // The area open under an alias (case-insensitive); 0 when none is.
  virtual int areaOf(std::string_view alias) = 0;
  // Changes whenever the table open in the area changes (open, close,
  // reopen), so that a compiled formula may cache a field's position per area.
  virtual std::uint64_t areaStamp(int area) = 0;
  // 1-based position of a field name (case-insensitive) in an area; 0 when absent.
  virtual int fieldPos(int area, std::string_view name) = 0;
  // The field's value in the area's current record (blank at end of file).
  virtual Value getField(int area, int pos) = 0;
  // Writes the field; a failure (no lock, read-only, overflow, wrong type)
  // raises the runtime's error through the error handler.
  virtual void putField(int area, int pos, const Value& v) = 0;
};

}  // namespace qv
