// inc seen through one journal or one family of journals: a filter on the
// journal code's prefix and order 1 (journal + sheet + kind + date) for the
// life of the view; the table's filter, order and record come back after.
//
// Layer: cash, over the table layer.
//
// Contents: JournalView.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/table/table.h"

namespace qv::cash {

class JournalView {
 public:
  // prefix: a journal padded to 5, or a family's code (trimmed).
  JournalView(table::Table& inc, const std::string& prefix);
  ~JournalView();
  JournalView(const JournalView&) = delete;
  JournalView& operator=(const JournalView&) = delete;

 private:
  table::Table& t_;
  std::function<bool()> filter_;
  std::string text_;
  int order_;
  std::uint32_t at_;
};

}  // namespace qv::cash
