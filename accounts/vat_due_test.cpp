// Tests of the VAT on collection made due at the period end: from 2014 the
// share of a card's VAT (table of cases, a card with nothing invoiced
// included) and the record of June 2024; up to 2013 the whole open VAT of
// the invoices due in the period, dated the later of the due date and the
// period start, a second run on the stale cards refused; the period across
// 2014 refused.
#include "accounts/vat_due.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "accounts/cards_testkit.h"
#include "entity/record/run_tables.h"
#include "platform/value/numfmt.h"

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
  ASSERT_TRUE(inc.goTo(inc.lastRec()).ok());  // the record just appended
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

TEST_F(Cards, VatMadeDueUpTo2013) {
  // Due inside December 2013; due before it (the opening notes it); due in
  // January 2014 (left for later).
  invoice({.nr = "000001",
           .day = ymd(2013, 9, 2),
           .val = 1240,
           .vat = 240,
           .vatDue = ymd(2013, 12, 10),
           .optva = "Tz"});
  invoice({.nr = "000002",
           .day = ymd(2013, 8, 20),
           .val = 620,
           .vat = 120,
           .vatDue = ymd(2013, 11, 20),
           .optva = "Tz"});
  invoice({.nr = "000003",
           .day = ymd(2013, 10, 15),
           .val = 310,
           .vat = 60,
           .vatDue = ymd(2014, 1, 13),
           .optva = "Tz"});
  // The demo's journal opens in its own year, which would close the sheets
  // of 2013: here it opened at the start of 2013.
  ASSERT_TRUE(h_UseAlias(ws->rt, {"inc"}));
  table::Table& register_ = ws->t("inc");
  for (std::uint32_t r = 1; r <= register_.lastRec(); ++r) {
    ASSERT_TRUE(register_.goTo(r).ok());
    if (register_.deleted() || rundata::text(register_, "NRJUR") != "MII  ") continue;
    ws->set("inc", {{"NRFILA", Value::chr("130000")}, {"DATA", Value::date(ymd(2013, 1, 1))}});
  }
  cash({.nrfac = "",
        .day = ymd(2013, 12, 1),
        .lei = 0,
        .journal = "MII  ",
        .sheet = "131201",
        .tipip = "P"});
  Selection s;
  s.start = ymd(2013, 12, 1);
  s.end = ymd(2013, 12, 31);
  ASSERT_TRUE(extract(s, "A  F").done);
  std::string why;
  EXPECT_EQ(vatRule(ws->rt, &why), VatRule::Before2014);
  const VatDue v = vatMadeDue(ws->rt);
  std::string said = v.message;
  for (const std::string& l : v.lines) said += "\n" + l;
  ASSERT_TRUE(v.done) << said;
  EXPECT_EQ(v.written, 2);
  EXPECT_EQ(v.lines,
            (std::vector<std::string>{
                "    Factura nr.: 000002 data scadenta TVA:2013/11/20 < data sold: 2013/11/30",
                "Inregistrarile au fost generate in jurnalul/fila: MII  /131231",
                "Executati Extragere pentru includere TVAI create/actualizate"}));
  // The records: "NRFAC|DATA|DATADOC|TVAIP|NRFILA"; the invoices' TVAI.
  std::vector<std::string> records;
  table::Table& inc = ws->t("inc");
  for (std::uint32_t r = 1; r <= inc.lastRec(); ++r) {
    ASSERT_TRUE(inc.goTo(r).ok());
    if (inc.deleted() || rundata::text(inc, "TIPDOC") != "TVAI ") continue;
    char d[9] = {0}, dd[9] = {0};
    rundata::date(inc, "DATA").toDtos(d);
    rundata::date(inc, "DATADOC").toDtos(dd);
    records.push_back(rundata::text(inc, "NRFAC") + "|" + d + "|" + dd + "|" +
                      trimBlanks(formatNumber(rundata::num(inc, "TVAIP"), 12, 2)) + "|" +
                      rundata::text(inc, "NRFILA"));
  }
  std::sort(records.begin(), records.end());
  EXPECT_EQ(records, (std::vector<std::string>{"000001|20131210|20131210|240.00|131231",
                                               "000002|20131201|20131120|120.00|131231"}));
  table::Table& fac = ws->t("fac");
  std::vector<std::string> tvai;
  for ((void)fac.goTop(); !fac.eof(); (void)fac.skip(1))
    if (rundata::num(fac, "TVAI") != 0)
      tvai.push_back(rundata::text(fac, "NRFAC") + "=" +
                     trimBlanks(formatNumber(rundata::num(fac, "TVAI"), 12, 2)));
  EXPECT_EQ(tvai, (std::vector<std::string>{"000001=240.00", "000002=120.00"}));
  // Again on the same cards: the invoices no longer agree, nothing is written.
  const VatDue again = vatMadeDue(ws->rt);
  EXPECT_FALSE(again.done);
  EXPECT_EQ(again.written, 0);
  EXPECT_EQ(again.lines.back(), "Nu au fost generate inregistrari pentru TVA incasare");
  EXPECT_NE(std::find(again.lines.begin(), again.lines.end(),
                      "*** Factura: MVF  000001 - TVA neexigibil diferit in fisa (240.00) si in "
                      "factura  (0.00) "),
            again.lines.end());
}

}  // namespace
}  // namespace qv::accounts::testing
