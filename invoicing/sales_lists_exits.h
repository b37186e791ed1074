// The lists of the exit lots (facr): the list of the browsed lots by the
// browse's order (FACR_PRINT: by item in order 2, by item group in order 5,
// by warehouse and item in order 3), the exits of the working month by cost
// centre (FACR_IES) and the user lists of facr (FACR_REPO).
//
// Layer: invoicing, over facr, its documents (fac), items (nomm) and lots
// (lotm), read only, and the print jobs of output/.
//
// Guarantees:
//  1. Every group's total is the sum of the amounts printed in it; the
//     delivery total of FACR_PRINT is the sum of the rows' delivery values
//     (quantity x delivery price, 2 decimals).
//  2. facr comes back on its order, filter and record.
//
// Contents: ExitRow, exitRows, exitRowsInOrder, exitListJob, centreListJob, registerExitLists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "entity/list_kit.h"
#include "platform/formula/registry.h"

namespace qv::invoicing {

// One exit lot with what the lists show of its document, item and lot.
struct ExitRow {
  std::string type, number, item, name, warehouse, receipt, group, centre, unit, client;
  Date date;
  double quantity = 0, bookPrice = 0, bookValue = 0, deliveryPrice = 0, deliveryValue = 0;
  double factor = 0;  // the lot's packaging factor FCTCV
  std::string packaging;
};

// The rows of the browse's facr from where it stands; `month` not empty:
// only those whose document is validated in that month ("aaaa.ll").
std::vector<ExitRow> exitRows(Runtime& rt, table::Table& facr, const std::string& month = "");
// The rows of FACR_PRINT in the order its list groups them: by warehouse
// and item (order 3), by item group (order 5), else as facr walks; facr
// comes back on its record.
std::vector<ExitRow> exitRowsInOrder(Runtime& rt, table::Table& facr, int order);

// FACR_PRINT's job over `rows` for the browse's `order`.
output::JobSpec exitListJob(Runtime& rt, int order, std::shared_ptr<std::vector<ExitRow>> rows,
                            const std::string& filter);
// FACR_IES's job (layout 1: group outside centre; else centre outside group).
output::JobSpec centreListJob(Runtime& rt, int layout, const std::string& month,
                              std::shared_ptr<std::vector<ExitRow>> rows,
                              const std::string& filter);

void registerExitLists(Registry& reg);

}  // namespace qv::invoicing
