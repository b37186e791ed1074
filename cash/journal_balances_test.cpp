// The journal balances at a date: the currency journal revalued, the groups
// of the parameters and the errors they list.
#include <gtest/gtest.h>

#include "cash/cash_testkit.h"
#include "cash/journal_balances.h"
#include "core/journal_binding.h"
#include "core/submemo_port.h"

namespace qv::cash {
namespace {

using testing::c;
using testing::d;
using testing::n;

// Runs journalBalances over the fixture's workspace and checks the revalued amounts, the groups
// and the listed errors, both from C++ and through the formulas that scripts call. Each test
// shapes its data, appending a rate row or a parameter section where it needs one, then asks for
// the balances at 15 March 2024. The parameters are read during the run, so a section must be in
// place before the call. The expected totals come from two balances: a EUR bank journal carried at
// 4950 lei and a cash journal of 5000, together 9950.
class JournalBalances : public testing::Cash {
 protected:
  void SetUp() override {
    testing::Cash::SetUp();
    installParamContext(ws->rt);
  }
  // Appends a section to the parameter text S_PARAM of the state record.
  void parameters(const std::string& section) {
    ASSERT_TRUE(h_UseAlias(ws->rt, {"stat"}));
    table::Table& stat = ws->t("stat");
    ASSERT_TRUE(stat.goTop().ok());
    std::string descr = stat.get(stat.fieldPos("DESCR")).str();
    std::optional<std::string> text = subMemoPort().get(descr, "S_PARAM");
    ASSERT_TRUE(text);
    // The section goes after the existing text, which stays. Only the local descr is changed here,
    // so the row has to be written back for a run to see it.
    ASSERT_TRUE(subMemoPut(descr, "S_PARAM", *text + section));
    ws->set("stat", {{"DESCR", Value::memo(descr)}});
  }
  void rate(int day, double v) {
    ws->append("csch", {{"MONEDA", c("EUR")},
                        {"DATAC", d(day)},
                        {"ORD", c("  2")},
                        {"CURS", n(v)},
                        {"NB_UPD", n(0)}});
  }
  // The pointer leads into r.details, so it is good only while r lives unchanged; null means the
  // journal has no detail.
  const JournalBalance* detail(const BalanceRun& r, const char* code) {
    for (const JournalBalance& j : r.details)
      if (j.code == code) return &j;
    return nullptr;
  }
};

TEST_F(JournalBalances, TheCurrencyJournalIsRevaluedAtTheDaysRate) {
  ASSERT_TRUE(h_UseAlias(ws->rt, {"csch"}));
  // Dated a day before the balances are asked for, so the run has to reach back for it: rateDay is
  // the 14th, not the 15th.
  rate(14, 4.975);
  // A validated collection after the cash journal's opening balance.
  addRow({{"NRJUR", c("MIC  ")},
          {"NRFILA", c("240001")},
          {"DATA", d(4)},
          {"TIPIP", c("I")},
          {"TIPDOC", c("CHIT ")},
          {"NRDOC", c("240001")},
          {"SUMA", n(10)},
          {"STARE", c("V  ")}});
  const BalanceRun r = journalBalances(ws->rt, Date::fromYmd(2024, 3, 15));
  EXPECT_FALSE(r.failed);
  // A missing list is listed but does not fail the run, and the details are still filled.
  EXPECT_EQ(r.errors, std::vector<std::string>{"*** SOLDURI_JURNALE vid/nedefinit in Parametri!"});
  const JournalBalance* bank = detail(r, "MIB  ");
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(bank->sheet, "240000");
  EXPECT_DOUBLE_EQ(bank->currencyBalance, 1000);
  EXPECT_DOUBLE_EQ(bank->lei, 4950);
  EXPECT_DOUBLE_EQ(bank->rate, 4.975);
  EXPECT_EQ(bank->rateDay, Date::fromYmd(2024, 3, 14));
  // 1000 EUR x 4.975 = 4975, and 4975 - 4950 lei leaves the difference of 25.
  EXPECT_DOUBLE_EQ(bank->revalued, 4975);
  EXPECT_DOUBLE_EQ(bank->difference, 25);
  EXPECT_TRUE(bank->after.empty());
  const JournalBalance* cash = detail(r, "MIC  ");
  ASSERT_NE(cash, nullptr);
  EXPECT_DOUBLE_EQ(cash->revalued, 5000);
  // The 10 collected on the 4th does not change the 5000, which comes from the balance row; it
  // shows only as the date in after.
  EXPECT_EQ(cash->after, Date::fromYmd(2024, 3, 4));
  EXPECT_DOUBLE_EQ(r.top.lei, 9950);
  EXPECT_DOUBLE_EQ(r.top.revalued, 9975);
}

TEST_F(JournalBalances, TheParametersFaultsAreListedAndGoOn) {
  parameters(
      "[INCASARI/PLATI]\r\n"
      "SOLDURI_JURNALE = {'MIB', 'MIB', 'MVF', 'MIX', 5, 'MI'}\r\n"
      "SOLDURI_MONEDE = {'EUR', 'XYZ', 7}\r\n");
  const BalanceRun r = journalBalances(ws->rt, Date::fromYmd(2024, 3, 15));
  EXPECT_FALSE(r.failed);
  // The comparison covers the order too: the journals' faults in list order, then the currencies'.
  // MIB is refused because its ancestor MI is also listed, and its second mention as a duplicate.
  EXPECT_EQ(r.errors, (std::vector<std::string>{
                          "    MIB  -este descendentul lui MI",
                          "    MIB  -multiplu transmis !",
                          "*** MVF  -nu este descendentul lui MI !",
                          "*** MIX  -tip jurnal nedefinit !",
                          "*** Tip jurnal incorect in Parametri !",
                          "*** Moneda nedefinita in dictionar: XYZ",
                          "*** Moneda incorecta in Parametri !",
                      }));
  // MI alone survives the six entries, so MIB is totalled inside it once and the group reaches
  // 4950 + 5000 = 9950.
  ASSERT_EQ(r.groups.size(), 1u);
  EXPECT_EQ(r.groups[0].code, "MI   ");
  EXPECT_EQ(r.currencies, std::vector<std::string>{"EUR"});
  // The demo's journals with rows under MI: the cash, the bank and the
  // month-end journals MIR, MII and MIOL (their openings are empty).
  ASSERT_EQ(r.details.size(), 5u);
  EXPECT_DOUBLE_EQ(r.groups[0].lei, 9950);
}

TEST_F(JournalBalances, EachGroupIsTotalledAndTheListShowsTheCurrencyColumn) {
  ASSERT_TRUE(h_UseAlias(ws->rt, {"csch"}));
  rate(14, 4.975);
  parameters(
      "[INCASARI/PLATI]\r\n"
      "SOLDURI_JURNALE = {'MIB', 'MIC'}\r\n"
      "SOLDURI_MONEDE = {'EUR'}\r\n");
  const BalanceRun r = journalBalances(ws->rt, Date::fromYmd(2024, 3, 15));
  ASSERT_EQ(r.groups.size(), 2u);
  // The group holds the single EUR journal MIB and carries its currency.
  EXPECT_EQ(r.groups[0].currency, "EUR");
  EXPECT_DOUBLE_EQ(r.groups[0].revalued, 4975);
  EXPECT_DOUBLE_EQ(r.groups[1].revalued, 5000);
  EXPECT_DOUBLE_EQ(r.top.revalued, 9975);
  std::string all;
  for (const std::string& l : balanceLines(r, Date::fromYmd(2024, 3, 15))) all += l + "\n";
  EXPECT_NE(all.find("Solduri jurnale la data de: 15/03/2024"), std::string::npos) << all;
  EXPECT_NE(all.find(" Total: MIB"), std::string::npos) << all;
  // The search is case-sensitive, so the group line " Total: MIB" cannot satisfy the check for the
  // top's line.
  EXPECT_NE(all.find(" TOTAL: MI"), std::string::npos) << all;
  EXPECT_NE(all.find("4975.00"), std::string::npos) << all;
}

TEST_F(JournalBalances, ScriptsNameTheGroupOfEachDetailAndPadTheCodes) {
  auto eval = [this](const std::string& f) { return ws->rt.eval(f, Reach::Script); };
  // The variables must exist before JUR_SOLD receives them by reference.
  for (const char* v : {"R", "M", "E"}) ws->rt.declarePrivate(v, Value());
  ws->rt.declarePrivate("D", Value::date(Date::fromYmd(2024, 3, 15)));
  // Without groups in the parameters every detail is totalled under "MI".
  ASSERT_TRUE(eval("JUR_SOLD(D, @R, @M, @E)").logical());
  EXPECT_EQ(eval("XPARINTE('C', 1, R)").str(), "MI   ");
  parameters(
      "[INCASARI/PLATI]\r\n"
      "SOLDURI_JURNALE = {'MIB', 'MIC'}\r\n");
  // R still holds the first run's details, so the call is repeated to pick up the new groups.
  ASSERT_TRUE(eval("JUR_SOLD(D, @R, @M, @E)").logical());
  const BalanceRun r = journalBalances(ws->rt, Date::fromYmd(2024, 3, 15));
  ASSERT_EQ(r.details.size(), 2u);
  EXPECT_EQ(eval("XPARINTE('C', 1, R)").str(), "MIB  ");
  // The name is taken from the C++ run, so the test does not depend on its wording.
  EXPECT_EQ(eval("XPARINTE('D', 2, R)").str(), "MIC-" + r.groups[1].name);
  EXPECT_EQ(eval("XPARINTE('C', 3, R)").str(), "");  // no third detail
  // Blanks on both sides are dropped before padding to five, and a code of six letters is not cut.
  for (auto [code, padded] :
       {std::pair{"MIC", "MIC  "}, std::pair{" MIB ", "MIB  "}, std::pair{"MIOLX1", "MIOLX1"}})
    EXPECT_EQ(eval(std::string("NRJUR5('") + code + "')").str(), padded) << code;
}

TEST_F(JournalBalances, AParameterThatIsNoListEndsTheRun) {
  parameters("[INCASARI/PLATI]\r\nSOLDURI_JURNALE = 'MIC'\r\n");
  const BalanceRun r = journalBalances(ws->rt, Date::fromYmd(2024, 3, 15));
  // Unlike a missing list, a plain string in its place sets failed and is the sole error.
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.errors,
            std::vector<std::string>{"*** SOLDURI_JURNALE incorect definit in Parametri!"});
}

}  // namespace
}  // namespace qv::cash
