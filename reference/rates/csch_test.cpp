// The exchange rates' own screens on the headless terminal: the continuous
// add with the jump check, a negative rate and an existing pair refused; the
// pair's uniqueness under the save; the jump rule's edges.
#include "reference/rates/csch.h"

#include <gtest/gtest.h>

#include "core/access.h"
#include "entity/record/buffer.h"
#include "entity/record/record_protocol.h"
#include "platform/term/keys.h"
#include "platform/value/numfmt.h"
#include "reference/lookups.h"
#include "reference/rates/rates_testkit.h"
#include "reference/rates/takeover_forms.h"
#include "scripts/testing/test_screen.h"

namespace qv::reference {
namespace {

using namespace testing;

Date ymd(int y, int m, int day) {
  return Date::fromYmd(y, m, day);
}

TEST(RateJump, TenPercentOfTheNewRateIsTheLimit) {
  EXPECT_TRUE(jumpTooLarge(4.97, 5.60));   // 11.25 %
  EXPECT_FALSE(jumpTooLarge(4.97, 5.50));  // 9.64 %
  EXPECT_TRUE(jumpTooLarge(5.0, 4.5));     // 11.1 %
  EXPECT_FALSE(jumpTooLarge(0, 5.60));
  EXPECT_FALSE(jumpTooLarge(4.97, 0));
}

class RateScreens : public RatesRun {
 protected:
  void SetUp() override {
    RatesRun::SetUp();
    runLog(rt).state(true);
    rt.declarePublic("DATACURENTA", Value::date(ymd(2024, 3, 4)));
    screen = std::make_unique<scripts::testing::RecordingScreen>(rt);
    access.emplace(rt);
  }
  void TearDown() override {
    access.reset();
    RatesRun::TearDown();
  }
  bool shown(const std::string& text) const { return screen->shown(text); }
  term::VirtualBackend& keys() { return *screen->vb; }
  double rateOf(const char* cur, Date day) {
    table::Table& t = open("csch");
    (void)t.setOrder(1);
    (void)t.seek(Value::chr(rateKey(rt, cur, day)), table::SeekMode::Exact);
    return t.found() ? t.get(t.fieldPos("CURS")).num() : -1;
  }

  std::unique_ptr<scripts::testing::RecordingScreen> screen;
  std::optional<scripts::testing::OpenAccess> access;
};

TEST_F(RateScreens, TheContinuousAddRefusesAJumpOnceANegativeRateAndAnExistingPair) {
  // Form 1 (04.03.2024 preset): EUR at 5.60, refused once, accepted on the
  // second leave, saved. Form 2 (the same date): EUR exists; USD at -1 is
  // refused; 4.60 saved. Form 3: Esc.
  // A code that fills its field moves on by itself.
  keys().keys({key::Enter});
  keys().type("EUR");
  keys().keys({key::ctrl('Y')});
  keys().type("5.60");
  keys().keys({key::Enter, key::Enter});
  keys().keys({key::Enter});
  // Refused: the message waits for a key, the form moves on; back up to it.
  keys().type("EUR");
  keys().keys({key::Esc, key::Up, key::ctrl('Y')});
  keys().type("USD");
  keys().keys({key::ctrl('Y')});
  keys().type("-1");
  keys().keys({key::Enter, key::ctrl('Y')});
  keys().type("4.60");
  keys().keys({key::Enter, key::Esc});
  EXPECT_TRUE(rt.eval("OP_CSCH('A')", Reach::Script).logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("CURS DE SCHIMB OPERATIE"));
  EXPECT_TRUE(shown("Se inscrie cursul de schimb din ziua bancara precedenta"));
  EXPECT_TRUE(shown("Curs actual difera semnificativ de cursul precedent"));
  EXPECT_TRUE(shown("Curs de schimb EXISTENT !"));
  EXPECT_TRUE(shown("Curs negativ !"));
  EXPECT_FALSE(shown("Salvati ?"));
  EXPECT_DOUBLE_EQ(rateOf("EUR", ymd(2024, 3, 4)), 5.6);
  EXPECT_DOUBLE_EQ(rateOf("USD", ymd(2024, 3, 4)), 4.6);
  // The currency's sort key came from the dictionary.
  table::Table& t = open("csch");
  EXPECT_EQ(t.get(t.fieldPos("ORD")).str(), "  3");  // rateOf left it on the USD row
}

TEST_F(RateScreens, AnAddOfAPairSavedMeanwhileIsAbandonedAndLeavesNoRow) {
  auto def = ratesEntity();
  table::Table& t = open("csch");
  Runtime::Frame frame(rt, "TEST");
  rt.declarePrivate("X_OPER", Value::chr("A"));
  entity::declareBuffer(rt, *def);
  entity::initBuffer(rt, *def);
  rt.setVar("CSCH_MONEDA", Value::chr("EUR"));
  rt.setVar("CSCH_DATAC", Value::date(ymd(2024, 3, 5)));  // the demo has it
  rt.setVar("CSCH_CURS", Value::num(4.99, 12, 6));
  const std::uint32_t before = t.lastRec();
  entity::Result r = entity::saveAdd(rt, *def);
  EXPECT_EQ(r.message, "Modificari de alt utilizator. ADAUGARE ABANDONATA !");
  EXPECT_DOUBLE_EQ(rateOf("EUR", ymd(2024, 3, 5)), 4.98);
  long live = 0;
  (void)t.setOrder(0);
  for ((void)t.goTop(); !t.eof(); (void)t.skip(1)) live += t.deleted() ? 0 : 1;
  EXPECT_EQ(live, 3);
  EXPECT_EQ(t.lastRec(), before + 1);  // the appended row was deleted again
  // Another date of the same currency is a new pair.
  rt.setVar("CSCH_DATAC", Value::date(ymd(2024, 3, 6)));
  EXPECT_TRUE(entity::saveAdd(rt, *def).ok());
  EXPECT_TRUE(rt.eval("VF_CSCH('EUR' + DESCEND(DTOS(STOD('20240306'))))").logical());
  EXPECT_FALSE(rt.eval("VF_CSCH('EUR' + DESCEND(DTOS(STOD('20240307'))))").logical());
  Value list = rt.eval("CSCH_LISTMONEDE()");
  ASSERT_TRUE(list.isArray());
  EXPECT_EQ(list.arrayRef()->items.size(), 3u);
}

TEST(PeriodList, TheLast24MonthsBeforeTheWorkingMonthNewestFirst) {
  std::vector<std::string> m = lastMonths(ymd(2024, 1, 15));
  ASSERT_EQ(m.size(), 24u);
  EXPECT_EQ(m.front(), "2023.12");
  EXPECT_EQ(m[11], "2023.01");
  EXPECT_EQ(m[12], "2022.12");
  EXPECT_EQ(m.back(), "2022.01");
}

TEST_F(RateScreens, ThePeriodPickListHandsBackTheMonthChosen) {
  // Working day 04.03.2024: the list starts on 2024.02; the last row is
  // 2022.03, reached with End.
  keys().keys({key::End, key::Enter});
  EXPECT_TRUE(rt.eval("HLP_CSCHPER(3, 10, 20, .F.)", Reach::Script).logical());
  EXPECT_TRUE(shown("   Perioada   "));
  EXPECT_TRUE(shown("2024.02"));
  std::string got;
  while (screen->tk->term().keysWaiting()) {
    int k = screen->tk->inkey(0);
    if (k != key::CtrlY) got += static_cast<char>(k);
  }
  EXPECT_EQ(got, "2022.03");
}

}  // namespace
}  // namespace qv::reference
