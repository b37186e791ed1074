// The record operations of a cash row: the add with the spreading of an
// amount over the partner's open documents (INC_ADD), the edit (INC_EDIT)
// and the delete's refusals (INC_DELETE), with the menu "VALIDARE/
// INVALIDARE" after a save.
//
// Layer: cash, over the entity template's record windows and protocol; the
// validation (INC_VALID), the settled document's check (INC_VALFAC), the
// choice of a document type (HLP_TDOCADD) and its initialisation are
// reached by name.
//
// INC_ADD:
//   1. An empty journal's first row is its opening balance (INC_INIT("S"));
//      otherwise a document type of the journal is chosen and its "#INCEPUT"
//      initialisation runs.
//   2. A collection or payment naming a document, with a partner and a
//      positive amount above the document's open amount asks " Repartizare "
//      (spread the difference), " Acceptare suma " (keep it all on the
//      document) or " Esc - Abandon ".
//   3. Saved rows: the first always (validated when "Validare" is chosen);
//      a generated row only on "Validare" or "Continuare"; "Ignora " skips
//      the document, "Abandon" (or Esc) ends the spreading.
//   4. Spreading: the number gets "/01".."/99", the first generated row is
//      the named document, then the partner's next open documents, then one
//      row without a document for the rest; what was not spread is told
//      ("Atentie !").
//
// Guarantees:
//   1. A row of a closed sheet is never added, changed or deleted.
//   2. Rows saved by a spreading stay when it is abandoned.
//
// Contents: incMayOpen, incPrepare, addCash, editCash, validationEntries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "entity/record/entity_def.h"

namespace qv::cash {

// The refusal of an edit ('E') or a delete ('D') of the buffer's row, ""
// when it may go on.
std::string incMayOpen(Runtime& rt, char op);
// The last check before a save writes ("" to write).
std::string incPrepare(Runtime& rt, char op);

std::uint32_t addCash(Runtime& rt, const entity::EntityDef& def);
std::optional<bool> editCash(Runtime& rt, const entity::EntityDef& def);

// The entries of the menu "VALIDARE/INVALIDARE" for the buffer's row:
// after an edit (add false) or an add (spreading: a generated row).
std::vector<std::string> validationEntries(Runtime& rt, bool add, bool spreading);

}  // namespace qv::cash
