// The exchange rates (table csch) as an entity over the template, and what
// they do differently: a key of currency and descending date, the one-line
// rate forms with the jump check, the continuous add, the delete of a whole
// selection, the browse with its bank pages, the lists with the date x
// currency matrix.
//
// Layer: reference (subsystem 5), over the entity template and the toolkit.
// Saves follow the record protocol with the check inside the log bracket
// (record lock or append, then the log, then the check), without "Salvati ?".
// Guarantees:
//   1. Two rows never share a currency and date: the form refuses the pair
//      ("Curs de schimb EXISTENT !") and the add checks it again under the
//      log lock.
//   2. A negative rate is never saved ("Curs negativ !"); a jump of 10 % or
//      more against the day before is refused on the first leave of the
//      field and accepted when the field is left again with that value.
//   3. The look-up of the previous day's rate inside a form leaves the table
//      on the record being edited.
//
// Contents: ratesEntity, jumpTooLarge, pairTaken, currencyCodes, RateMatrixRow
//           rateMatrix, rateListSpec, rateMatrixSpec, BankPage bankPages, registerRatesEntity,
//           text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "entity/record/entity_def.h"
#include "output/printjob.h"
#include "platform/value/date.h"

namespace qv::reference {

entity::EntityRef ratesEntity();

// |previous - now| / now x 100 >= 10, both not 0.
bool jumpTooLarge(double previous, double now);
// Another live row (record `self` aside) of that currency and date.
bool pairTaken(Runtime& rt, const std::string& currency, Date day, std::uint32_t self);
// CSCH_LISTMONEDE: the currencies of the dictionary, each cut to its length.
std::vector<std::string> currencyCodes(Runtime& rt);

// The matrix of the list in date order: a first row of the rates valid the
// day before the first date, a row per date of the rows from t's current
// one to its end (a cell: the rate of a row of exactly that date, else
// "    -    "), a last row of the rates valid the day after the last date.
// One cell per currency, 9 wide.
struct RateMatrixRow {
  Date day;
  std::vector<std::string> cells;
};
std::vector<RateMatrixRow> rateMatrix(Runtime& rt, table::Table& t,
                                      const std::vector<std::string>& currencies, bool revaluation);

// The list in order 1: a line per row, "1 EUR =  4.970000 LEI" under the
// list's name, on a page of 60 columns (its heading whole); t's rows.
output::JobSpec rateListSpec(table::Table& t, bool revaluation);
// The list in date order: that matrix on a page of 60 columns, the row
// printed being (*rows)[*at]; each row printed moves `at` on.
output::JobSpec rateMatrixSpec(const std::vector<std::string>& currencies, bool revaluation,
                               std::shared_ptr<const std::vector<RateMatrixRow>> rows,
                               std::shared_ptr<std::size_t> at);

struct BankPage {
  std::string caption, address;
};
// The pairs {caption, address} of parameter CURS_SCHIMB/BANCA...
std::vector<BankPage> bankPages(Runtime& rt);

// Registers csch's operations: the template's, with its own forms, add,
// delete, table screen, pick list columns and lists in their place.
void registerRatesEntity(Registry& reg);

namespace text {
inline constexpr char kRateExists[] = "Curs de schimb EXISTENT !";
inline constexpr char kEmptyMoney[] = "Moneda vida !";
inline constexpr char kMoneyNotInDict[] = "Moneda INEXISTENTA in DICTIONAR !";
inline constexpr char kNegativeRate[] = "Curs negativ !";
inline constexpr char kRateJump[] = "Curs actual difera semnificativ de cursul precedent";
inline constexpr char kDeleteFailed[] = "Stergere NEREUSITA !";
inline constexpr char kNoBankPages[] =
    "Nu exista pagini definite in parametrii pentru cursuri de schimb !";
}  // namespace text

}  // namespace qv::reference
