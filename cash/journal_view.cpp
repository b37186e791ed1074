// inc seen through one journal. See journal_view.h.
//
// Layer: cash.
#include "cash/journal_view.h"

namespace qv::cash {

// Saves the table's filter, order and record before narrowing it to the prefix, and puts them back
// on destruction, so the table must outlive the view.
JournalView::JournalView(table::Table& inc, const std::string& prefix)
    : t_(inc),
      filter_(inc.filter()),
      text_(inc.filterText()),
      order_(inc.order()),
      at_(inc.eof() ? 0 : inc.recNo()) {
  const int pos = inc.fieldPos("NRJUR");
  inc.setFilter(
      [&inc, pos, prefix] {
        // Without the field pos is 0 and no row passes; prefix "MI" admits "MIB  ".
        return pos && inc.get(pos).str().compare(0, prefix.size(), prefix) == 0;
      },
      "NRJUR='" + prefix + "'");
  (void)inc.setOrder(1);
}

JournalView::~JournalView() {
  if (filter_)
    t_.setFilter(filter_, text_);
  else
    t_.clearFilter();
  (void)t_.setOrder(order_);
  // A table that was at its end is not repositioned.
  if (at_) (void)t_.goTo(at_);
}

}  // namespace qv::cash
