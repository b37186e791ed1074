// The posting step of the outgoing documents and the type's lot filter
// around an add: what is posted, what is noted, what comes back.
#include "invoicing/invoice_validation_posting.h"

#include <gtest/gtest.h>

#include "core/schema.h"
#include "invoicing/invoice_validation_setup.h"
#include "invoicing/invoice_validation_testkit.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

using testing::Doc;
using testing::Row;
using testing::Validations;

// Three documents cover the outcomes: 000100 is validated and has one row with an existing lot and
// one with a missing lot, 000101 is in March but not validated, and 000102 is validated but dated
// 2 April. One posted row and one document in each counter are expected.
TEST_F(Validations, PostingWalksTheValidatedDocumentsOfThePeriod) {
  std::string descr;
  table::Table& tdoc = ws->t("tdoc");
  (void)tdoc.setOrder(1);
  ASSERT_TRUE(tdoc.seek(Value::chr("MVF  FTVA A"), table::SeekMode::Exact).ok() && tdoc.found());
  descr = tdoc.get(tdoc.fieldPos("DESCR")).str();
  ASSERT_TRUE(
      subMemoPut(descr, "CONTARE",
                 "#RIND\r\n"
                 "    XF_JRN;XF_TIPFAC;XF_NRFAC;XF_DATAFAC;'Vinzare';'4111';'707';XF_VLIV\r\n"));
  // Until here the new CONTARE section exists in the local text alone; it is stored while tdoc
  // still stands on the type found above.
  ws->set("tdoc", {{"DESCR", Value::memo(descr)}});
  addDoc({.state = "V  "}, {{"240003", 2, 10, 19}, {"249999", 1, 10, 19}});
  addDoc({.number = "000101"}, {{"240003", 1, 10, 19}});
  addDoc({.number = "000102", .state = "V  ", .day = Date::fromYmd(2024, 4, 2)},
         {{"240003", 1, 10, 19}});

  const std::string file = path + "/EXPMAN01.DBF";
  ASSERT_TRUE(table::Table::create(Env::posix(), file, schema::structureOf("cexp")).ok());
  auto& areas = coreState(ws->rt).areas;
  const int caller = areas.current();
  // The posting table gets a free area of its own, and the caller's area is selected again before
  // the step runs.
  areas.select(areas.firstFree());
  ASSERT_TRUE(areas.use(file, "cexp1", {true, false}).ok());
  table::Table& rows = *areas.table();
  areas.select(caller);
  std::vector<std::string> log;
  ws->rt.registry().addCallable("CEXP_LOG", [&log](Runtime&, Args& a) {
    log.push_back(a[0].str());
    return Value();
  });
  // Argument "D" is the period test, which fails for 000102 of April; other arguments let the
  // document through. The date is read from fac by its alias, whichever area is selected.
  ws->rt.registry().addCallable("FAC_FILTER", [](Runtime& rt, Args& a) {
    table::Table& t = *coreState(rt).areas.table(coreState(rt).areas.areaOf("fac"));
    if (a[0].str() == "D") return Value::logical(t.get(t.fieldPos("DATAFAC")).date().month() == 3);
    return Value::logical(true);
  });
  ASSERT_TRUE(ws->rt.eval("FAC_CONTARE('20240301')").logical());
  // The row of the existing lot: 4111 / 707, 2 x 10.00.
  ASSERT_EQ(rows.lastRec(), 1u);
  ASSERT_TRUE(rows.goTo(1).ok());
  EXPECT_EQ(rows.get(rows.fieldPos("NRDOC")).str(), "000100");
  EXPECT_EQ(trimBlanks(rows.get(rows.fieldPos("CONTDB")).str()), "4111");
  EXPECT_EQ(rows.get(rows.fieldPos("VAL")).num(), 20);
  // The whole list is compared, so order, spacing and the first empty line count. 000100 counts as
  // posted although one of its rows was skipped, and 000102 appears in neither counter.
  const std::vector<std::string> expected = {"",
                                             "Contare iesiri:",
                                             "*** Lotul: 249999/CALC01         /01   NU EXISTA !",
                                             "*   Factura/iesirea : MVF  /000101 nu este validata",
                                             "*   Documente de iesire contate           :  1",
                                             "*   Documente de iesire nevalidate/anulate:  1"};
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(ws->rt.hasVar("XF_NRFAC"));  // private to each document
}

TEST_F(Validations, TheTypesLotFilterComesBackAtTheEnd) {
  table::Table& lots = ws->t("lotm");
  // Counts the records that navigation reaches under the current filter, and leaves lotm at its
  // end.
  auto visible = [&] {
    int n = 0;
    for ((void)lots.goTop(); !lots.eof(); (void)lots.skip(1)) ++n;
    return n;
  };
  const int all = visible();
  ws->rt.setVar("XF_FILTLOT", Value::chr("STOCI>1"));
  ASSERT_TRUE(facLotFilter(ws->rt));
  EXPECT_EQ(visible(), 1) << "only lot 240001 holds more than 1";
  EXPECT_EQ(lots.filterText(), "STOCI>1");
  ASSERT_TRUE(facTerminate(ws->rt));
  EXPECT_EQ(visible(), all);
  // The doubled operator does not compile, so the hook returns before it touches lotm.
  ws->rt.setVar("XF_FILTLOT", Value::chr("STOCI>>1"));
  EXPECT_FALSE(facLotFilter(ws->rt)) << "no valid expression: no filter";
  EXPECT_EQ(visible(), all);
}

}  // namespace
}  // namespace qv::invoicing
