// The order and record of a table, given back when the walk that moved
// them ends (at the end of the table: back past the last record).
//
// Layer: table (header only).
//
// Contents: KeptPlace.
#pragma once

#include <cstdint>

#include "platform/table/table.h"

namespace qv::table {

class KeptPlace {
 public:
  explicit KeptPlace(Table& t) : t_(t), order_(t.order()), recno_(t.eof() ? 0 : t.recNo()) {}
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
  Table& t_;
  int order_;
  std::uint32_t recno_;
};

}  // namespace qv::table
