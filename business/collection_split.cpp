// The split of a collected amount by means of payment.
//
// Layer: business. See dialogs.h.
#include <algorithm>
#include <memory>

#include "business/dialogs.h"
#include "platform/value/numfmt.h"
#include "ui/form/form.h"
#include "ui/toolkit/frames.h"

namespace qv::business {
namespace {

// Twelve characters with two decimals, matching the 12, 2 given to each Value::num below.
// kMaxAmount is the largest number this picture can hold, so the three change together.
constexpr char kAmount[] = "999999999.99";
constexpr double kMaxAmount = 999999999.99;

double cents(double v) {
  return roundDecimal(v, 2);
}

double positive(double v) {
  return v > 0 ? cents(v) : 0;
}

}  // namespace

// A cash amount that is given is kept even when it is too small; splitCollection refuses the
// shortfall later. With total 100, card 80 and voucher 40, cash becomes 0 and change 20; with cash
// 80 and card 30, change is 10.
CollectionSplit startingSplit(double total, double cash, double card, double voucher) {
  CollectionSplit s;
  s.total = cents(total);
  s.card = positive(card);
  s.voucher = positive(voucher);
  if (cash > 0)
    s.cash = cents(cash);
  else
    s.cash = s.total > s.card + s.voucher ? cents(s.total - s.card - s.voucher) : 0;
  s.change = positive(s.cash + s.card + s.voucher - s.total);
  return s;
}

bool splitCollection(ui::Toolkit& tk, const std::optional<std::string>& title,
                     CollectionSplit& split) {
  // Written as a negation so that a NaN total is refused too. The total itself is kept, and no
  // window opens.
  if (!(split.total > 0)) {
    split = CollectionSplit{split.total, 0, 0, 0, 0};
    return false;
  }
  split = startingSplit(split.total, split.cash, split.card, split.voucher);
  const double total = split.total;
  // The fields and the lambdas below share these values through the pointers, so an amount stored
  // by one field is seen by the checks and by the computed change.
  auto vTotal = std::make_shared<Value>(Value::num(total, 12, 2));
  auto vCash = std::make_shared<Value>(Value::num(split.cash, 12, 2));
  auto vCard = std::make_shared<Value>(Value::num(split.card, 12, 2));
  auto vVoucher = std::make_shared<Value>(Value::num(split.voucher, 12, 2));
  auto vChange = std::make_shared<Value>(Value::num(split.change, 12, 2));
  auto gTotal = ui::newGet("TOTAL", ui::bindValue(vTotal), 1, 10, kAmount);
  auto gCash = ui::newGet("NUMERAR", ui::bindValue(vCash), 3, 10, kAmount);
  auto gCard = ui::newGet("CARD", ui::bindValue(vCard), 4, 10, kAmount);
  auto gVoucher = ui::newGet("TICHET", ui::bindValue(vVoucher), 5, 10, kAmount);
  auto gChange = ui::newGet("REST", ui::bindValue(vChange), 7, 10, kAmount);
  gTotal->cargo.status = gChange->cargo.status = ui::kGetLocked;
  gChange->cargo.computed = [=] {
    return Value::num(positive(vCash->num() + vCard->num() + vVoucher->num() - total), 12, 2);
  };
  auto inRange = [](ui::Get& g) {
    const double v = g.bufferValue().num();
    return ui::hValid(v >= 0 && v <= kMaxAmount, "Suma eronata !");
  };
  // The range is checked first, so a bad amount gets only that message. The sum is read from the
  // bound values, not the edit buffer, and therefore needs the typed amount to be stored already.
  // Cash has no such limit, because its excess becomes change.
  auto cardAndVoucher = [=](ui::Get& g, bool) {
    if (!inRange(g)) return false;
    return ui::hValid(cents(vCard->num() + vVoucher->num()) <= total, text::kCardOverTotal);
  };
  gCash->postValidate = [=](ui::Get& g, bool) { return inRange(g); };
  gCard->postValidate = gVoucher->postValidate = cardAndVoucher;
  // Starting amounts can already break the card and voucher rule, as 80 + 40 does for a total of
  // 100; those two fields then do not start as valid.
  const int overTotal = split.card + split.voucher > total ? ui::kGetUnfilled : ui::kGetValid;
  gCash->cargo.status = ui::kGetValid;
  gCard->cargo.status = gVoucher->cargo.status = overTotal;
  for (const ui::GetRef& g : {gCash, gCard, gVoucher})
    g->cargo.dependents = {[gChange] { return ui::Dependent{nullptr, gChange}; }};
  const std::string caption = title.value_or("Tipuri de incasare");
  // The default caption has 18 characters and needs 22 columns, so the minimum of 25 applies; a
  // caption longer than 21 widens the window.
  const int width = std::max(25, static_cast<int>(caption.size()) + 4);
  const int top = tk.wTop(13), left = tk.wLeft(width);
  const std::string line(21, ui::frames::kHorizontal);
  auto w = ui::newGetWindow(tk, "", top, left, top + 12, left + width - 1, caption, Value(),
                            {ui::sayItem(1, 1, "Total  : "), gTotal, ui::sayItem(2, 1, line),
                             ui::sayItem(3, 1, "Numerar:"), gCash, ui::sayItem(4, 1, "Card   :"),
                             gCard, ui::sayItem(5, 1, "Tichet :"), gVoucher,
                             ui::sayItem(6, 1, line), ui::sayItem(7, 1, "Rest   :"), gChange},
                            1);
  // The same window is shown again after a refusal, and the bound values keep what the user typed.
  for (;;) {
    Value accepted = tk.popupWindow(w);
    if (!accepted.isLogical() || !accepted.logical()) {
      split = CollectionSplit{total, 0, 0, 0, 0};
      return false;
    }
    split.cash = cents(vCash->num());
    split.card = cents(vCard->num());
    split.voucher = cents(vVoucher->num());
    // Rounding the difference keeps a tiny binary remainder from counting as unpaid. Cash 50 and
    // card 30 of 100 leave 20 and are refused; an overpayment is negative here and passes.
    if (cents(total - split.cash - split.card - split.voucher) > 0) {
      tk.mesErr(text::kNotAllCollected, 2);
      continue;
    }
    split.change = positive(split.cash + split.card + split.voucher - total);
    return true;
  }
}

}  // namespace qv::business
