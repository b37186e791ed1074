// The settlement arithmetic: currency rows in proportion to the open lei
// (to the cent, the last one exact), the VAT that becomes due through the
// collections of a VAT-on-collection invoice, a VAT-only row beyond the
// VAT total, and random validations and invalidations that bring the
// document's amounts back exactly.
#include "cash/row_settlement.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/value/numfmt.h"

namespace qv::cash {
namespace {

double r2(double v) {
  return roundDecimal(v, 2);
}

// A document and the rows validated on it, kept as the register keeps them.
struct Ledger {
  SettledDoc doc;
  struct Stored {
    bool valid = false;
    double currency = 0, lei = 0, settled = 0, vat = 0;
  };
  std::vector<Stored> rows;

  Settlement validate(std::size_t i, std::string flags = "") {
    SettlingRow r{.validate = true, .state = "V  ", .flags = std::move(flags)};
    r.currency = doc.currencyTotal != 0;
    r.currencyAmount = rows[i].currency;
    r.lei = rows[i].lei;
    Settlement s = settle(r, doc);
    apply(s);
    rows[i].valid = true;
    rows[i].settled = s.settled;
    rows[i].vat = s.rowVat;
    return s;
  }
  void invalidate(std::size_t i) {
    SettlingRow r{.validate = false, .state = "   "};
    r.currency = doc.currencyTotal != 0;
    r.storedCurrency = rows[i].currency;
    r.storedSettled = rows[i].settled;
    r.storedVat = rows[i].vat;
    apply(settle(r, doc));
    rows[i].valid = false;
    rows[i].settled = rows[i].vat = 0;
  }
  void apply(const Settlement& s) {
    doc.paid = r2(doc.paid + s.paid);
    doc.currencyPaid = r2(doc.currencyPaid + s.currencyPaid);
    doc.vatDue = r2(doc.vatDue + s.vatDue);
  }
};

TEST(Settlement, CurrencyRowsSettleTheOpenLeiInProportion) {
  // 100 USD / 450 lei, nothing paid: 50 USD settle 225.00.
  Ledger a{.doc = {.kind = DocKind::Invoice, .total = 450, .currencyTotal = 100}};
  a.rows = {{.currency = 50, .lei = 240}};
  EXPECT_EQ(a.validate(0).settled, 225.00);
  EXPECT_EQ(a.doc.paid, 225.00);
  EXPECT_EQ(a.doc.currencyPaid, 50);
  // 3 USD / 10.00 lei in three collections of 1: 3.33, 3.34 (3.335 rounds
  // up), then exactly the rest.
  for (DocKind kind : {DocKind::Invoice, DocKind::SupplierPart}) {
    Ledger b{.doc = {.kind = kind, .total = 10, .currencyTotal = 3}};
    b.rows = {{.currency = 1, .lei = 4}, {.currency = 1, .lei = 4}, {.currency = 1, .lei = 4}};
    EXPECT_EQ(b.validate(0).settled, 3.33);
    EXPECT_EQ(b.validate(1).settled, 3.34);
    EXPECT_EQ(b.validate(2).settled, 3.33);
    EXPECT_EQ(b.doc.paid, 10.00);
  }
}

TEST(Settlement, VatOnCollectionBecomesDueWithTheCollections) {
  // "Iz" 1190.00 with VAT 190.00 collected 595, 300, 295.
  Ledger a{.doc = {.kind = DocKind::Invoice, .total = 1190, .vatTotal = 190, .operation = "Iz"}};
  a.rows = {{.lei = 595}, {.lei = 300}, {.lei = 295}};
  EXPECT_EQ(a.validate(0).rowVat, 95.00);
  EXPECT_EQ(a.validate(1).rowVat, 47.90);
  EXPECT_EQ(a.validate(2).rowVat, 47.10);
  EXPECT_EQ(a.doc.vatDue, 190.00);
  // One collection of 1200 makes the whole VAT due.
  Ledger b{.doc = {.kind = DocKind::Invoice, .total = 1190, .vatTotal = 190, .operation = "Iz"}};
  b.rows = {{.lei = 1200}};
  EXPECT_EQ(b.validate(0).rowVat, 190.00);
  // Without "z" no share; past the VAT due date (before 2014) none either.
  Ledger c{.doc = {.kind = DocKind::Invoice, .total = 1190, .vatTotal = 190, .operation = "Ix"}};
  c.rows = {{.lei = 595}};
  EXPECT_EQ(c.validate(0).rowVat, 0);
  Ledger e{.doc = {.kind = DocKind::Invoice,
                   .total = 1190,
                   .vatTotal = 190,
                   .operation = "Iz",
                   .pastVatDueDate = true}};
  e.rows = {{.lei = 595}};
  EXPECT_EQ(e.validate(0).rowVat, 0);
}

TEST(Settlement, VatOnlyRowsKeepTheirShareWithinTheVatTotal) {
  SettledDoc doc{.kind = DocKind::Invoice, .total = 1190, .vatTotal = 190, .vatDue = 150};
  SettlingRow row{.validate = true, .state = "V  ", .flags = "IT", .typedVat = 40};
  Settlement s = settle(row, doc);
  EXPECT_FALSE(s.vatExceeded);
  EXPECT_EQ(s.vatDue, 40);
  EXPECT_EQ(s.rowVat, 40);
  row.typedVat = 40.01;
  s = settle(row, doc);
  EXPECT_TRUE(s.vatExceeded);
  EXPECT_EQ(s.vatDue, 0);
  EXPECT_EQ(s.paid, 0);
  // Its invalidation takes the share back and the row keeps the typed one.
  SettlingRow back{.validate = false, .state = "   ", .flags = "IT", .storedVat = 40};
  s = settle(back, doc);
  EXPECT_EQ(s.vatDue, -40);
  EXPECT_EQ(s.rowVat, 40);
}

TEST(Settlement, ProvisionRevaluationAndReceptionParts) {
  SettledDoc invoice{.kind = DocKind::Invoice, .total = 450, .currencyTotal = 100};
  Settlement s = settle({.validate = true, .state = "V  ", .flags = "IO", .lei = 30}, invoice);
  EXPECT_EQ(s.provisioned, 30);
  EXPECT_EQ(s.provision, 30);
  EXPECT_EQ(s.settled, 0);
  EXPECT_EQ(s.paid, 0);
  s = settle({.validate = true, .state = "V  ", .flags = "IR", .currency = true, .lei = 12.5},
             invoice);
  EXPECT_EQ(s.revalued, 12.5);
  EXPECT_EQ(s.revaluation, 12.5);
  EXPECT_EQ(s.currencyPaid, 0);
  s = settle({.validate = false,
              .state = "   ",
              .flags = "IR",
              .currency = true,
              .storedRevaluation = 12.5},
             invoice);
  EXPECT_EQ(s.revalued, -12.5);
  EXPECT_EQ(s.revaluation, 0);
  SettledDoc customs{.kind = DocKind::CustomsPart};
  s = settle({.validate = true, .state = "V  ", .lei = 377.72}, customs);
  EXPECT_EQ(s.paid, 377.72);
  EXPECT_EQ(s.settled, 377.72);
  s = settle({.validate = false, .state = "   ", .storedSettled = 377.72}, customs);
  EXPECT_EQ(s.paid, -377.72);
  EXPECT_EQ(s.settled, 0);
}

// Random validations and invalidations, in currency and in lei on a
// VAT-on-collection invoice: once every row is invalidated the invoice is
// back to the cent, and at every step its paid amounts are the sums of the
// validated rows.
TEST(Settlement, RandomSequencesComeBackExactly) {
  std::mt19937 rng(20240315);
  for (bool currency : {true, false}) {
    Ledger l{.doc = {.kind = DocKind::Invoice,
                     .total = 1234.57,
                     .currencyTotal = currency ? 247.31 : 0,
                     .vatTotal = 197.11,
                     .operation = "Iz"}};
    std::uniform_int_distribution<int> cents(1, 9000);
    for (int i = 0; i < 12; ++i)
      l.rows.push_back({.currency = currency ? cents(rng) / 100.0 : 0, .lei = cents(rng) / 100.0});
    for (int step = 0; step < 400; ++step) {
      const std::size_t i = rng() % l.rows.size();
      if (l.rows[i].valid)
        l.invalidate(i);
      else
        l.validate(i);
      double paid = 0, currencyPaid = 0, vat = 0;
      for (const auto& r : l.rows)
        if (r.valid) {
          paid = r2(paid + r.settled);
          currencyPaid = r2(currencyPaid + r.currency);
          vat = r2(vat + r.vat);
        }
      ASSERT_EQ(l.doc.paid, paid) << "step " << step;
      ASSERT_EQ(l.doc.currencyPaid, currencyPaid) << "step " << step;
      ASSERT_EQ(l.doc.vatDue, vat) << "step " << step;
    }
    for (std::size_t i = 0; i < l.rows.size(); ++i)
      if (l.rows[i].valid) l.invalidate(i);
    EXPECT_EQ(l.doc.paid, 0);
    EXPECT_EQ(l.doc.currencyPaid, 0);
    EXPECT_EQ(l.doc.vatDue, 0);
  }
}

}  // namespace
}  // namespace qv::cash
