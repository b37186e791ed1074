// The documents' small dialogs: the due-date calculator (CALC_SCADENTA), the
// overdue list's date and kind (GETDATATIPL, VAL_TIPL), the split of a
// collected amount by means of payment (DOC_TIPINC) and the print
// destination of an invoice (DOC_PRINTW).
//
// Layer: business, over the toolkit's form windows, the calendar and the
// pull-downs; COFCT is reached by name. Each dialog leaves the data as it
// was: it changes only its own outputs, and only when it is accepted.
// Guarantees:
//   1. Esc gives the refusal of each dialog (the due date it started with,
//      false with the four amounts 0, "").
//   2. DOC_TIPINC ends only with the whole total collected and card plus
//      voucher not above the total; its amounts are rounded to 2 decimals.
//
// Contents: dueDateDialog, lastListDate listKindError listKindDialog,
//           CollectionSplit splitCollection, printDestination.
#pragma once

#include <optional>
#include <string>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"
#include "ui/toolkit/toolkit.h"

namespace qv::business {

// CALC_SCADENTA: the due date shown at the start (dRef plus the constant
// "SCADENTA-C" for kind "F", else "SCADENTA-F", when dDue is empty), or the
// one accepted, which is then typed into the calling field as "zzllaa".
Date dueDateDialog(Runtime& rt, ui::Toolkit& tk, const std::string& kind, Date ref, Date due,
                   int top = 6, int left = 24);

// GETDATATIPL's last date: the latest validated payment ("R") or collection
// ("F") of inc and the latest receipt (tran) or invoice (fac).
Date lastListDate(Runtime& rt, const std::string& kind);
// VAL_TIPL: "" when the kind fits the date, else the refusal.
std::string listKindError(const std::string& kind, const std::string& type, Date date, Date last);
// GETDATATIPL: true when accepted; date and type then hold the answers.
bool listKindDialog(Runtime& rt, ui::Toolkit& tk, const std::string& kind, const std::string& title,
                    Date& date, std::string& type);

// DOC_TIPINC.
struct CollectionSplit {
  double total = 0, cash = 0, card = 0, voucher = 0, change = 0;
};
// The starting amounts (step 2): card and voucher kept when positive, the
// cash the rest of the total, the change what exceeds it.
CollectionSplit startingSplit(double total, double cash, double card, double voucher);
// False (and every amount 0) when the total is not positive or on Esc.
bool splitCollection(ui::Toolkit& tk, const std::optional<std::string>& title,
                     CollectionSplit& split);

// DOC_PRINTW: "IMPRIMANTA", "ECRAN     " or "" (Esc).
std::string printDestination(Runtime& rt, ui::Toolkit& tk);

namespace text {
inline constexpr char kDueTitle[] = "Calculator scadenta";
inline constexpr char kBadListKind[] = "Tip lista eronata. Introduceti 1 sau 2 !";
inline constexpr char kNotAllCollected[] = "Nu a fost incasata toata suma !";
inline constexpr char kCardOverTotal[] = "Suma card + tichet > total de plata!";
inline constexpr char kBadDestination[] = "Destinatie eronata !";
}  // namespace text

}  // namespace qv::business
