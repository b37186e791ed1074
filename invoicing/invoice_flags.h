// The flag letters of an outgoing document type (FAC_FL, the sub-memo
// "MACHETA" of the type): they drive the whole invoicing subsystem.
//
// Layer: invoicing; pure.
//
// The letters, anywhere in the text unless said otherwise:
//   "r" first      the row price model is the second letter; "r" anywhere
//                  also locks the purchase-price fields of the row form
//   first letter   (after an optional "r") the row price model: "a" "l" "t"
//                  "v" VAT line; "L" "R" "A" "V" discount; "E" export; any
//                  other letter or none: book value. "AV" first: the
//                  discount percentage against the delivery value
//   "T" VAT document          "S" a quantity spread over further lots
//   "E" export document       "J" VAT-on-collection rules
//   "C" order number open     "d" delegate shown and open
//   "s" due-date caption      "(s)" due date locked
//   "i" collections in progress shown   "1" profit centre on the header
//   "2" profit centre per row "c" cost-centre warehouse per row
//   "p" supplementary fields  "x" free text always offered on add
//   "=" free text copied from the partner's latest document
//   "#" special-regime number typed by hand
//   "O" row group open        "o" extra row lines and observation fields
//   "m" lot list in its sale-price mode   "g" lot-search script "FACRL_"
//   "G" "D" group markups ADCG / ADCD when a lot is chosen
//
// Contents: TypePriceModel, TypeFlags, typeFlagsOf.
#pragma once

#include <string>

namespace qv::invoicing {

enum class TypePriceModel { BookValue, VatLine, Discount, Export };

struct TypeFlags {
  std::string text;
  char modelLetter = 0;  // the letter that chose the price model, 0 none
  TypePriceModel model = TypePriceModel::BookValue;
  bool lockPurchase = false;        // "r" anywhere
  bool discountOnDelivery = false;  // "AV" first

  bool has(char c) const { return text.find(c) != std::string::npos; }
  bool vat() const { return has('T'); }
  bool spread() const { return has('S'); }
  bool exportDocument() const { return has('E'); }
  bool vatOnCollection() const { return has('J'); }
  bool orderOpen() const { return has('C'); }
  bool delegate() const { return has('d'); }
  bool dueCaption() const { return has('s'); }
  bool dueLocked() const { return text.find("(s)") != std::string::npos; }
  bool collectionsInProgress() const { return has('i'); }
  bool headerCentre() const { return has('1'); }
  bool rowCentre() const { return has('2'); }
  bool rowWarehouse() const { return has('c'); }
  bool supplementary() const { return has('p'); }
  bool freeTextOnAdd() const { return has('x'); }
  bool copyFreeText() const { return has('='); }
  bool specialByHand() const { return has('#'); }
};

TypeFlags typeFlagsOf(const std::string& flags);

}  // namespace qv::invoicing
