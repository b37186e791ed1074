// The invoices' pick lists on the headless terminal with scripted keys: a
// partner's unpaid invoices (HLP_FACNEIN) with the total first, the
// documents' pick list (HLP_FAC) starting on the journal's last document
// of the partner and handing its number back, and the lines' layout.
#include "invoicing/sales_lists_picks.h"

#include <gtest/gtest.h>

#include "invoicing/sales_lists_testkit.h"
#include "platform/term/keys.h"
#include "scripts/testing/test_screen.h"

namespace qv::invoicing {
namespace {

TEST(UnpaidInvoiceLines, TheTotalFirstThenOneLinePerInvoice) {
  PartnerDebt d;
  d.open = 1258.98;
  d.invoices = {{"240004", Date::fromYmd(2024, 5, 14), Date::fromYmd(2024, 6, 14), 1190, 0},
                {"240002", Date::fromYmd(2024, 5, 6), Date::fromYmd(2024, 5, 10), 68.98, 10}};
  const std::vector<std::string> lines = unpaidInvoiceLines(d, Date::fromYmd(2024, 5, 31), false);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("TOTAL NEINCASAT:"), std::string::npos);
  EXPECT_NE(lines[0].find("1.258,98"), std::string::npos) << lines[0];
  // Not yet due: no days; 21 days late.
  EXPECT_EQ(lines[1], "240004 14/05/2024 14/06/2024                   1.190,00");
  EXPECT_EQ(lines[2], "240002 06/05/2024 10/05/2024        21            68,98");
  EXPECT_NE(unpaidInvoiceLines(d, Date::fromYmd(2024, 5, 31), true)[2].find("10,00"),
            std::string::npos);
}

class InvoicePicks : public testing::SalesLists {
 protected:
  void SetUp() override {
    SalesLists::SetUp();
    mayInvoices();
    ws->rt.setVar("DATACURENTA", Value::date(Date::fromYmd(2024, 5, 31)));
    screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
  }
  void TearDown() override {
    screen.reset();
    SalesLists::TearDown();
  }
  std::string last() const { return screen->screens.empty() ? "" : screen->screens.back(); }

  std::unique_ptr<scripts::testing::RecordingScreen> screen;
};

TEST_F(InvoicePicks, APartnersUnpaidInvoicesInAPopup) {
  screen->vb->keys({key::Esc});
  EXPECT_TRUE(ws->rt.eval("HLP_FACNEIN(2, 2, 20, 'F', '0002')", Reach::Script).logical());
  const std::string s = last();
  EXPECT_NE(s.find("Fact. neincasate: F-0002"), std::string::npos) << s;
  EXPECT_NE(s.find("1.377,98"), std::string::npos) << s;
  for (const char* nr : {"240010", "240004", "240002"})
    EXPECT_NE(s.find(nr), std::string::npos) << nr << "\n" << s;
  EXPECT_EQ(s.find("240009"), std::string::npos) << s;  // not validated
}

TEST_F(InvoicePicks, TheDocumentsPickListStartsOnThePartnersLastInTheJournal) {
  table::Table& fac = ws->t("fac");
  ASSERT_TRUE(fac.setOrder(2).ok() && fac.goTop().ok());
  const std::uint32_t at = fac.recNo();
  screen->vb->keys({key::Enter});
  EXPECT_TRUE(
      ws->rt.eval("HLP_FAC(2, 2, 20, .F., 'MVF', '', '', '', 'F0002')", Reach::Script).logical());
  const std::string s = last();
  EXPECT_NE(s.find("240010"), std::string::npos) << s;
  EXPECT_EQ(s.find("240001"), std::string::npos) << s;  // another partner's
  EXPECT_EQ(fac.order(), 2);
  EXPECT_EQ(fac.recNo(), at);
}

}  // namespace
}  // namespace qv::invoicing
