// A table's filter taken off for a while: a document added from a filtered
// browse sees every record, and the browse gets its filter back however the
// add ends (an error of a document type's script unwinds through it).
//
// Layer: entity record, over platform/table.
//
// Contents: FilterOff.
#pragma once

#include <functional>
#include <string>

#include "platform/table/table.h"

namespace qv::rundata {

class FilterOff {
 public:
  explicit FilterOff(table::Table& t) : t_(t), filter_(t.filter()), text_(t.filterText()) {
    t_.clearFilter();
  }
  ~FilterOff() {
    if (filter_) t_.setFilter(filter_, text_);
  }
  FilterOff(const FilterOff&) = delete;
  FilterOff& operator=(const FilterOff&) = delete;

 private:
  table::Table& t_;
  std::function<bool()> filter_;
  std::string text_;
};

}  // namespace qv::rundata
