// The invoices still to collect, as lists of the invoices' browse: the
// unpaid lists in lei and in currency at the current state or at a cut-off
// date (FAC_PRNEINC) and the overdue lists by age brackets (FAC_PRSCAD).
//
// Layer: invoicing, over fac, the collections of the cash register (inc,
// read only) and the print jobs of output/.
//
// A listed invoice: journal "MVF  ", state "V" or "P", "F" in CODL, without
// a currency for the lei list and with one for the currency list, dated on
// or before the cut-off when there is one. What was collected comes from
// the amounts stored in the invoice (current state, quick overdue list) or
// from its settlements split at the cut-off: validated returns of journal
// "MVR  " pointing at it by NRSEC (their VALPLA, DOLPLA) and validated
// collections ("I", TIPFACT " ") of the cash register (SUMAFAC, SUMAVAL,
// SUMAREV).
//
// Guarantees:
//  1. The total of a list is the sum of the rows printed: every amount is
//     rounded to 2 decimals at each step.
//  2. An invoice is overdue only when its due date is strictly before the
//     cut-off; days late = cut-off - due date.
//  3. fac comes back on its order and record; inc is closed again when the
//     list opened it.
//
// Contents: InvoiceDue, Settlement, AgeBracket, UnpaidInvoice, unpaidStored,
//           unpaidAtCutOff, unpaidStart, settleInto, unpaidFinish, overdueInto,
//           dueOf, listedInvoice, returnsOf, collectionsOf, UnpaidListOptions,
//           unpaidInvoices, overdueInvoices, registerUnpaidInvoiceLists.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "entity/list_kit.h"
#include "entity/unpaid_kit.h"
#include "platform/formula/registry.h"

namespace qv::invoicing {

// What the lists read of an invoice's header.
struct InvoiceDue {
  std::string number, partner, currency;  // partner: kind + "-" + code
  Date date, due;
  double total = 0, revaluation = 0, currencyTotal = 0;  // VALINC, VALREV, DOLINC
  double paid = 0, paidCurrency = 0;                     // VALPLA, DOLPLA
};

// A return (amounts its VALPLA, DOLPLA) or a collection (SUMAFAC, SUMAVAL,
// SUMAREV) of an invoice.
struct Settlement {
  Date date;
  bool isReturn = false;
  double lei = 0, currency = 0, revaluation = 0;
};

// An age bracket of "INT-NEINC": its days.
using AgeBracket = entity::AgeBracket;

// One row of a list (the working values X_...).
struct UnpaidInvoice {
  InvoiceDue doc;
  double total = 0, currencyTotal = 0;         // X_TOT, X_TOTVAL
  double unpaid = 0, unpaidCurrency = 0;       // X_NEINC, X_NEINCVAL
  double collectedAfter = 0, unpaidToday = 0;  // X_INCD, X_NEINCD
  std::string mark;                            // X_ST
  std::vector<double> brackets;                // lei or currency, one per bracket
};

// FAC_1NEPSKP: from the amounts stored in the invoice.
UnpaidInvoice unpaidStored(const InvoiceDue& d);
// FAC_2NEPSKP: from the settlements split at the cut-off (FAC_INC1NP,
// FAC_INC2NP): unpaidStart, settleInto each, unpaidFinish.
UnpaidInvoice unpaidAtCutOff(const InvoiceDue& d, const std::vector<Settlement>& s, Date cutOff);
// A row at a cut-off before its settlements: total VALINC, nothing paid.
UnpaidInvoice unpaidStart(const InvoiceDue& d);
// One settlement into the row: up to the cut-off into the unpaid amounts
// (a collection also adds its revaluation to the total), after it into the
// collected-after sum; `after` false leaves those out (FAC_INC1, FAC_INC2).
void settleInto(UnpaidInvoice& r, const Settlement& s, Date cutOff, bool after = true);
// Once every settlement is in: the unpaid amount today and the mark "!"
// when the stored VALPLA differs from paid + collected after.
void unpaidFinish(UnpaidInvoice& r);
// The overdue amounts of a row into the bracket of its days late at the
// cut-off (negative amounts count as 0); false when the row is not listed
// (not overdue, or nothing unpaid).
bool overdueInto(UnpaidInvoice& r, const std::vector<AgeBracket>& brackets, bool lei, Date cutOff);

// The header of the current invoice of fac; whether a list takes it.
InvoiceDue dueOf(table::Table& fac);
bool listedInvoice(table::Table& fac, bool lei, Date cutOff);
// The validated returns of invoice `number` (fac order 4, journal "MVR  ")
// and its validated collections (inc order 3, kind "I"); the tables come
// back on their order and record.
std::vector<Settlement> returnsOf(table::Table& fac, const std::string& number);
std::vector<Settlement> collectionsOf(table::Table& inc, const std::string& number);

struct UnpaidListOptions {
  bool lei = true;
  bool byPartner = false;  // the browse in order 3
  Date cutOff;             // empty: the current state
  Date today;              // the working day
  Date rateDate;           // of the currency rates
  bool overdue = false, quick = false;
  std::vector<AgeBracket> brackets;
};

// The first line of an overdue list without the brackets of "INT-NEINC".
inline constexpr const char* kNoBrackets =
    "Constanta INT-NEINC lipseste: lista fara intervale de intirziere";

// FAC_PRNEINC(lLei), FAC_PRSCAD(lLei) over the list's fac; false when
// nothing was printed.
bool unpaidInvoices(entity::BrowseList& c, bool lei);
bool overdueInvoices(entity::BrowseList& c, bool lei);

void registerUnpaidInvoiceLists(Registry& reg);

}  // namespace qv::invoicing
