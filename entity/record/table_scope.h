// A table for one look-up or one change: opened by alias when the
// caller has not (and closed again), selected, set to an order; the caller's
// work area, and the table's order and record, come back when it ends.
//
// Layer: entity/record, over core's tables by alias (the record protocol
// and every subsystem above use it).
// Guarantees:
//   1. A table the caller has not opened is closed when the scope ends.
//   2. The caller's work area is selected again in every case.
//   3. With keep(), the table stays on the record reached (a look-up that
//      found its row); otherwise it is back on the record it was on.
//   4. After allRows(), the filter the table had comes back at the end.
//
// Contents: TableScope.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::entity {

class TableScope {
 public:
  // order < 0: the order is left as it is.
  TableScope(Runtime& rt, const std::string& alias, int order = -1);
  ~TableScope();
  TableScope(const TableScope&) = delete;
  TableScope& operator=(const TableScope&) = delete;

  table::Table* table() const { return table_; }
  bool callerHad() const { return callerHad_; }
  // The record the table stood on when the scope began (0 at the end).
  std::uint32_t start() const { return start_; }
  // The table stays on the record it is on now.
  void keep() { keep_ = true; }
  // Every row seen until the scope ends: a filter the table has (a browse's
  // selection, say) is off meanwhile and comes back at the end.
  void allRows();

 private:
  Runtime& rt_;
  int caller_;
  Value opened_;
  bool callerHad_ = false, keep_ = false;
  table::Table* table_ = nullptr;
  int order_ = 0;
  std::uint32_t start_ = 0;
  std::function<bool()> filter_;
  std::string filterText_;
  bool lifted_ = false;
};

}  // namespace qv::entity
