// Reading set-up table rows: see table_rows.h.
//
// Layer: output.
#include "output/table_rows.h"

#include "core/textutil.h"

namespace qv::output {

std::string rowText(table::Table& t, std::string_view name) {
  int pos = t.fieldPos(name);
  // Position 0 means the table has no such field.
  if (pos == 0) return {};
  Value v = t.get(pos);
  return v.isText() ? trimBlanks(v.str()) : std::string();
}

int rowNumber(table::Table& t, std::string_view name, int dflt) {
  int pos = t.fieldPos(name);
  if (pos == 0) return dflt;
  Value v = t.get(pos);
  // The cast drops any fraction: 2.9 gives 2.
  return v.isNum() ? static_cast<int>(v.num()) : dflt;
}

void forEachRow(table::Table& t, const std::function<void()>& each) {
  if (!t.goTop().ok()) return;
  while (!t.eof()) {
    if (!t.deleted()) each();
    // The step is relative to the current record, so a callback that moves the table also changes
    // where the walk continues.
    if (!t.skip(1).ok()) break;
  }
}

}  // namespace qv::output
