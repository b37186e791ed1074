// A list over a browse window: the table listed in the browse's order,
// narrowed by the browse's own filters (the filter text
// "hf_Filter (x_wFile) .AND. ! DELETED()"), from the browse's first row, with
// the selection described in the list's code, name and titles; everything
// put back when the list ends.
//
// Layer: output, over ui/browse and the work areas of the core state.
// Guarantees:
//  1. The selected work area, its record, order and filter are the same
//     after the list as before it, also when the list is abandoned.
//  2. Without a browse window only the selection, record and order are
//     saved and put back: the table is listed as it stands.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "output/printjob.h"

namespace qv {
class Runtime;
}
namespace qv::ui {
struct Window;
}
namespace qv::table {
class Table;
}  // namespace qv::table

namespace qv::output {

// X_PRINTTITLE: the description of the browse's active filters, caption
// "=" filter joined by " si " ("=" left out when the filter starts with one
// of "<>=#"); "" when none.
std::string selectionDescription(ui::Window& browse);
// The selection applied to a job: code = its first 6 characters trimmed +
// "_S", name "Sel. " + the name with its first letter lowered, the first
// empty title "Selectie: " + the description. Nothing for "".
void applySelection(PrintJob& job, const std::string& description);

class ListTableScope {
 public:
  // Selects the browse's table. `addFilter` false (X_HFLIST): the table
  // keeps its own filter and only takes the browse's order and first row.
  ListTableScope(Runtime& rt, ui::Window* browse, bool addFilter);
  ~ListTableScope();
  ListTableScope(const ListTableScope&) = delete;
  ListTableScope& operator=(const ListTableScope&) = delete;
  // The filter texts before and while printing (X_FILT, X_PRINTFILT).
  const std::string& savedFilter() const { return savedText_; }
  const std::string& printFilter() const { return printText_; }
  // The description of the browse's filters when they narrow the list
  // (for applySelection); "" otherwise.
  const std::string& selection() const { return selection_; }

 private:
  Runtime& rt_;
  int area_ = 0, listArea_ = 0;
  table::Table* t_ = nullptr;
  std::uint32_t record_ = 0;
  int order_ = 0;
  bool filtered_ = false;
  std::string savedText_, printText_, selection_;
  std::function<bool()> savedFilter_;
};

}  // namespace qv::output
