// The type's flag letters: the price model from the first letter (after an
// optional "r"), and the letters that open or lock the header's fields.
#include "invoicing/invoice_flags.h"

#include <gtest/gtest.h>

namespace qv::invoicing {
namespace {

TEST(InvoiceFlags, PriceModelAndLetters) {
  struct {
    const char* flags;
    TypePriceModel model;
    char letter;
    bool lockPurchase, onDelivery;
  } cases[] = {
      {"vST", TypePriceModel::VatLine, 'v', false, false},
      {"rLT", TypePriceModel::Discount, 'L', true, false},
      {"AVT", TypePriceModel::Discount, 'A', false, true},
      {"EJ", TypePriceModel::Export, 'E', false, false},
      {"ST", TypePriceModel::BookValue, 0, false, false},
      {"", TypePriceModel::BookValue, 0, false, false},
      {"r", TypePriceModel::BookValue, 0, true, false},
      {"Tr", TypePriceModel::BookValue, 0, true, false},  // "r" anywhere locks the purchase prices
  };
  for (const auto& c : cases) {
    const TypeFlags f = typeFlagsOf(c.flags);
    EXPECT_EQ(f.model, c.model) << c.flags;
    EXPECT_EQ(f.modelLetter, c.letter) << c.flags;
    EXPECT_EQ(f.lockPurchase, c.lockPurchase) << c.flags;
    EXPECT_EQ(f.discountOnDelivery, c.onDelivery) << c.flags;
  }
  const TypeFlags f = typeFlagsOf("vSTs(s)#");
  EXPECT_TRUE(f.vat() && f.spread() && f.dueCaption() && f.dueLocked() && f.specialByHand());
  EXPECT_FALSE(typeFlagsOf("vs").dueLocked());
  EXPECT_TRUE(typeFlagsOf("vE").exportDocument());  // "E" anywhere: an export document
}

}  // namespace
}  // namespace qv::invoicing
