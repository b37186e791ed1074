// The formulas over register rows: XI_SUMAIP and its forms (with the
// program stopped on a bad argument), XI_SUMAMULTIIP over a spread
// document, TJUR_CONT, and the posting step INC_CONTARE.
#include "cash/row_sums.h"

#include <gtest/gtest.h>

#include "cash/row_validation_testkit.h"
#include "core/schema.h"
#include "core/submemo_port.h"
#include "platform/value/text.h"

namespace qv::cash {
namespace {

using testing::c;
using testing::d;
using testing::IncRow;
using testing::n;
using testing::Valid;

// Runs the formulas by name through the runtime, over tables filled by the Valid fixture, so the
// tests cover argument checks and by-reference results as well as the sums.
class Sums : public Valid {
 protected:
  Value eval(const std::string& f) { return ws->rt.eval(f, Reach::Script); }
};

// Five rows, of which one is not validated and one is a payment: the collections of MIC and MIB
// give 100 + 50 + 10 = 160 in 3 rows.
TEST_F(Sums, ValidatedRowsOfAKindSummedWithTheirCount) {
  addIncRow({.number = "240101", .state = "V  ", .lei = 100, .day = 5});
  addIncRow({.number = "240102", .state = "V  ", .lei = 50, .day = 20});
  addIncRow({.number = "240103", .lei = 30});
  addIncRow({.journal = "MIB",
             .type = "INCB",
             .number = "240104",
             .invoice = "000600",
             .state = "V  ",
             .lei = 10});
  addIncRow({.kind = "P",
             .type = "DISP",
             .number = "240105",
             .invoice = "240003",
             .part = "F",
             .state = "V  ",
             .lei = 40});
  ws->rt.declarePrivate("nCount", n(0));
  ws->rt.declarePrivate("dUpTo", d(10));
  EXPECT_EQ(eval("XI_SUMAIP('I', 'MI', NIL, NIL, NIL, @nCount)").num(), 160);
  EXPECT_EQ(ws->rt.getVar("nCount").num(), 3);
  // The upper date is day 10, so the row of day 5 counts and the one of day 20 does not.
  EXPECT_EQ(eval("XI_SUMAINC('MIC', dUpTo, 'F-0000001', '000500', @nCount)").num(), 100);
  EXPECT_EQ(ws->rt.getVar("nCount").num(), 1);
  // The document filter is the number followed by the part letter without a separator, here
  // reception 240003 and part F.
  EXPECT_EQ(eval("XR_SUMAPLA('MIC', NIL, NIL, '240003F', @nCount)").num(), 40);
  // MIB holds no payment. The count must be written as 0 and not left at the 1 of the call before.
  EXPECT_EQ(eval("XI_SUMAPLA('MIB', NIL, NIL, NIL, @nCount)").num(), 0);
  EXPECT_EQ(ws->rt.getVar("nCount").num(), 0);
  // A bad argument stops the program with the calling function's name.
  const struct {
    const char* call;
    const char* said;
  } bad[] = {{"XI_SUMAINC(5)", "XI_SUMAINC() -parametru eronat nrjur !"},
             {"XF_SUMAINC('MIC', 'x')", "XF_SUMAINC() -parametru eronat datafila !"},
             {"XR_SUMAPLA('MIC', NIL, 7)", "XR_SUMAPLA() -parametru eronat partener !"},
             {"XI_SUMAIP('P', 'MIC', NIL, NIL, .T.)", "XI_SUMAIP() -parametru eronat nrdoc !"}};
  // The catcher returns the text with which the program ended; only the part naming the function
  // and the parameter is compared.
  for (const auto& b : bad) {
    const std::string ended = ws->catcher.end([&] { (void)eval(b.call); });
    EXPECT_NE(ended.find(b.said), std::string::npos) << b.call << " -> " << ended;
  }
}

// Two validated sub-rows of base 240050 give 600 + 300 = 900; the plain row 240051 with 9 lei must
// stay out.
TEST_F(Sums, ASpreadDocumentSumsItsSubRows) {
  // The record number is kept because the explanation is set afterwards on the current record, and
  // the formula later starts from this row.
  const std::uint32_t first = addIncRow({.number = "240050/01", .state = "V  ", .lei = 600});
  (void)inc().goTo(first);
  ws->set("inc", {{"OBS1FAC", c("FCT 1")}});
  const std::uint32_t second =
      addIncRow({.number = "240050/02", .invoice = "000501", .state = "V  ", .lei = 300});
  (void)inc().goTo(second);
  ws->set("inc", {{"OBS1FAC", c("FCT 2")}});
  addIncRow({.number = "240051", .state = "V  ", .lei = 9});
  for (const char* v : {"cBase", "nLei", "nVal", "cObs"}) ws->rt.declarePrivate(v);
  auto& areas = coreState(ws->rt).areas;
  // The formula works on the active area, so inc is selected before the call and the record placed
  // on the row to start from.
  areas.select(areas.areaOf("inc"));
  (void)inc().goTo(second);
  // Started from the second sub-row, it still joins the explanations in number order, "FCT 1"
  // first, because the walk follows the index and not the starting row.
  EXPECT_TRUE(eval("XI_SUMAMULTIIP(@cBase, @nLei, NIL, @nVal, @cObs)").logical());
  EXPECT_EQ(ws->rt.getVar("cBase").str(), "240050");
  EXPECT_EQ(ws->rt.getVar("nLei").num(), 900);
  EXPECT_EQ(ws->rt.getVar("cObs").str(), "FCT 1, FCT 2");
  // A third sub-row not validated.
  const std::uint32_t third = addIncRow({.number = "240050/03", .lei = 100});
  areas.select(areas.areaOf("inc"));
  (void)inc().goTo(first);
  // The starting row is validated, yet one unvalidated sibling refuses the whole document, and the
  // reason takes the place of the explanations in cObs.
  EXPECT_FALSE(eval("INC_SUMAMULTIFACTURA(@cBase, @nLei, NIL, @nVal, @cObs)").logical());
  EXPECT_EQ(ws->rt.getVar("cObs").str(), "240050/03 este nevalidat");
  // A plain number gives its own values; another area stops the program.
  (void)inc().goTo(third - 1);
  // The record before the third sub-row is 240051, appended just ahead of it.
  EXPECT_TRUE(eval("XI_SUMAMULTIIP(@cBase, @nLei, NIL, @nVal, @cObs)").logical());
  EXPECT_EQ(ws->rt.getVar("cBase").str(), "240051");
  EXPECT_EQ(ws->rt.getVar("nLei").num(), 9);
  // With fac active there is no register row to start from, so the formula must stop the program.
  areas.select(areas.areaOf("fac"));
  EXPECT_NE(ws->catcher.end([&] { (void)eval("XI_SUMAMULTIIP(@cBase)"); })
                .find("xI_SumaMultiIP - fisierul activ nu este Incasari/Plati"),
            std::string::npos);
}

TEST_F(Sums, TheJournalsAccount) {
  // Without an account the result is still 11 blanks, the same width as "5311" padded with 7
  // blanks below.
  EXPECT_EQ(eval("TJUR_CONT('MIC')").str(), std::string(11, ' '));
  table::Table& t = ws->t("tjur");
  (void)t.setOrder(1);
  ASSERT_TRUE(t.seek(c("MIC  "), table::SeekMode::Exact).ok() && t.found());
  ws->set("tjur", {{"CONT", c("5311")}});
  EXPECT_EQ(eval("TJUR_CONT('MIC')").str(), "5311       ");
}

// Of four rows two are posted: 240101 and the generated 240104. Row 240102 is only reported as not
// validated, and 240103 falls outside the period.
TEST_F(Sums, PostingWalksTheValidatedRowsOfThePeriod) {
  table::Table& tdoc = ws->t("tdoc");
  (void)tdoc.setOrder(1);
  ASSERT_TRUE(tdoc.seek(c("MIC  CHIT A"), table::SeekMode::Exact).ok() && tdoc.found());
  std::string descr = tdoc.get(tdoc.fieldPos("DESCR")).str();
  // The posting formula goes into the CONTARE section of the type's DESCR memo, one line with its
  // fields separated by semicolons; the changed text is then stored back.
  ASSERT_TRUE(subMemoPut(descr, "CONTARE",
                         "#INCEPUT\r\n"
                         "    XI_JRN;XI_TIPDOC;XI_NRDOC;XI_DATAFILA;'Incasare';'5311';'4111';"
                         "XI_SUMA\r\n"));
  ws->set("tdoc", {{"DESCR", Value::memo(descr)}});
  addInvoice({.lei = 1000});
  addIncRow({.number = "240101", .state = "V  ", .lei = 100});
  addIncRow({.number = "240102", .lei = 30});
  addIncRow({.number = "240103", .state = "V  ", .lei = 5, .day = -2});
  // The row generated for a document of another sales journal, paid on the
  // spot, names that document: it is found and posted.
  ws->append("fac", {{"NRJUR", c("MVB")},
                     {"TIP", c("BON")},
                     {"MODEL", c("A")},
                     {"NRFAC", c("900001")},
                     {"DATAFAC", d(12)},
                     {"STARE", c("V  ")},
                     {"VALINC", n(571.2)},
                     {"NB_UPD", n(0)}});
  addIncRow({.number = "240104", .invoice = "900001", .state = "VF ", .lei = 571.2, .day = 12});
  const std::string file = path + "/EXPMAN01.DBF";
  ASSERT_TRUE(table::Table::create(Env::posix(), file, schema::structureOf("cexp")).ok());
  auto& areas = coreState(ws->rt).areas;
  // The export table is opened in a free area and the caller's area selected again, so the posting
  // starts from the area it would normally find; rows keeps access to the export table.
  const int caller = areas.current();
  areas.select(areas.firstFree());
  ASSERT_TRUE(areas.use(file, "cexp1", {true, false}).ok());
  table::Table& rows = *areas.table();
  areas.select(caller);
  std::vector<std::string> log;
  // Stands in for the log function and gathers its lines, so their text and order can be compared.
  ws->rt.registry().addCallable("CEXP_LOG", [&log](Runtime&, Args& a) {
    log.push_back(a[0].str());
    return Value();
  });
  // Stands in for the period filter: for "D" it accepts rows dated in March, for other arguments
  // it accepts the row.
  ws->rt.registry().addCallable("INC_FILTER", [](Runtime& rt, Args& a) {
    table::Table& t = *coreState(rt).areas.table(coreState(rt).areas.areaOf("inc"));
    if (a[0].str() == "D") return Value::logical(t.get(t.fieldPos("DATA")).date().month() == 3);
    return Value::logical(true);
  });
  ASSERT_TRUE(eval("INC_CONTARE('20240301')").logical());
  ASSERT_EQ(rows.lastRec(), 2u);
  ASSERT_TRUE(rows.goTo(1).ok());
  EXPECT_EQ(trimBlanks(rows.get(rows.fieldPos("NRDOC")).str()), "240101");
  EXPECT_EQ(rows.get(rows.fieldPos("VAL")).num(), 100);
  ASSERT_TRUE(rows.goTo(2).ok());
  EXPECT_EQ(trimBlanks(rows.get(rows.fieldPos("NRDOC")).str()), "240104");
  const std::vector<std::string> expected = {
      "", "Contare incasari/plati", "*   Fila            :MIC  /240001 nu este inchisa",
      "*   Incasarea/plata :MIC  /240001/240102               nu este validata",
      // The validated row of the open sheet is posted all the same: said.
      "*   Inregistrari incasare/plata contate   :   2",
      "*   Inregistrari incasare/plata nevalidate:   1",
      "*   File neinchise                        :   1"};
  EXPECT_EQ(log, expected);
  // The XI_ variables of the posting must not outlive it.
  EXPECT_FALSE(ws->rt.hasVar("XI_NRDOC"));
}

}  // namespace
}  // namespace qv::cash
