// The price recalculations of the item catalogue: the delivery price in lei
// from the currency price at the rate of a day ("L"), or the currency price
// from the price in lei ("V"); the full one also pushes the item prices into
// the stock lots.
//
// Layer: reference (subsystem 5), over core (locks, the operations log)
// and the exchange rates (lookups.h); the screens only ask the mode and
// the day.
//
// Guarantees:
//   1. An item whose currency has no rate on or before the day keeps its
//      prices in both modes, and is counted (noRate).
//   2. Every row written, item or lot, gets its NB_UPD raised with the wrap,
//      so a station holding an older read cannot save over the new prices;
//      a row whose values do not change is not written.
//   3. Lots whose warehouse type begins with "MA" (retail goods) keep their
//      prices, as do lots of an item missing or priced 0 in lei.
//   4. The rows run over are fixed before the first write: a price the
//      browse's filter reads cannot make a row skipped or seen twice.
//
// Contents: RecalcCount, recalcItems, recalcLots, registerRecalculations.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "platform/value/date.h"

namespace qv::reference {

struct RecalcCount {
  long items = 0;   // item rows written
  long lots = 0;    // lot rows written
  long noRate = 0;  // items kept for want of a rate at the day
  bool ok = true;   // false: a write failed (the rows before it stay written)
};

// The items at `records` of nomm (the table locked by the caller); mode 'L'
// or 'V'; the rates are those of `day`.
RecalcCount recalcItems(Runtime& rt, table::Table& nomm, const std::vector<std::uint32_t>& records,
                        char mode, Date day);
// Every lot of lotm from the items' prices in lei (both tables locked).
RecalcCount recalcLots(table::Table& nomm, table::Table& lotm);

// NOMM_N_PVIN (over the rows of the table screen's browse) and NOMM_NL_PVIN.
void registerRecalculations(Registry& reg);

namespace text {
inline constexpr char kNoRateCount[] = "Articole fara curs la data: ";
}  // namespace text

}  // namespace qv::reference
