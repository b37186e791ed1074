// The formula variables of a row of the cash and bank register (XI_...):
// the row, the document it settles, its partner and its journal, as the
// type's sections, the print models and the posting formulas read them.
//
// Layer: cash, over the work areas inc, fac, tran, tjur and the partners'
// lookup (VF_PART, by registry name).
//
// Guarantees:
//  1. Every variable exists after loadIncVars (declared private in the
//     caller's frame when it was not visible yet); the free ones (XI_1 ..
//     XI_9, XI_SF, XI_NREX, XI_SDCM) keep their values.
//  2. The tables keep their orders and records.
//
// Contents: declareIncVars, loadIncVars, SettledRecord, findSettled,
//           explanationOf, partnerName, journalAccount.
#pragma once

#include <cstdint>
#include <string>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::cash {

// Declares every XI_ variable private in the current frame.
void declareIncVars(Runtime& rt);

// INC_INCEPUT / XI_VARIABILE: the variables of the current row of inc.
void loadIncVars(Runtime& rt, table::Table& inc);

// The document a row names: an invoice of "MVF  " (collections) or a
// reception (payments), its record in fac or tran; 0 when the row names
// none or it does not exist (missing tells the two apart). A generated row
// ("F" in its state) finds its document in any journal beginning "MV".
struct SettledRecord {
  std::string alias;  // "fac" or "tran"; "" when the row names none
  std::uint32_t recno = 0;
  bool missing = false;
};
SettledRecord findSettled(Runtime& rt, table::Table& inc);

// XI_EXPLICATII: type, number, explanation 1 and the partner's explanation,
// each trimmed of blanks and " .,:;-" at its ends, joined with blanks and
// cut to 40 characters.
std::string explanationOf(const std::string& type, const std::string& number,
                          const std::string& obs1, const std::string& partner);

// The name of a partner (kind + code) as VF_PART finds it; "" when none.
std::string partnerName(Runtime& rt, const std::string& kind, const std::string& code);

// TJUR_CONT: the account of the journal (11 wide), blank without one.
std::string journalAccount(Runtime& rt, const std::string& journal);

}  // namespace qv::cash
