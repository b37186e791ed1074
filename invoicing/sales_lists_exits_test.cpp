// The exit lots' lists over the documents of May 2024: the list by item
// against its golden file with its delivery total equal to the documents'
// VALLIV, the list by warehouse, and the month's exits by cost centre.
#include "invoicing/sales_lists_exits.h"

#include <gtest/gtest.h>

#include "invoicing/sales_lists_testkit.h"
#include "platform/term/keys.h"
#include "scripts/testing/test_screen.h"

namespace qv::invoicing {
namespace {

class ExitLists : public testing::SalesLists {
 protected:
  void SetUp() override {
    SalesLists::SetUp();
    mayInvoices();
    ASSERT_TRUE(h_UseAlias(ws->rt, {"nomm", "lotm"}));
  }
  // The list of `order` over facr walked on `walk` (facr has no order 5).
  bool print(int order, int walk = 0) {
    entity::BrowseList c = listOf("facr", walk ? walk : order);
    auto rows = std::make_shared<std::vector<ExitRow>>(exitRowsInOrder(ws->rt, c.table, order));
    output::PrintJob job = output::newPrint(exitListJob(ws->rt, order, rows, ""));
    return c.print(job);
  }
  // The last amount of the " TOTAL:" line.
  double lastTotal() {
    const std::size_t at = printed.rfind(" TOTAL:");
    EXPECT_NE(at, std::string::npos) << printed;
    const std::string line = printed.substr(at, printed.find('\n', at) - at);
    return std::strtod(line.c_str() + line.find_last_of(' ') + 1, nullptr);
  }
};

TEST_F(ExitLists, TheListByItemAddsUpToTheDocumentsDeliveryValues) {
  ASSERT_TRUE(print(2));
  same("exit_lots_by_item.lst");
  // VALLIV of the documents with rows (240005 and 240009 have none).
  table::Table& fac = ws->t("fac");
  double delivery = 0;
  for ((void)fac.goTop(); !fac.eof(); (void)fac.skip(1)) {
    const std::string nr = rundata::text(fac, "NRFAC");
    if (nr != "240005" && nr != "240009") delivery += rundata::num(fac, "VALLIV");
  }
  EXPECT_NEAR(lastTotal(), delivery, 0.001);
  EXPECT_NE(printed.find("TOTAL ARTICOL:"), std::string::npos);
}

TEST_F(ExitLists, TheListByGroupShowsTheDeliveryValuesOfEachGroup) {
  ASSERT_TRUE(print(5, 1));
  same("exit_lots_by_group.lst");
  for (const char* t : {"GRUPA: MARF", "GRUPA: SERV", "TOTAL GRUPA:"})
    EXPECT_NE(printed.find(t), std::string::npos) << t;
  EXPECT_EQ(printed.find("Pret cont."), std::string::npos);  // delivery values only
  table::Table& fac = ws->t("fac");
  double delivery = 0;
  for ((void)fac.goTop(); !fac.eof(); (void)fac.skip(1)) {
    const std::string nr = rundata::text(fac, "NRFAC");
    if (nr != "240005" && nr != "240009") delivery += rundata::num(fac, "VALLIV");
  }
  EXPECT_NEAR(lastTotal(), delivery, 0.001);
}

TEST_F(ExitLists, TheMonthsExitsByCostCentre) {
  entity::BrowseList c = listOf("facr", 1);
  auto rows = std::make_shared<std::vector<ExitRow>>(exitRows(ws->rt, c.table, "2024.05"));
  // Validated in May: not 240000 (April), 240010 (June); 240009 has no rows.
  for (const ExitRow& r : *rows) {
    EXPECT_NE(r.number, "240000");
    EXPECT_NE(r.number, "240010");
  }
  std::stable_sort(rows->begin(), rows->end(), [](const ExitRow& a, const ExitRow& b) {
    return a.centre + a.group + a.item < b.centre + b.group + b.item;
  });
  output::PrintJob job = output::newPrint(centreListJob(ws->rt, 2, "mai 2024", rows, ""));
  ASSERT_TRUE(c.print(job));
  same("exits_by_centre.lst");
  EXPECT_NE(printed.find(" Total centru:"), std::string::npos);
}

TEST_F(ExitLists, TheGlobalBrowseShowsTheValidatedRowsWithItsMenus) {
  auto screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
  // A row of a document not validated: hidden by the state's filter.
  ws->append("facr", {{"TIP", Value::chr("FACT ")},
                      {"NRFAC", Value::chr("240009")},
                      {"CODMAT", Value::chr("ART19")},
                      {"GEST", Value::chr("01")}});
  table::Table& facr = ws->t("facr");
  ASSERT_TRUE(facr.setOrder(2).ok() && facr.goTop().ok());
  const std::uint32_t at = facr.recNo();
  screen->vb->keys({key::Esc});
  (void)ws->rt.eval("FACR_ALL()", Reach::Script);
  EXPECT_TRUE(screen->shown("Loturi de iesire [1]"));
  EXPECT_TRUE(screen->shown(" Listare selectiva "));
  EXPECT_TRUE(screen->shown("Vizualizare"));
  const std::string s = screen->screens.empty() ? "" : screen->screens.back();
  EXPECT_NE(s.find("240001"), std::string::npos) << s;
  EXPECT_EQ(s.find("240009"), std::string::npos) << s;  // its document is not validated
  EXPECT_EQ(facr.order(), 2);
  EXPECT_EQ(facr.recNo(), at);
  screen.reset();
}

// "Modificare" goes through the rows' own edit: a row of a validated
// document whose type has neither "c" nor "2" is not opened (a beep), and
// the row stays as it was.
TEST_F(ExitLists, TheGlobalBrowseEditsARowOnlyThroughTheRowsEdit) {
  auto screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
  table::Table& facr = ws->t("facr");
  ASSERT_TRUE(facr.setOrder(2).ok() && facr.goTop().ok());
  const std::uint32_t at = facr.recNo();
  const int counter = static_cast<int>(rundata::num(facr, "NB_UPD"));
  screen->vb->keys({key::Right, key::Enter, key::Esc, key::Esc, key::Esc});
  (void)ws->rt.eval("FACR_ALL()", Reach::Script);
  EXPECT_TRUE(screen->shown("Loturi de iesire [1]"));
  EXPECT_FALSE(screen->shown("MODIFICARE")) << screen->screens.back();
  ASSERT_TRUE(facr.goTo(at).ok());
  EXPECT_EQ(static_cast<int>(rundata::num(facr, "NB_UPD")), counter);
  screen.reset();
}

}  // namespace
}  // namespace qv::invoicing
