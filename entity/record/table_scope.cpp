// A table for one look-up or one change.
//
// Layer: entity/record. See table_scope.h.
#include "entity/record/table_scope.h"

#include "core/core_state.h"
#include "core/tables.h"

namespace qv::entity {

// Borrows a table for the life of one object: the constructor finds or opens it and notes its
// order and record, and the destructor puts these back before it selects the caller's work area
// again.
TableScope::TableScope(Runtime& rt, const std::string& alias, int order)
    : rt_(rt), caller_(coreState(rt).areas.current()), opened_(Value::array()) {
  auto& areas = coreState(rt).areas;
  callerHad_ = areas.areaOf(alias) != 0;
  if (callerHad_ || h_UseAlias(rt, {alias}, opened_.arrayRef().get())) {
    areas.select(areas.areaOf(alias));
    table_ = areas.table();
  }
  if (!table_) return;
  order_ = table_->order();
  start_ = table_->eof() ? 0 : table_->recNo();
  if (order >= 0) (void)table_->setOrder(order <= table_->orderCount() ? order : 0);
}

void TableScope::allRows() {
  // A second call would save the already cleared filter over the real one.
  if (!table_ || lifted_) return;
  filter_ = table_->filter();
  filterText_ = table_->filterText();
  lifted_ = true;
  table_->clearFilter();
}

TableScope::~TableScope() {
  if (table_ && lifted_ && filter_) table_->setFilter(filter_, filterText_);
  if (table_) {
    std::uint32_t at = keep_ && !table_->eof() ? table_->recNo() : start_;
    (void)table_->setOrder(order_);
    // Record 0 stands for the end of file, reached by skipping past the last record.
    if (at) {
      (void)table_->goTo(at);
    } else {
      (void)table_->goBottom();
      (void)table_->skip(1);
    }
  }
  // Empty when the caller had the table, as h_UseAlias was not called then.
  if (!opened_.arrayRef()->items.empty()) h_CloseAlias(rt_, nullptr, opened_.arrayRef().get());
  coreState(rt_).areas.select(caller_);
}

}  // namespace qv::entity
