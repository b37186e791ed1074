// What a partner still has to be paid on receipts: the unpaid parts of the
// validated payable receipts where it is the supplier, the customs creditor
// or the expenses creditor (HLP_TRANNEIN shows them, XR_SUMNEPLA sums them
// for scripts).
//
// Layer: stock, over the work area tran (its order, filter and record come
// back as they were).
//
// The walk: on order 2, from the latest entry date on or before the day
// given backwards; a receipt counts when it is validated and payable ("V"
// in STARE, "F" in CODL); each of its three parts that belongs to the
// partner ("F" the supplier TIPFURN + FURNIZOR, "V" the firm FURVAMA, "C"
// the firm FURCHEL) and whose rest to pay (TRAN_REST) is not 0 gives a part.
// With a limit, the walk ends after that many receipts of the partner.
//
// Contents: UnpaidPart, unpaidParts, partnerKey, Overdue, overdueOf, unpaidLines.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::stock {

struct UnpaidPart {
  char kind = 'F';  // 'F' supplier, 'V' customs, 'C' expenses
  std::string number, document;
  Date date, due;
  double rest = 0;
};

// A typed partner ("F0001", "F-0001") as type letter + code of 7.
std::string partnerKey(const std::string& typed);

// The parts, newest first; `from` empty: from the latest receipt.
std::vector<UnpaidPart> unpaidParts(Runtime& rt, const std::string& partner, Date from,
                                    int limit = 0);

// The overdue sum and the largest days overdue: a part is overdue when its
// due date (its document date when it has none) is before `today` (an
// expenses part: before `from`).
struct Overdue {
  double total = 0, amount = 0;
  int days = 0;
};
Overdue overdueOf(const std::vector<UnpaidPart>& parts, Date today, Date from);

// The lines of the list: "TOTAL NEPLATIT:" + total first, then one per part
// (type, number, document, date "aaaa.ll.zz", rest "9.999.999.999,99", days
// overdue blank when none).
std::vector<std::string> unpaidLines(const std::vector<UnpaidPart>& parts, Date today);
inline constexpr char kUnpaidHeading[] =
    "  Tip  Nr.rec       Nr.fac.           Data        De platit    Zi intirz. ";

}  // namespace qv::stock
