// The revaluation of open foreign-currency invoices (receipts) at the end
// of the period of the last extraction, method "1" (FACF_REEV1,
// FURF_REEV1): for every card grouped last by invoice with an open
// currency balance, a record "REVC " ("REVF ") in the register inc, dated
// the period end in the currency's first "MIR" journal, with the
// difference between the open currency at the revaluation rate and the
// open lei; the document's VALREV grows by it.
//
// Layer: accounts, over the journalled transaction, the operations log and
// the file locks of inc and the documents; the rates (VF_CSCHREV) and the
// sheets (INC_EXSOLD) by registry name.
//
// Steps: 1 the last level must be "F"; 2 the access check "O", the file
// locks on inc and fac (tran); 3 the check pass over every card that will
// get a record, each problem a line of the error list: nothing is written
// when there is one; 4 per card one JURVELTO transaction: the record
// (new, or the same-date record of the invoice grown) and the document.
//
// Guarantees:
//  1. A problem found by the check pass leaves inc and the documents as
//     they were.
//  2. Each invoice is revalued whole or not at all: its record and its
//     document change in one transaction (a kill rolls it back).
//  3. A card whose open currency or lei differ from the live document (a
//     card extracted before an earlier revaluation, say) is refused with
//     " Fisa incoerenta, reextrageti!", so no invoice is revalued twice.
//  4. No record goes to a sheet when that sheet or a later one of its
//     journal is closed, whether the sheet exists yet or not.
//
// Contents: RevaluationResult, revalueMethod1, revalueMethod2, provisions,
//           revaluationText.
#pragma once

#include <string>
#include <vector>

#include <functional>
#include <string>

#include "accounts/card_rows.h"
#include "platform/formula/runtime.h"

namespace qv::accounts {

struct RevaluationResult {
  bool done = false;
  std::string message;              // the refusal or the closing message
  std::vector<std::string> errors;  // the check pass's problems
  int written = 0;                  // records created or grown
};

// What a run tells while it works: the write pass begins ("Creare documente
// de reevaluare, asteptati !", "Creare documente de provizioane, asteptati
// !"), only after a check pass without problems.
using RevaluationProgress = std::function<void(const std::string&)>;

RevaluationResult revalueMethod1(Runtime& rt, Side side, const RevaluationProgress& progress = {});
// Method "2" (FACF_REEV2, FURF_REEV2): per card the total revaluation of the
// open balance at the period end; the record carries its difference to the
// revaluation of the earlier periods (VALREV2 of the card's opening row), in
// the journal's last sheet (the next one after a closed sheet); the
// same-date record of the invoice is rewritten, so a second run leaves one
// record; a card settled in full reverses the earlier revaluation. The hook
// "RFACF " ("RFURF ") may change the record but not its journal, sheet,
// document key and amounts. The document's VALREV2 becomes the new total.
RevaluationResult revalueMethod2(Runtime& rt, Side side, const RevaluationProgress& progress = {});
// Provisions (FACF_PROV, customers): for every invoice card overdue at the
// period end whose invoice has a provision class COD_PRV, the open lei at
// the percent of the constant "CAL-PRV-" + characters 4-5 of the class for
// its days overdue, less the earlier provisions (VALPRV2 of the opening
// row), as a record "PRV  " of journal "MIOL "; a card settled in full
// reverses the earlier provision; the hook "PFACF " as "RFACF ". The
// invoice's VALPRV2 becomes the new total.
RevaluationResult provisions(Runtime& rt, const RevaluationProgress& progress = {});

// OBS2FAC of method "1": "= " currency " " money " X " rate " - " lei, the
// numbers without leading blanks.
std::string revaluationText(double currency, const std::string& money, double rate, double lei);

}  // namespace qv::accounts
