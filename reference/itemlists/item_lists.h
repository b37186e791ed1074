// The supplier and customer item lists (tables furn and clie): which firms
// supply or buy which items, by item or by whole item group, with two lines
// of notes. One definition serves both twins; the customer list's firm,
// group and item are set only when a row is added.
//
// Layer: reference (subsystem 5), over the entity template. The firms belong
// to the partners' subsystem: their table is a related row only where the
// catalogue has it, and their pick list is called by name (HLP_FIRM).
// Guarantees:
//   1. A save re-checks, under record locks, the firm, group and item it
//      names: one deleted or changed elsewhere since it was validated refuses
//      the save and nothing is written.
//   2. An item fills in its own group.
//   3. As the system always did, an add does not look for a row with the same
//      firm, group and item.
//
// Contents: itemListEntity, itemListJob, text.
#pragma once

#include "entity/record/entity_def.h"
#include "output/printjob.h"

namespace qv::reference {

// furn (customers false) or clie (customers true).
entity::EntityRef itemListEntity(bool customers);
// The list of the rows of furn or clie from the current one: the firm, the
// group and the item each as "code-name", wrapped in its column, the notes
// one line over the other, and " TOTAL:" with the count.
output::JobSpec itemListJob(Runtime& rt, table::Table& t, bool customers);

namespace text {
inline constexpr char kNoFirm[] = "Firma INEXISTENTA !";
inline constexpr char kNoGroup[] = "Grupa de articole INEXISTENTA !";
inline constexpr char kNoItem[] = "Articol INEXISTENT !";
}  // namespace text

}  // namespace qv::reference
