// The invoices' pick lists on the headless terminal with scripted keys: a
// partner's unpaid invoices (HLP_FACNEIN) with the total first, the
// documents' pick list (HLP_FAC) starting on the journal's last document
// of the partner and handing its number back, and the lines' layout.
#include "invoicing/sales_lists_picks.h"

#include <gtest/gtest.h>

#include "invoicing/sales_lists_testkit.h"
#include "platform/term/keys.h"
#include "scripts/testing/test_screen.h"
#include "ui/bindings/register_forms.h"
#include "ui/browse/browse.h"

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

TEST_F(InvoicePicks, EachPickListShowsItsColumnsAndRows) {
  table::Table& fac = ws->t("fac");
  ASSERT_TRUE(fac.setOrder(1).ok());
  ASSERT_TRUE(fac.seek(Value::chr("FACT 240010"), table::SeekMode::Exact).ok() && fac.found());
  ASSERT_TRUE(fac.lockRecord().ok());
  fac.put(fac.fieldPos("ETMASA"), Value::num(12.5, 10, 2));
  fac.put(fac.fieldPos("ETVLIV"), Value::num(100, 12, 2));
  ASSERT_TRUE(fac.unlockAll().ok());
  struct Case {
    const char* call;
    std::vector<std::string> headings, shown, hidden;
    bool inOrder = false;  // the headings stand in the order given
  };
  const std::vector<Case> cases = {
      // On 80 columns: no journal nor type; the rest in lei first, then
      // the currency and the rest in it, headed as the currency's.
      {"HLP_FAC(2, 0, 20, .T., 'MVF', '', '', '', 'F0002')",
       {"Nr.fac", "De incasat", "Mon", "De inc.val."},
       {"240010", "240002"},
       {"Jurn.", "240001"},
       true},
      // All columns: journal and type all the same, the currency total too
      // (the lei columns follow, off the 80 columns).
      {"HLP_FAC(2, 0, 20, .T., 'MVF', '', '', '', 'F0002', .T.)",
       {"Jurn.", "Tip", "Total val.", "De inc.val."},
       {"240010"},
       {"240001"},
       true},
      // On the working day's (the 31st) first document, with the
      // e-transport values; the documents before it fill the window above.
      {"HLP_FACET(2, 0, 20, .T.)",
       {"MasaB BRFR", "Valoare BRFR", "Faza", "EtSt", "FacSt"},
       {"240010", "12.50", "100.00"},
       {}},
      // VAT on collection: only 240004 ("Iz"), its VAT not yet chargeable.
      {"HLP_FACTVAI('240004')", {"OpTva", "TVA neexig"}, {"240004", "190.00"}, {"240001"}},
      // A field's F1: the journal's documents from its last.
      {"X_HLP_FAC('MVF')", {"Nr.fac", "De incasat"}, {"240010"}, {}},
  };
  for (const Case& c : cases) {
    screen->vb->keys({key::Esc});
    EXPECT_FALSE(ws->rt.eval(c.call, Reach::Script).logical()) << c.call;
    const std::string s = last();
    std::size_t after = 0;
    for (const std::string& h : c.headings) {
      const std::size_t at = s.find(h, c.inOrder ? after : 0);
      EXPECT_NE(at, std::string::npos) << c.call << " " << h << "\n" << s;
      if (at != std::string::npos) after = at + h.size();
    }
    for (const std::string& n : c.shown)
      EXPECT_NE(s.find(n), std::string::npos) << c.call << " " << n << "\n" << s;
    for (const std::string& n : c.hidden)
      EXPECT_EQ(s.find(n), std::string::npos) << c.call << " " << n << "\n" << s;
    EXPECT_EQ(fac.order(), 1) << c.call;
  }
}

TEST_F(InvoicePicks, APopupMovesBackPastTheRowsItsFilterRejects) {
  ui::registerFormFunctions(ws->rt.registry());
  ui::registerFormWindowFunctions(ws->rt.registry());
  // A window over fac by type and number whose list code column keeps
  // "F..." only.
  table::Table& fac = ws->t("fac");
  ASSERT_TRUE(h_UseAlias(ws->rt, {"fac"}));
  ASSERT_TRUE(fac.setOrder(1).ok());
  ws->rt.setVar("B", ws->rt.eval("H_NEWFILEWINDOW('', 2, 5, 15, NIL, NIL, NIL, "
                                 "{H_NEWFCOLUMN('Nr.fac', {|| NRFAC}), "
                                 "H_NEWFCOLUMN('Cod  ', {|| CODL}, NIL, '', "
                                 "{|v, f| H_FDOT(v, f)}, 'F')}, {NIL, 1, 1, NIL})",
                                 Reach::Script));
  ASSERT_FALSE(ws->rt.getVar("B").isNil());
  // 240011 (list "2") is rejected: the popup starts back on FACT 240010,
  // the row before it.
  ASSERT_TRUE(fac.seek(Value::chr("FACT 240011"), table::SeekMode::Exact).ok() && fac.found());
  screen->vb->keys({key::Esc});
  (void)ws->rt.eval("X_POPUPWINDOW(B, .T.)", Reach::Script);
  ASSERT_TRUE(fac.goTo(ui::browseInfo(*ui::windowOf(ws->rt.getVar("B"))).record).ok());
  EXPECT_EQ(rundata::text(fac, "NRFAC"), "240010") << last();
  EXPECT_NE(last().find("240010 F1"), std::string::npos) << last();
  EXPECT_EQ(last().find("240011"), std::string::npos) << last();
}

}  // namespace
}  // namespace qv::invoicing
