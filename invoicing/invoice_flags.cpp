// The flag letters of an outgoing document type. See invoice_flags.h.
//
// Layer: invoicing.
#include "invoicing/invoice_flags.h"

namespace qv::invoicing {

TypeFlags typeFlagsOf(const std::string& flags) {
  TypeFlags f;
  f.text = flags;
  f.lockPurchase = f.has('r');
  // For "ra" the model letter is the second one, "a". For "r" alone there is no letter left, and
  // the defaults, book value and 0, stay.
  const std::size_t at = !flags.empty() && flags[0] == 'r' ? 1 : 0;
  if (at < flags.size()) {
    f.modelLetter = flags[at];
    switch (f.modelLetter) {
      case 'a':
      case 'l':
      case 't':
      case 'v':
        f.model = TypePriceModel::VatLine;
        break;
      case 'L':
      case 'R':
      case 'A':
      case 'V':
        f.model = TypePriceModel::Discount;
        break;
      case 'E':
        f.model = TypePriceModel::Export;
        break;
      default:
        f.model = TypePriceModel::BookValue;
        // Cleared so that a nonzero modelLetter is always one of the letters listed above.
        f.modelLetter = 0;
    }
  }
  // Looks at the very start of the text, so "rAV" gets the discount model but not this flag.
  f.discountOnDelivery = flags.compare(0, 2, "AV") == 0;
  return f;
}

}  // namespace qv::invoicing
