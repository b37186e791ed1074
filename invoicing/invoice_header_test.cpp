// The invoice header's buffer: a new document's defaults from its type, the
// special-regime number split and joined around the record, the derived
// values of a read, the key look-ups of orders 1 and 5, and the amount to
// collect and days overdue of the browse.
#include "invoicing/invoice_header.h"

#include <gtest/gtest.h>

#include "invoicing/invoice_rules.h"
#include "invoicing/invoice_testkit.h"

namespace qv::invoicing {
namespace {

using testing::addHeader;
using testing::Invoices;

TEST_F(Invoices, InitTakesTheChosenTypeAndTheWorkingDay) {
  table::Table& tdoc = ws->t("tdoc");
  (void)tdoc.setOrder(1);
  ASSERT_TRUE(tdoc.seek(Value::chr("MVF  FACT A"), table::SeekMode::Exact).ok() && tdoc.found());
  ASSERT_TRUE(eval("FAC_INIT()").logical());
  EXPECT_EQ(eval("FAC_NRJUR+FAC_TIP+FAC_MODEL").str(), "MVF  FACT A");
  EXPECT_EQ(eval("FAC_FL").str(), "vST");
  EXPECT_TRUE(eval("FAC_FACTVA").logical());
  EXPECT_FALSE(eval("FAC_MODRS").logical());
  EXPECT_EQ(eval("FAC_TIPBENEF").str(), "F");
  EXPECT_EQ(eval("DTOS(FAC_DATAFAC)+'/'+DTOS(FAC_DSCAD)").str(), "20240315/20240414");
  EXPECT_EQ(eval("'['+FAC_INTRS+'|'+FAC_NRRS+'|'+FAC_NRFAC+'|'+FAC_STARE+']'").str(),
            "[   |            |      |   ]");
  EXPECT_TRUE(eval("FAC_ADDRIND").logical());
  EXPECT_EQ(eval("FAC_LATXT").num(), 90);
  EXPECT_EQ(eval("FAC_VALINC+FAC_NB_UPD").num(), 0);
}

TEST_F(Invoices, ReadSplitsTheSpecialNumberAndWriteJoinsIt) {
  addHeader(*ws, "MVF", "FACT", "000100", "ABC000000000042", "V",
            {{"VALVIN", Value::num(119.5)}, {"VALLIV", Value::num(100.25)}});
  table::Table& fac = ws->t("fac");
  ASSERT_TRUE(eval("FAC_READ()").logical());
  EXPECT_EQ(eval("FAC_INTRS+'|'+FAC_NRRS").str(), "ABC|000000000042");
  EXPECT_EQ(eval("FAC_VALRAB").num(), 19.25);
  EXPECT_EQ(eval("FAC_FL").str(), "vST");
  EXPECT_FALSE(eval("FAC_ADDRIND").logical());

  ws->rt.setVar("FAC_INTRS", Value::chr("XY"));
  ws->rt.setVar("FAC_NRRS", Value::chr("43"));
  ASSERT_TRUE(fac.lockRecord().ok());
  ASSERT_TRUE(eval("FAC_WRITE()").logical());
  ASSERT_TRUE(fac.flush().ok());
  ASSERT_TRUE(fac.unlockAll().ok());
  EXPECT_EQ(fac.get(fac.fieldPos("NRRS")).str(), "XY 43          ");
  EXPECT_EQ(eval("FAC_INTRS+'|'+FAC_NRRS").str(), "XY |43          ");

  // A type no longer in tdoc: no flags, the default text width.
  addHeader(*ws, "MVI", "ZZZ", "000001");
  ASSERT_TRUE(eval("FAC_READ()").logical());
  EXPECT_EQ(eval("FAC_FL").str(), "");
  EXPECT_FALSE(eval("FAC_FACTVA").logical());
  EXPECT_EQ(eval("FAC_LATXT").num(), 78);
}

TEST_F(Invoices, AReturnKnowsWhetherItsInvoiceHasRows) {
  addHeader(*ws, "MVF", "FACT", "000100", "", "V");
  addHeader(*ws, "MVF", "FACT", "000101", "", "V");
  ws->append("facr", {{"TIP", Value::chr("FACT")}, {"NRFAC", Value::chr("000100")}});
  addHeader(*ws, "MVR", "RETUR", "000102", "", "", {{"NRSEC", Value::chr("000100")}});
  ASSERT_TRUE(eval("FAC_READ()").logical());
  EXPECT_TRUE(eval("FAC_REF").logical());
  addHeader(*ws, "MVR", "RETUR", "000103", "", "", {{"NRSEC", Value::chr("000101")}});
  ASSERT_TRUE(eval("FAC_READ()").logical());
  EXPECT_FALSE(eval("FAC_REF").logical());
  // A new return knows it as soon as its reference is typed, so its first
  // rows are picked from that invoice's.
  for (const auto& [ref, rows] : {std::pair{"000100", true}, {"000101", false}}) {
    ASSERT_TRUE(eval("FAC_INIT()").logical());
    ws->rt.setVar("FAC_NRJUR", Value::chr("MVR  "));
    ws->rt.setVar("FAC_REF", Value::logical(!rows));
    ws->rt.setVar("FAC_NRSEC", Value::chr(ref));
    ASSERT_TRUE(eval("VALID_NRSEC()").logical()) << ref;
    EXPECT_EQ(eval("FAC_REF").logical(), rows) << ref;
  }
}

TEST_F(Invoices, KeyLookUpsByTypeAndByJournal) {
  addHeader(*ws, "MVF", "FACT", "000100", "", "", {{"CODBENEF", Value::chr("CL001")}});
  addHeader(*ws, "MVR", "RETUR", "000101");
  ws->rt.declarePublic("CNAME", Value::chr(""));
  EXPECT_TRUE(eval("VF_FAC('FACT 000100', @CNAME)").logical());
  EXPECT_EQ(ws->rt.getVar("CNAME").str(), "F-CL001  ");
  EXPECT_FALSE(eval("VF_FAC('FACT 000101')").logical());
  EXPECT_TRUE(eval("VF_FAC5('MVR  000101')").logical());
  EXPECT_FALSE(eval("VF_FAC5('MVF  000101')").logical());
  EXPECT_TRUE(eval("VF_FAC5('MVF  0001')").logical());  // a prefix, as every look-up
}

TEST(InvoiceRules, RestToCollectAndDaysOverdue) {
  struct {
    double total, paid;
    const char *code, *state;
    double rest;
  } cases[] = {
      {119.0, 19.0, "F1", "V  ", 100.0},   // validated final, collectable
      {119.0, 19.0, "F1", "P  ", 100.0},   // proforma
      {119.0, 19.0, "F1", "   ", -19.0},   // open: only what was paid, negated
      {119.0, 19.0, "T  ", "V  ", -19.0},  // not collectable
      {1.005, 0, "F", "V", 1.01},          // half away from zero on the decimal value
      {-1.005, 0, "F", "V", -1.01},
  };
  for (const auto& c : cases)
    EXPECT_EQ(restToCollect(c.total, c.paid, c.code, c.state), c.rest) << c.total << c.state;
  const Date today = Date::fromYmd(2024, 3, 15);
  EXPECT_EQ(daysOverdue(today, Date::fromYmd(2024, 3, 1), 10), 14);
  EXPECT_EQ(daysOverdue(today, Date::fromYmd(2024, 3, 20), 10), -5);
  EXPECT_EQ(daysOverdue(today, Date{}, 10), 0);
  EXPECT_EQ(daysOverdue(today, Date::fromYmd(2024, 3, 1), 0.004), 0);
}

TEST_F(Invoices, RestAndOverdueOfTheCurrentRow) {
  addHeader(*ws, "MVF", "FACT", "000100", "", "V  ",
            {{"CODL", Value::chr("F1")},
             {"VALINC", Value::num(119)},
             {"VALREV", Value::num(1)},
             {"VALPLA", Value::num(20)},
             {"DSCAD", Value::date(Date::fromYmd(2024, 3, 5))}});
  EXPECT_EQ(eval("FAC_REST(fac->VALINC+fac->VALREV, fac->VALPLA)").num(), 100);
  EXPECT_EQ(eval("ZINT()").num(), 10);
  ws->set("fac", {{"VALPLA", Value::num(120)}});
  EXPECT_EQ(eval("ZINT()").num(), 0);
}

}  // namespace
}  // namespace qv::invoicing
