// The order and record of a table, given back when the walk that moved
// them ends (at the end of the table: back past the last record).
//
// Layer: cash (header only), over the table layer.
//
// Contents: KeptPlace.
#pragma once

#include <cstdint>

#include "platform/table/table.h"

namespace qv::cash {

class KeptPlace {
 public:
  explicit KeptPlace(table::Table& t) : t_(t), order_(t.order()), recno_(t.eof() ? 0 : t.recNo()) {}
  ~KeptPlace() {
    (void)t_.setOrder(order_);
    if (recno_) {
      (void)t_.goTo(recno_);
    } else {
      (void)t_.goBottom();
      (void)t_.skip(1);
    }
  }
  KeptPlace(const KeptPlace&) = delete;
  KeptPlace& operator=(const KeptPlace&) = delete;

 private:
  table::Table& t_;
  int order_;
  std::uint32_t recno_;
};

}  // namespace qv::cash
