// The month's entries `cexp` as an entity: the browse of OP_CEXP with its
// seven layouts, the posting run "Contare automata" in its menu, the
// manual entries (view, edit, add, delete) and their form, and the list
// CEXP_PRINT.
//
// Layer: accounting, over the entity template.
//
// Guarantees:
//  1. cexp is opened exclusively by the dispatcher: one station at a time
//     works on the entries.
//  2. A manual entry with a unit on either side is a quantity (3 decimals)
//     only while the chart keeps quantities; otherwise an amount, rounded
//     to 2 decimals (REFR_VAL).
//
// Contents: cexpEntity, cexpYearMonth, cexpPeriodTitle, cexpListJob.
#pragma once

#include <string>

#include "entity/record/entity_def.h"
#include "output/printjob.h"
#include "platform/formula/runtime.h"

namespace qv::accounting {

entity::EntityRef cexpEntity();

// XX_AN, XX_LUNA: the year and month of the first row of cexp (order 2).
void cexpYearMonth(Runtime& rt);
// " luna: " + month name and year of XX_LUNA/XX_AN ("" when not set).
std::string cexpPeriodTitle(Runtime& rt);

// REFR_VAL: the amount kept as an amount (2 decimals) when neither side of
// the buffer has a unit or the chart keeps no quantities.
void refreshValue(Runtime& rt);

// CEXP_PRINT(layout): the entries from where `t` stands.
output::JobSpec cexpListJob(Runtime& rt, table::Table& t, int layout);

}  // namespace qv::accounting
