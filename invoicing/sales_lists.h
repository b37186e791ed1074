// The lists of the invoices' browse (menu "Listare"): the list of the
// browsed documents (FAC_PRINT, "Lista facturilor"), the user lists of fac
// (FAC_REPO) and, through the modules they name, the unpaid and overdue
// lists and the sales VAT journal. Each list runs in the frame of
// entity/list_kit.h: the access check "P", the browse's rows, order and
// filter, fac given back as it was.
//
// Layer: invoicing, over the print jobs of output/.
//
// Guarantees:
//  1. Every total of a list is the sum of the amounts printed above it.
//
// Contents: invoiceListJob, registerSalesLists.
#pragma once

#include "entity/list_kit.h"
#include "output/printjob.h"
#include "platform/formula/registry.h"

namespace qv::invoicing {

// "Lista facturilor" over the rows of the list's fac from where it stands.
output::JobSpec invoiceListJob(entity::BrowseList& c);

// FAC_PRINT, FAC_REPO, FAC_IES and the lists of the modules below.
void registerSalesLists(Registry& reg);

}  // namespace qv::invoicing
