// The print of a receipt from its print model to the screen file, and the
// posting of the validated receipts into the posting run's work table,
// through the demo types' sections.
#include "stock/receipt_print.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/schema.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/testing/test_screen.h"
#include "stock/stock_testkit.h"

namespace qv::stock {
namespace {

using testing::kImport;
using testing::kInternal;
using testing::kValidated;
using testing::Receipts;

TEST_F(Receipts, ThePostingOfTheValidatedReceipts) {
  // The posting run's work table, its filters and its log, as it offers them.
  const std::string file = path + "/EXPMAN01.DBF";
  ASSERT_TRUE(table::Table::create(Env::posix(), file, schema::structureOf("cexp")).ok());
  auto& areas = coreState(ws->rt).areas;
  const int caller = areas.current();
  areas.select(areas.firstFree());
  ASSERT_TRUE(areas.use(file, "cexp1", {true, false}).ok());
  table::Table& rows = *areas.table();
  areas.select(caller);
  std::vector<std::string> log, subops;
  ws->rt.registry().addCallable("CEXP_LOG", [&log](Runtime&, Args& a) {
    log.push_back(a[0].str());
    return Value();
  });
  ws->rt.registry().addCallable("TRAN_FILTER", [&subops](Runtime& rt, Args& a) {
    table::Table& t = *coreState(rt).areas.table(coreState(rt).areas.areaOf("tran"));
    if (a[0].str() == "D") return Value::logical(t.get(t.fieldPos("DATAINT")).date().month() == 3);
    return Value::logical(true);
  });
  ASSERT_TRUE(ws->rt.eval("TRAN_CONTARE('20240301')").logical());
  // The validated receipt's lot: 371 / 401, 1 x 2000.00; then its
  // deductible VAT: 4426 / 401, 380.00.
  ASSERT_EQ(rows.lastRec(), 2u);
  ASSERT_TRUE(rows.goTo(1).ok());
  EXPECT_EQ(rows.get(rows.fieldPos("NRDOC")).str(), kValidated);
  EXPECT_EQ(trimBlanks(rows.get(rows.fieldPos("CONTDB")).str()), "371");
  EXPECT_EQ(trimBlanks(rows.get(rows.fieldPos("CONTCR")).str()), "401");
  EXPECT_EQ(rows.get(rows.fieldPos("VAL")).num(), 2000);
  ASSERT_TRUE(rows.goTo(2).ok());
  EXPECT_EQ(trimBlanks(rows.get(rows.fieldPos("CONTDB")).str()), "4426");
  EXPECT_EQ(trimBlanks(rows.get(rows.fieldPos("CONTCR")).str()), "401");
  EXPECT_EQ(rows.get(rows.fieldPos("VAL")).num(), 380);
  const std::vector<std::string> expected = {
      "",
      "Contare intrari:",
      "*   Receptie/intrare:MR   /" + std::string(kInternal) + " nu este validata",
      "*   Receptie/intrare:MR   /" + std::string(kImport) + " nu este validata",
      "*   Documente de intrare contate           :  1",
      "*   Documente de intrare nevalidate/anulate:  2"};
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(ws->rt.hasVar("XR_NRREC"));  // private to each receipt
}

class ReceiptPrint : public Receipts {
 protected:
  void SetUp() override {
    Receipts::SetUp();
    screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
  }
  std::unique_ptr<scripts::testing::RecordingScreen> screen;
};

TEST_F(ReceiptPrint, TheReceiptPrintsFromItsModel) {
  ASSERT_TRUE(ws->at(kValidated));
  // The destination, the dialog's last field: its menu opens on the empty
  // field; "ECRAN", the third entry; the text viewer shows the list.
  screen->vb->keys({key::End, key::Down, key::Down, key::Enter, key::Enter});
  // Esc for the viewer whenever it waits (a key typed ahead would stop the print).
  auto recording = screen->tk->hooks().idle;
  screen->tk->hooks().idle = [this, recording](std::string_view s) {
    recording(s);
    if ((s == "<" || s == ">") && screen->vb->scriptLeft() == 0 && screen->shown("Pag:    1"))
      screen->vb->keys({key::Esc});
  };
  try {
    (void)ws->rt.eval("TRAN_MODEL('')");
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what() << "\n" << (screen->screens.empty() ? "" : screen->screens.back());
  }
  EXPECT_TRUE(screen->shown("NOTA DE RECEPTIE Nr. 240003")) << screen->screens.back();
  EXPECT_TRUE(screen->shown("CALC01"));
  EXPECT_TRUE(screen->shown("Total document:"));
  // An incomplete receipt is not printed.
  ws->set("tran", {{"STARE", Value::chr("X")}});
  EXPECT_FALSE(ws->rt.eval("TRAN_MODEL('')").logical());
  EXPECT_TRUE(ws->heard("Receptie incompleta. Nu poate fi listata !"));
}

}  // namespace
}  // namespace qv::stock
