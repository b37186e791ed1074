// The VAT-operation table: which VAT operation codes a receipt ("MR") or an
// invoice ("MV") may carry, given the firm's VAT-on-receipt status and the
// partner's (BLD_AVTVAI, ERR_ALINE, GET_ATVAIR, GET_LOPTVA, VAL_OPTVAI).
//
// Layer: business (the shared business functions), over core's parameters.
// A row is {journal, firm status, look up partner, partner status, kind 1,
// kind 2, message}; "nothing" (NIL in formulas) is an empty optional. Codes
// whose text holds "Ix" or "Iz" are governed by the table, every other code
// is always allowed.
// Guarantees:
//   1. The table read from section TVAI (OP_TVAI_01..30) is taken only
//      whole: a faulty line, a duplicate or a firm status without all five
//      partner statuses gives its message and the 18 built-in rows.
//   2. A code check that no row decides is refused ("Operatie TVA eronata"
//      and the bracket of the statuses), never allowed.
//   3. The pure functions here never end the run: the argument checks that
//      do (exit level 1) live in the formula bindings.
//
// Contents: VatRow, builtInVatRows, vatRowError, VatTable buildVatTable,
//           vatRowsOf, valueOfVatRows, lookUpColumn, offeredCodes,
//           checkCode.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace qv::business {

struct VatRow {
  std::string journal;  // "MR" / "MV"
  std::string firm;     // "D", "N", " "
  std::optional<bool> lookUp;
  std::optional<std::string> partner;       // "D", "N", "&", "?", " "
  std::optional<std::string> kind1, kind2;  // "Ix" / "Iz"
  std::optional<std::string> message;
};
using VatRows = std::vector<VatRow>;

const VatRows& builtInVatRows();

// ERR_ALINE: "" when the row is valid, else "Tabela TVAI, eroare in linia: " + name.
std::string vatRowError(const std::string& name, const Value& row);

// The row of a valid value (see vatRowError), and back.
VatRow vatRowOf(const Value& row);
Value valueOfVatRow(const VatRow& row);
// The rows of an array of rows (rows that are not valid are left out).
VatRows vatRowsOf(const Value& table);
Value valueOfVatRows(const VatRows& rows);

// BLD_AVTVAI over the settings read (name -> value, NIL for an empty
// setting); readFailed: the section could not be read at all.
struct VatTable {
  VatRows rows;
  std::string message;  // "" when the settings' own rows were taken
  bool builtIn = true;
};
VatTable buildVatTable(const std::vector<std::optional<Value>>& settings);

// GET_ATVAIR: the first row of the journal and firm status (null: none).
const VatRow* firstRowOf(const VatRows& rows, const std::string& journal, const std::string& firm);

// GET_LOPTVA: the codes to offer, from `codes` in their order.
std::vector<Value> offeredCodes(const VatRows& rows, const std::string& journal,
                                const std::string& firm, const std::optional<std::string>& partner,
                                const std::vector<Value>& codes, const std::string& mode);

// VAL_OPTVAI: whether the code is allowed, and the message (a warning when
// allowed, the refusal otherwise).
struct CodeCheck {
  bool allowed = false;
  std::string message;
};
CodeCheck checkCode(const VatRows& rows, const std::string& journal, const std::string& firm,
                    const std::optional<std::string>& partner, const std::string& code,
                    const std::string& mode);

namespace text {
inline constexpr char kNoVariants[] = "Tabela TVAI, nu exista toate variantele pentru: ";
inline constexpr char kBadLine[] = "Tabela TVAI, eroare in linia: ";
inline constexpr char kReadError[] = "Eroare citire parametru OP_TVAI_";
inline constexpr char kNoRowDecides[] = "Operatie TVA eronata";
}  // namespace text

}  // namespace qv::business
