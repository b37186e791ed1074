// The printed lists of the receipts' browse: the frame of every list over
// tran (entity/list_kit.h: the access check "P", the browse's rows, order
// and filter, the filter text and signature lines, the table given back as
// it was) and the plain list of receipts (TRAN_PRINT), three lines per receipt: the supplier, the
// customs creditor and the expenses creditor.
//
// Layer: stock, over the print jobs and list dialog of output/.
//
// Guarantees:
//  1. tran's order, record and filter are the same after a list as before
//     it, also when it is refused, abandoned or fails.
//  2. Every total of a list is the sum of the amounts printed above it.
//
// Contents: ListContext, runOverBrowse, the list pieces of entity/list_kit.h,
//           receiptListJob, registerReceiptLists.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "entity/list_kit.h"
#include "output/printjob.h"
#include "platform/formula/registry.h"
#include "platform/table/table.h"

namespace qv::stock {

using entity::PrintFn;

// One run of a list over the receipts' browse.
struct ListContext {
  Runtime& rt;
  table::Table& tran;  // on the browse's order, filter and first row
  std::string filter;  // the browse's filter text ("" when none)
  PrintFn print;
};

// The frame of a list run by name `name` over tran (entity::listOverBrowse).
bool runOverBrowse(Runtime& rt, const char* name, const std::function<bool(ListContext&)>& body);

// The pieces every list is made of (entity/list_kit.h).
using entity::centred;
using entity::closingFooters;
using entity::columnEnd;
using entity::evenHeadings;
using entity::headingLines;
using entity::listColumn;
using entity::listDate;
using entity::listTitles;
using entity::PartnerInfo;
using entity::partnerOf;
using entity::signatureLine;
using entity::spanCaption;

// "Lista receptiilor" over the rows of the context's tran.
output::JobSpec receiptListJob(ListContext& c);

// TRAN_PRINT, TRAN_PRPLA, TRAN_PRSCAD, TRAN_PRJUR, TRAN_REPO.
void registerReceiptLists(Registry& reg);

}  // namespace qv::stock
