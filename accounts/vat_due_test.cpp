// Tests of the VAT on collection made due at the period end from 2014: the
// share of a card's VAT (table of cases, a card with nothing invoiced
// included), the record of June 2024, the period across 2014 refused.
#include "accounts/vat_due.h"

#include <gtest/gtest.h>

#include "accounts/cards_testkit.h"
#include "entity/record/run_tables.h"

namespace qv::accounts::testing {
namespace {

TEST(VatDueShare, Cases) {
  struct Case {
    double valfac, valpla, valtva, inctva, due;
  };
  for (const Case& c :
       {Case{1190, 595, 190, 0, 95}, Case{1190, 1190, 190, 100, 90}, Case{1190, 1300, 190, 150, 40},
        Case{0, 100, 50, 0, 0}, Case{1190, 595, 0.004, 0, 0}, Case{-1190, -595, -190, 0, -95},
        Case{-1190, -1300, -190, -150, -40}})
    EXPECT_DOUBLE_EQ(vatDueShare(c.valfac, c.valpla, c.valtva, c.inctva), c.due)
        << c.valfac << " " << c.valpla << " " << c.valtva << " " << c.inctva;
}

TEST_F(Cards, VatMadeDueAtThePeriodEnd) {
  invoice({.nr = "000001", .day = ymd(2024, 6, 3), .val = 1190, .vat = 190, .optva = "Tz"});
  cash({.nrfac = "000001", .day = ymd(2024, 6, 10), .lei = 595});
  cash({.nrfac = "",
        .day = ymd(2024, 6, 1),
        .lei = 0,
        .journal = "MII  ",
        .sheet = "240601",
        .tipip = "P"});
  ASSERT_TRUE(extract(june(), "A  F").done);
  const VatDue v = vatMadeDue(ws->rt);
  ASSERT_TRUE(v.done) << v.message << (v.lines.empty() ? "" : v.lines.back());
  EXPECT_EQ(v.written, 1);
  EXPECT_EQ(v.lines.back(), "Executati Extragere pentru includere TVAI create/actualizate");
  table::Table& inc = ws->t("inc");
  ASSERT_TRUE(inc.goBottom().ok());
  EXPECT_EQ(rundata::text(inc, "TIPDOC"), "TVAI ");
  EXPECT_EQ(rundata::text(inc, "NRFILA"), "240630");
  EXPECT_DOUBLE_EQ(rundata::num(inc, "TVAIP"), 95.00);
  table::Table& fac = ws->t("fac");
  ASSERT_TRUE(fac.goTop().ok());
  EXPECT_DOUBLE_EQ(rundata::num(fac, "TVAI"), 95.00);
  // A period across 01/01/2014 is refused.
  invoice({.nr = "000009", .day = ymd(2014, 1, 10), .val = 119, .vat = 19, .optva = "Tz"});
  Selection s;
  s.start = ymd(2013, 12, 1);
  s.end = ymd(2014, 1, 31);
  ASSERT_TRUE(extract(s, "A  F").done);
  EXPECT_EQ(vatMadeDue(ws->rt).message,
            "Intreaga perioada din fisa trebuie sa fie inainte sau dupa 01/01/2014 !");
}

}  // namespace
}  // namespace qv::accounts::testing
