// The lists of the firms, persons, localities and countries: the simple lists with their groups
// and final count, the complete lists with a block of information lines per
// partner (a firm's persons under it).
//
// Layer: parties, over output/ (print jobs, the list dialog over a browse).
// Guarantees:
//   1. A list reads the table in the browse's order and selection and
//      leaves the table, its order, filter and record as they were.
//   2. A missing firm or locality prints "???" (names) or blanks (prefixes);
//      the list never stops on it.
//   3. A complete list's block that goes on past a page break starts the new
//      page with the partner's name + " (continuare)".
//
// Contents: firmListJob personListJob localitySimpleJob localityListJob countryListJob,
//           registerPartyLists (FIRM_PRINT PER_PRINT LOC_PRINTC TARI_PRINTC).
#pragma once

#include "output/printjob.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::parties {

// List n of the firms (1 "Simpla", 2 "Completa") over `t`'s rows.
output::JobSpec firmListJob(Runtime& rt, table::Table& t, int n);
// List n of the persons (1 "Simpla", 2 "Completa"); the simple list is
// grouped by firm in order 3 and by locality in order 4.
output::JobSpec personListJob(Runtime& rt, table::Table& t, int n);

// The simple list of the localities: the country's and county's names in
// place of their codes; in order 2 the country column gives way to a
// heading " Tara: " + its name + "  Prefix tara: " over its localities.
output::JobSpec localitySimpleJob(Runtime& rt, table::Table& t);
// The complete list of the localities: in country order, a page per
// country headed by its upper-cased name and "  Prefix tara: ", ended by
// " TOTAL LOCALITATI:"; the table's order comes back at the end.
output::JobSpec localityListJob(Runtime& rt, table::Table& t);
// The complete list of the countries: prefix, hour offset and observations
// per country, ended by " TOTAL TARI:".
output::JobSpec countryListJob(Runtime& rt, table::Table& t);

// FIRM_PRINT(n) and PER_PRINT(n), LOC_PRINT() and LOC_PRINTC(), TARI_PRINTC():
// the list over the browse running now.
void registerPartyLists(Registry& reg);

}  // namespace qv::parties
