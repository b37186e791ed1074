// The rows generated for a document paid on the spot: one "VF " row for an
// invoice validated with its collection, left "F  " at 0 by the
// cancellation and reused (same record, same number) by the next
// validation; none for a VAT-on-collection invoice (an existing one goes);
// the refusals with their texts (a closed sheet, a currency journal, a
// journal not opened, a VAT-only type); a caller's table lock kept; the 15
// arguments through the registry as the receipts pass them.
#include "cash/generated_row.h"

#include <gtest/gtest.h>

#include "cash/row_validation_testkit.h"
#include "core/submemo_port.h"
#include "platform/value/text.h"
#include "stock/receipt_validation.h"

namespace qv::cash {
namespace {

using testing::c;
using testing::d;
using testing::n;
using testing::Valid;

class Generated : public Valid {
 protected:
  void SetUp() override {
    Valid::SetUp();
    ws->rt.declarePrivate("XF_OPTVA", c("Ix"));
    ws->rt.declarePrivate("XF_UPD_ID", c("F     -2024.03.15-MVF  -000500-"));
  }
  // The spot collection of invoice 000500.
  GeneratedRow spot(double amount) {
    return GeneratedRow{.journal = "MIC",
                        .type = "CHIT",
                        .settled = "000500",
                        .settledKind = " ",
                        .explanation = "FCT 500-05.03.2024",
                        .partnerKind = "F",
                        .partnerCode = "0001",
                        .partnerName = "Client SRL",
                        .account = "4111",
                        .amount = amount};
  }
  // The live rows of the register settling invoice 000500.
  std::vector<std::uint32_t> rowsOf500() {
    std::vector<std::uint32_t> out;
    table::Table& t = inc();
    for ((void)t.goTop(); !t.eof(); (void)t.skip(1))
      if (!t.deleted() && ws->field("inc", "NRFAC").str() == "000500") out.push_back(t.recNo());
    return out;
  }
};

TEST_F(Generated, AnInvoicePaidOnTheSpotGetsOneRowReusedAfterItsCancellation) {
  GeneratedRow g = spot(1190);
  ASSERT_EQ(addGenerated(ws->rt, g), std::optional<bool>(true)) << g.message;
  std::vector<std::uint32_t> rows = rowsOf500();
  ASSERT_EQ(rows.size(), 1u);
  const std::uint32_t r = rows[0];
  EXPECT_EQ(incText(r, "STARE"), "VF ");
  EXPECT_EQ(incText(r, "TIPIP"), "I");
  EXPECT_EQ(incText(r, "NRFILA"), "240001");
  EXPECT_EQ(incNum(r, "SUMA"), 1190);
  EXPECT_EQ(incNum(r, "SUMAFAC"), 1190);
  EXPECT_EQ(incText(r, "OBS1FAC"), padRight("FCT 500-05.03.2024", 40));
  EXPECT_EQ(incText(r, "UPD_ID").substr(0, 7), "F     -");
  const std::string number = incText(r, "NRDOC");
  EXPECT_EQ(g.number, number);
  EXPECT_EQ(g.sheet, "240001");
  // The cancellation hands the row back and leaves it "F  " at 0.
  GeneratedRow back = spot(0);
  ASSERT_TRUE(cancelGenerated(ws->rt, back)) << back.message;
  EXPECT_EQ(back.amount, 1190);
  EXPECT_EQ(back.number, number);
  EXPECT_EQ(incText(r, "STARE"), "F  ");
  EXPECT_EQ(incNum(r, "SUMA"), 0);
  EXPECT_EQ(incNum(r, "SUMAFAC"), 0);
  // Read, it is still there; validated again, the same row and number.
  GeneratedRow seen = spot(0);
  EXPECT_TRUE(readGenerated(ws->rt, seen));
  EXPECT_EQ(seen.number, number);
  GeneratedRow again = spot(1000);
  ASSERT_EQ(addGenerated(ws->rt, again), std::optional<bool>(true)) << again.message;
  EXPECT_EQ(rowsOf500(), rows);
  EXPECT_EQ(incText(r, "STARE"), "VF ");
  EXPECT_EQ(incNum(r, "SUMA"), 1000);
  EXPECT_EQ(incText(r, "NRDOC"), number);
  // A second add while it is validated is refused.
  GeneratedRow twice = spot(1000);
  EXPECT_EQ(addGenerated(ws->rt, twice), std::optional<bool>(false));
  EXPECT_EQ(twice.message, "exista deja inreg. generata: MIC/240001");
}

TEST_F(Generated, AVatOnCollectionInvoiceGetsNoneAndLosesAnExistingOne) {
  GeneratedRow g = spot(1190);
  ASSERT_EQ(addGenerated(ws->rt, g), std::optional<bool>(true)) << g.message;
  GeneratedRow back = spot(0);
  ASSERT_TRUE(cancelGenerated(ws->rt, back)) << back.message;
  ws->rt.setVar("XF_OPTVA", c("Iz"));
  GeneratedRow iz = spot(1190);
  ASSERT_EQ(addGenerated(ws->rt, iz), std::optional<bool>(true)) << iz.message;
  EXPECT_EQ(iz.amount, 0);
  EXPECT_TRUE(rowsOf500().empty());
}

TEST_F(Generated, RefusalsSayWhy) {
  // A currency journal.
  GeneratedRow euro = spot(100);
  euro.journal = "MIB";
  euro.type = "INCB";
  EXPECT_EQ(addGenerated(ws->rt, euro), std::optional<bool>(false));
  EXPECT_EQ(euro.message, "Moneda jurnalului # moneda inregistrarii !");
  // A journal without its opening row.
  ws->append("tjur", {{"NRJUR", c("MICX")}, {"DENUM", c("Casa 2")}});
  GeneratedRow closedJournal = spot(100);
  closedJournal.journal = "MICX";
  EXPECT_EQ(addGenerated(ws->rt, closedJournal), std::nullopt);
  EXPECT_EQ(closedJournal.message, "Jurnalul MICX nu este deschis");
  // A VAT-only type.
  addCashType("MIC  ", "TVAI ", "IT", "");
  GeneratedRow vat = spot(100);
  vat.type = "TVAI";
  EXPECT_EQ(addGenerated(ws->rt, vat), std::optional<bool>(false));
  EXPECT_EQ(vat.message, "T.doc.MIC  TVAI  parametrizat pt.TVAI/TVAP");
  // A row of a closed sheet is never changed.
  GeneratedRow g = spot(1190);
  ASSERT_EQ(addGenerated(ws->rt, g), std::optional<bool>(true)) << g.message;
  addRow({{"NRJUR", c("MIC")},
          {"NRFILA", c("240001")},
          {"DATA", d(20)},
          {"TIPIP", c("S")},
          {"TIPDOC", c("SOLD")},
          {"SUMA", n(6190)}});
  const std::string before = records("INC.DBF");
  GeneratedRow back = spot(0);
  EXPECT_FALSE(cancelGenerated(ws->rt, back));
  EXPECT_EQ(back.message, "fila MIC/240001 este inchisa");
  EXPECT_EQ(records("INC.DBF"), before);
}

TEST_F(Generated, ACallersLockOfTheRegisterIsKept) {
  ASSERT_TRUE(inc().lockFile().ok());
  GeneratedRow g = spot(1190);
  ASSERT_EQ(addGenerated(ws->rt, g), std::optional<bool>(true)) << g.message;
  EXPECT_TRUE(inc().fileLocked());
  ASSERT_TRUE(inc().unlockAll().ok());
}

// The receipts' payment passes the 15 arguments by reference.
TEST_F(Generated, TheFifteenArgumentsThroughTheRegistry) {
  ws->rt.declarePrivate("XR_OPTVA", c("Ix"));
  ws->rt.declarePrivate("XR_UPD_ID", c("R     -x"));
  for (const char* v : {"cS", "dD", "cN", "dDD", "nA", "cM"}) ws->rt.declarePrivate(v);
  ws->rt.setVar("cS", c(""));
  ws->rt.setVar("cN", c(""));
  ws->rt.setVar("nA", n(250));
  const Value done = ws->rt.eval(
      "INC_ADDEXT('MIC', @cS, @dD, 'DISP', @cN, @dDD, '240003', 'F', 'F1200-01.03.2024', 'F', "
      "'0001', 'Furnizor SRL', '401', @nA, @cM)",
      Reach::Script);
  ASSERT_TRUE(done.isLogical() && done.logical()) << ws->rt.getVar("cM").str();
  EXPECT_EQ(ws->rt.getVar("cS").str(), "240001");
  EXPECT_EQ(trimBlanks(ws->rt.getVar("cN").str()), "240001");
  EXPECT_EQ(ws->rt.getVar("nA").num(), 250);
  EXPECT_EQ(ws->rt.getVar("dD").date(), Date::fromYmd(2024, 3, 15));
}

// A receipt validated with its payment (XR_PLATAFURN in its section) gets
// its generated row inside the validation's own transaction and lock; its
// cancellation leaves the row "F  " at 0.
TEST_F(Generated, AReceiptPaidOnTheSpotThroughItsValidation) {
  table::Table& tdoc = ws->t("tdoc");
  (void)tdoc.setOrder(1);
  ASSERT_TRUE(tdoc.seek(c("MR   NIRC A"), table::SeekMode::Exact).ok() && tdoc.found());
  std::string descr = tdoc.get(tdoc.fieldPos("DESCR")).str();
  ASSERT_TRUE(subMemoPut(descr, "VALIDARE",
                         "#INCEPUT\r\n"
                         "    # XR_CODLISTA:='F1'\r\n"
                         "#SFIRSIT\r\n"
                         "    # XR_CONTFURN:='401'\r\n"
                         "    # F:=''; D:=CTOD(''); N:=''; DD:=CTOD(''); "
                         "XR_PLATAFURN('MIC  ',@F,@D,'DISP ',@N,@DD,100)\r\n"));
  ws->set("tdoc", {{"DESCR", Value::memo(descr)}});
  auto paid = [&] {
    table::Table& tran = ws->t("tran");
    (void)tran.setOrder(1);
    (void)tran.seek(c("240001"), table::SeekMode::Exact);
    return ws->field("tran", "PLA").num();
  };
  auto generated = [&]() -> std::uint32_t {
    table::Table& t = inc();
    for ((void)t.goTop(); !t.eof(); (void)t.skip(1))
      if (!t.deleted() && ws->field("inc", "NRFAC").str() == "240001") return t.recNo();
    return 0;
  };
  ASSERT_TRUE(ws->stock::testing::Workstation::at("240001"));
  ASSERT_TRUE(stock::tranValid(ws->rt, stock::kValidate)) << ::testing::PrintToString(ws->messages);
  const std::uint32_t r = generated();
  ASSERT_NE(r, 0u);
  EXPECT_EQ(incText(r, "STARE"), "VF ");
  EXPECT_EQ(incText(r, "TIPIP"), "P");
  EXPECT_EQ(incText(r, "TIPFACT"), "F");
  EXPECT_EQ(incNum(r, "SUMA"), 100);
  EXPECT_EQ(incText(r, "CONTCR"), padRight("401", 11));
  EXPECT_EQ(paid(), 100);
  ASSERT_TRUE(ws->stock::testing::Workstation::at("240001"));
  ASSERT_TRUE(stock::tranValid(ws->rt, stock::kCancel)) << ::testing::PrintToString(ws->messages);
  EXPECT_EQ(incText(r, "STARE"), "F  ");
  EXPECT_EQ(incNum(r, "SUMA"), 0);
  EXPECT_EQ(paid(), 0);
  EXPECT_FALSE(inc().fileLocked());
}

}  // namespace
}  // namespace qv::cash
