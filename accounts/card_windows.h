// The account cards' windows: the extraction's form "EXTRAGERE" with its
// checks (FACF_EXTRAGE's modes "N" new, "R" repeat, "V" view, and the
// presets), the row view (FACF_VIEW) and the question on leaving the
// browse.
//
// Layer: accounts, over the toolkit's forms and option windows.
//
// Contents: storedCriteria, ExtractRequest, cardsExtract, levelHelp, cardsView,
//           leaveCards, cardsRevalue, cardsVatDue, cardsProvisions.
#pragma once

#include <string>

#include "accounts/card_rows.h"
#include "accounts/vat_due.h"
#include "platform/formula/runtime.h"

namespace qv::accounts {

// The criteria stored in the current row of the cards (the first when none,
// the table left there); false when the cards are empty.
bool storedCriteria(Runtime& rt, Side side, Selection* s, Levels* l);

// What the extraction menu asks for.
struct ExtractRequest {
  char mode = 'N';      // "N" new, "R" repeat the stored criteria, "V" view them
  char currency = ' ';  // a preset's currency kind
  const Preset* preset = nullptr;
};
// The form, then the extraction; true when the cards were extracted.
bool cardsExtract(Runtime& rt, Side side, const ExtractRequest& r);
// PE_HLP: the pick list "CRITERII DE GRUPARE" of the six criteria and the
// blank, each chosen by Enter or its lower-case letter, typed into the
// field; false when nothing was chosen.
bool levelHelp(Runtime& rt, int top, int left);
// The current row, read-only; PgUp/PgDn move to the neighbouring rows.
bool cardsView(Runtime& rt, Side side);
// "Golire fise clienti ? [D,N]:": "D" empties the table under the log.
void leaveCards(Runtime& rt, Side side);
// FACF_REEV (FURF_REEV): the confirmation window "REEVALUARE FACTURI IN
// VALUTA", the check pass's error list, the revaluation of the method of
// REEV_TIP ("1" or "2").
bool cardsRevalue(Runtime& rt, Side side);
// FACF_TVAEX: the window "Generare TVA exigibil" of the cards' rule, the VAT
// on collection made due at the period end, the operations journal shown.
// FACF_ETVAEX and FACF_ITVAEX give `only`: cards of the other rule are left
// alone.
bool cardsVatDue(Runtime& rt, VatRule only = VatRule::None);
// FACF_PROV: the window "CALCUL PROVIZIOANE", the check pass's error list,
// the provisions of the overdue invoices.
bool cardsProvisions(Runtime& rt);

}  // namespace qv::accounts
