// The supplier documents still to pay, as lists of the receipts' browse:
// the unpaid list (TRAN_PRPLA) at the current state or at a cut-off date,
// and the overdue list by age brackets (TRAN_PRSCAD).
//
// Layer: stock, over tran, the payments of the cash register (inc, read
// only) and the print jobs of output/.
//
// A validated receipt whose CODL holds "F" is up to three creditor parts:
// the supplier ("F"), the customs creditor ("V") and the expenses creditor
// ("C"). A lei list takes the supplier part of receipts without currency and
// the customs and expenses parts of every receipt; a currency list only the
// supplier part of receipts with a currency. A payment belongs to a part
// when its NRFAC + TIPFACT is the receipt's number + the part's letter, its
// TIPIP is "P" and its STARE holds "V".
//
// The work table tplsc ("TRANPS" + station in the temporary folder) holds
// the rows of one list; it is created for the run and erased with it, also
// after Esc or an error.
//
// Guarantees:
//  1. The total of a list is the sum of the rows printed: every amount is
//     rounded to 2 decimals before it is written.
//  2. A part is overdue only when its due date is strictly before the
//     cut-off; days overdue = cut-off - due date.
//  3. tran comes back on its order and record; inc is closed again when the
//     list opened it.
//
// Contents: CreditorPart, creditorParts, Payment, paymentsOf, Bracket,
//           UnpaidRow, fillFromStored, fillAtCutOff, fillOverdue,
//           UnpaidWork, UnpaidOptions, unpaidJob, overdueJob,
//           registerUnpaidLists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "output/printjob.h"
#include "platform/formula/registry.h"
#include "platform/table/table.h"
#include "stock/receipt_lists.h"

namespace qv::stock {

struct CreditorPart {
  char kind = 'F';  // 'F' supplier, 'V' customs, 'C' expenses
  std::string key;  // NRTRAN + kind: what the payments point at
  std::string receipt, document, partner, currency;
  Date receiptDate, docDate, due;
  double currencyTotal = 0, total = 0;  // total: VAL + VALREV when `revalued`
  double paidCurrency = 0, paid = 0;    // stored in the receipt
};
// The parts of the current receipt a lei or currency list takes; none when
// the receipt is not validated or not payable.
std::vector<CreditorPart> creditorParts(table::Table& tran, bool lei, bool revalued);

struct Payment {
  Date date;
  double lei = 0, currency = 0, revaluation = 0;  // SUMAFAC, SUMAVAL, SUMAREV
};
// The payments of a part (inc order 3), by date.
std::vector<Payment> paymentsOf(table::Table& inc, const std::string& key);

// An age bracket of "INT-NEPLA": lower and upper days, the sums put in it.
struct Bracket {
  double lower = 0, upper = 0;
  double lei = 0, currency = 0;
};

// One row of tplsc.
struct UnpaidRow {
  std::string receipt, document, partner, currency, mark;
  Date receiptDate, docDate, due;
  double currencyTotal = 0, total = 0, paidCurrency = 0, paid = 0, paidAfter = 0;
  double unpaidCurrency = 0, unpaid = 0, unpaidToday = 0;
  std::vector<double> brackets;  // I1...In
};

// TRAN_1NEPSKP: from the amounts stored in the receipt; with brackets the
// overdue amounts go into them (negative ones become 0, the rest 0 when not
// overdue at `cutOff`). Nothing when the list's unpaid amount is 0.
std::optional<UnpaidRow> fillFromStored(const CreditorPart& p, bool lei,
                                        std::vector<Bracket>* brackets, Date cutOff);
// TRAN_2NEPSKP: from the payments up to and after the cut-off.
std::optional<UnpaidRow> fillAtCutOff(const CreditorPart& p, const std::vector<Payment>& paid,
                                      bool lei, Date cutOff);
// TRAN_2SCASKP: from the payments up to the cut-off, into the brackets.
std::optional<UnpaidRow> fillOverdue(const CreditorPart& p, const std::vector<Payment>& paid,
                                     bool lei, std::vector<Bracket>& brackets, Date cutOff);

// How the rows are gathered.
enum class Fill { Stored, AtCutOff, Overdue, QuickOverdue };
// The rows of the browse's receipts (from where tran stands) for a fill;
// in order 3 they are sorted by partner and receipt date.
std::vector<UnpaidRow> gatherRows(Runtime& rt, table::Table& tran, bool lei, Fill fill, Date cutOff,
                                  std::vector<Bracket> brackets);

// The work table tplsc of one run: created and opened exclusively in a work
// area of its own, closed and erased (with its files) when this ends.
class UnpaidWork {
 public:
  UnpaidWork(Runtime& rt, int brackets);
  ~UnpaidWork();
  UnpaidWork(const UnpaidWork&) = delete;
  UnpaidWork& operator=(const UnpaidWork&) = delete;
  table::Table* table() const { return table_; }
  const std::string& file() const { return file_; }
  bool write(const std::vector<UnpaidRow>& rows);

 private:
  Runtime& rt_;
  std::string file_;
  int area_ = 0, caller_ = 0;
  table::Table* table_ = nullptr;
};

struct UnpaidOptions {
  bool lei = true;
  bool byPartner = false;  // the browse in order 3
  Date cutOff;             // empty: the current state (unpaid list)
  Date workDay;
  Date rateDate;  // of the currency rates
  bool overdue = false, quick = false;
  std::vector<Bracket> brackets;  // overdue list
};
// The job over tplsc (positioned at its top).
output::JobSpec unpaidJob(Runtime& rt, table::Table& work, const UnpaidOptions& o,
                          const std::string& filter);

// TRAN_PRPLA(lLei), TRAN_PRSCAD(lLei) over the browse; false when nothing
// was printed.
bool unpaidList(ListContext& c, bool lei);
bool overdueList(ListContext& c, bool lei);

void registerUnpaidLists(Registry& reg);

}  // namespace qv::stock
