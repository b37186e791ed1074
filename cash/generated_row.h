// The row of the cash register generated for a document paid on the spot
// (an invoice validated with its collection, a reception with its payment):
// created or updated after the user's confirmation (INC_ADDEXT), cancelled
// with the document (INC_ANUEXT) and read (INC_CITEXT). Such a row is
// validated and marked generated ("VF "); its document's cancellation
// leaves it "F  " at 0, and the next validation finds and reuses it.
//
// Layer: cash, over inc (order 1 for the journal's opening row, order 3 for
// the rows of a settled document), the counted table lock
// (entity::HeldLock, which keeps a calling validation's lock), the
// journalled transaction (the caller's, or one of its own) and the
// confirmation form INC_GETCH (by registry name; without it the values
// given are taken as confirmed).
//
// Guarantees:
//  1. A row of a closed sheet is never changed ("fila J/S este inchisa").
//  2. Every refusal hands back a text; a currency journal refuses with
//     "Moneda jurnalului # moneda inregistrarii !".
//  3. The lock of inc is given back as the caller had it.
//  4. A VAT operation with "z" gets no generated row: an existing one is
//     deleted and the amount comes back 0.
//
// Contents: GeneratedRow, addGenerated, cancelGenerated, readGenerated.
#pragma once

#include <optional>
#include <string>

#include "platform/formula/runtime.h"

namespace qv::cash {

// The 15 arguments of INC_ADDEXT / INC_ANUEXT / INC_CITEXT: journal,
// @sheet, @date, type, @number, @document date, the settled document and
// its kind (" " invoice, "F" reception), explanation, partner kind, code,
// name, account, @amount, @message.
struct GeneratedRow {
  std::string journal, sheet, type, number;
  Date day, documentDay;
  std::string settled, settledKind, explanation, partnerKind, partnerCode, partnerName, account;
  double amount = 0;
  std::string message;
};

// INC_ADDEXT: true done (also when the amount became 0 and the row went),
// false refused (message), nullopt the journal is not open.
std::optional<bool> addGenerated(Runtime& rt, GeneratedRow& g);
// INC_ANUEXT: true cancelled or none there (amount 0), false refused.
bool cancelGenerated(Runtime& rt, GeneratedRow& g);
// INC_CITEXT: true when the generated row exists (its values handed back).
bool readGenerated(Runtime& rt, GeneratedRow& g);

}  // namespace qv::cash
