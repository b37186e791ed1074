// The account functions over the demo database: which row applies to a
// warehouse and a group, the form's refusal of a second row of a pair and
// the save of a new one (headless, scripted keys), the pick list by group
// or by start key, the key look-up and the list.
#include "accounting/stock_accounts.h"

#include <gtest/gtest.h>

#include "accounting/qkald_testkit.h"
#include "output/list_testkit.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/testing/test_screen.h"
#include "ui/toolkit/testkit.h"

namespace qv::accounting {
namespace {

using namespace coretest;

// Appends rows (warehouse, group, type, first account) to cnts, its indexes kept.
void addRows(Runtime& rt, const std::vector<std::array<const char*, 4>>& rows) {
  ASSERT_TRUE(h_UseAlias(rt, {"cnts"}));
  table::Table& t = *coreState(rt).areas.table();
  for (const auto& r : rows) {
    ASSERT_TRUE(t.append().ok());
    const char* names[] = {"GEST", "GRUPA", "TIP"};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.put(t.fieldPos(names[i]), Value::chr(r[i])).ok());
    for (const char* account :
         {"CONT", "CONTD", "CONTV", "CONTC", "GESI", "GESID", "GESE", "GESED"})
      ASSERT_TRUE(t.put(t.fieldPos(account), Value::chr(r[3])).ok());
    ASSERT_TRUE(t.commit(false).ok());
  }
  ASSERT_TRUE(t.unlockAll().ok());
}

class StockAccountsTest : public testing::Qkald {
 protected:
  void SetUp() override {
    start();
    ASSERT_TRUE(map());
  }
  // CNTS_GETCONT through a formula: the result, the type and the accounts.
  std::vector<std::string> getCont(const std::string& key, const std::string& group) {
    const char* names[] = {"T", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8"};
    for (const char* n : names) rt.declarePrivate(n, Value());
    Value found = eval("CNTS_GETCONT('" + key + "', '" + group +
                       "', @T, @A1, @A2, @A3, @A4, @A5, @A6, @A7, @A8)");
    std::vector<std::string> out{found.logical() ? "true" : "false"};
    for (const char* n : names) out.push_back(rt.getVar(n).str());
    return out;
  }
};

TEST_F(StockAccountsTest, TheLastApplyingRowOfTheWarehouseWins) {
  addRows(rt, {{"W1", "A1", "MP", "301"}, {"W1", "", "MF", "371"}, {"W1", "B2", "PF", "345"}});
  auto accounts = [](const char* type, const char* account) {
    std::vector<std::string> v{"true", type};
    for (int i = 0; i < 8; ++i) v.push_back(std::string(account) + std::string(8, ' '));
    return v;
  };
  EXPECT_EQ(getCont("W1", "A12"), accounts("MP", "301"));     // the longer prefix after the blank
  EXPECT_EQ(getCont("W1  ", "B"), accounts("MF", "371"));     // only the blank group applies
  EXPECT_EQ(getCont("W1  XY", "A1"), accounts("MP", "301"));  // the warehouse is 4 characters
  std::vector<std::string> none{"false", "??"};
  for (int i = 0; i < 8; ++i) none.push_back("???????????");
  EXPECT_EQ(getCont("W9", "A12"), none);
  // The key look-up: warehouse + group, the counter handed back.
  rt.declarePrivate("N", Value::num(7));
  EXPECT_TRUE(eval("VF_CNTS('W1  A1', @N)").logical());
  EXPECT_EQ(rt.getVar("N").num(), 0);
  EXPECT_FALSE(eval("VF_CNTS('W1  C', @N)").logical());
}

class StockAccountScreens : public StockAccountsTest {
 protected:
  void SetUp() override {
    StockAccountsTest::SetUp();
    runLog(rt).state(true);
    screen = std::make_unique<scripts::testing::RecordingScreen>(rt);
  }
  term::VirtualBackend& keys() { return *screen->vb; }
  std::string drain() {
    std::string got;
    while (screen->tk->term().keysWaiting()) {
      int k = screen->tk->inkey(0);
      got += k == key::CtrlY ? std::string("^Y") : std::string(1, static_cast<char>(k));
    }
    return got;
  }

  scripts::testing::OpenAccess access{rt};
  std::unique_ptr<scripts::testing::RecordingScreen> screen;
};

TEST_F(StockAccountScreens, ASecondRowOfAPairIsRefusedAndANewOneSaved) {
  // Warehouse 01 with a blank group: the demo has that row.
  keys().type("01");
  keys().keys({key::Enter, key::Enter});
  // The group corrected to a new one, a type, two accounts; Ctrl-W, saved.
  keys().type("MARF");
  keys().keys({key::Enter});
  keys().type("MF");  // fills its field, which moves on
  keys().type("4111");
  keys().keys({key::Enter});
  keys().type("473");
  keys().keys({key::ctrl('W'), key::Enter});
  EXPECT_TRUE(eval("OP_CNTS('A', 'r')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(screen->shown("ADAUGARE FUNCTIE DE CONTURI"));
  EXPECT_TRUE(screen->shown("CONTURI in contabilitatea financiara:"));
  EXPECT_TRUE(screen->shown("Cont de stoc EXISTENT !"));
  EXPECT_TRUE(screen->shown("--> Clienti"));  // the title of 4111 beside it
  std::vector<std::string> got = getCont("01", "MARFA");
  EXPECT_EQ(got[0], "true");
  EXPECT_EQ(got[2], "4111       ");
  EXPECT_EQ(got[3], "473        ");
}

// The form stands on rows 2 to 20, columns 3 to 75.
TEST_F(StockAccountScreens, TheFormStandsOnItsOwnRowsAndColumns) {
  keys().keys({key::Esc, key::Enter});
  (void)eval("OP_CNTS('A', 'r')");
  const std::string* form = nullptr;
  for (const std::string& s : screen->screens)
    if (s.find("ADAUGARE FUNCTIE DE CONTURI") != std::string::npos) form = &s;
  ASSERT_NE(form, nullptr);
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < form->size();) {
    const std::size_t end = form->find('\n', at);
    rows.push_back(form->substr(at, end - at));
    at = end + 1;
  }
  ASSERT_GT(rows.size(), 20u);
  EXPECT_EQ(rows[2].substr(3, 1), "\xda") << *form;
  EXPECT_EQ(rows[2].substr(75, 1), "\xbf") << *form;
  EXPECT_EQ(rows[20].substr(3, 1), "\xc0") << *form;
  EXPECT_EQ(rows[20].substr(75, 1), "\xd9") << *form;
}

TEST_F(StockAccountScreens, TheTableScreenShowsTheFinancialLayoutFirst) {
  keys().keys({key::Esc, key::Esc});
  EXPECT_TRUE(eval("OP_CNTS('')").logical());
  EXPECT_TRUE(screen->shown("Functii de conturi [1. Contab.financiara]"));
  EXPECT_TRUE(screen->shown("Cont diferente"));
}

TEST_F(StockAccountScreens, ThePickListByGroupOrByStartKey) {
  // By group: the rows whose group begins ALIMENTE, on ALIM; Enter.
  keys().keys({key::Enter});
  EXPECT_TRUE(eval("HLP_CNTS(5, 10, 20, .F., '', 'ALIMENTE')").logical());
  EXPECT_EQ(drain(), "^Y01");
  EXPECT_TRUE(screen->shown("Magazin central"));
  // A start key: order 1 on it.
  addRows(rt, {{"W1", "", "MF", "371"}});
  keys().keys({key::Enter});
  EXPECT_TRUE(eval("HLP_CNTS(5, 10, 20, .F., 'W1')").logical());
  EXPECT_EQ(drain(), "^YW1");
}

class StockAccountList : public StockAccountsTest, public ui::TestKit {
 protected:
  output::testing::ScreenList list{d.path};
};

TEST_F(StockAccountList, TheHeadingsSplitOverTheColumnsAndTheCount) {
  ASSERT_TRUE(h_UseAlias(rt, {"cnts"}));
  table::Table& t = *coreState(rt).areas.table();
  (void)t.goTop();
  output::PrintJob job = output::newPrint(cntsListJob(rt, t));
  job.atEnd = [&t] { return t.eof(); };
  std::string text = list.print(tk, *vb, std::move(job));
  EXPECT_NE(text.find("Conturi in   contabilitatea financiara"), std::string::npos) << text;
  EXPECT_NE(text.find("Cont decontare"), std::string::npos) << text;
  EXPECT_NE(text.find(" TOTAL:    2"), std::string::npos) << text;
}

}  // namespace
}  // namespace qv::accounting
