// The reference look-ups over the demo database: exchange rates at a date
// (revaluation-only rows skipped), the implied rate, dictionary terms.
#include "reference/lookups.h"

#include <gtest/gtest.h>

#include "core/core_test_util.h"
#include "core/schema_demo.h"
#include "core/startup.h"
#include "core/tables.h"
#include "reference/register_reference.h"

namespace qv::reference {
namespace {

using namespace coretest;

class ReferenceLookups : public ::testing::Test {
 protected:
  void SetUp() override {
    Status built = schema::buildDemoDatabase(d.path);
    ASSERT_TRUE(built.ok()) << built.toString();
    ASSERT_EQ(beginRun(rt, catcher, d.path, "M"), "");
    registerReferenceFunctions(rt.registry());
  }
  table::Table& open(const char* alias) {
    EXPECT_TRUE(h_UseAlias(rt, {alias}));
    return *coreState(rt).areas.table(coreState(rt).areas.areaOf(alias));
  }
  TempDir d;
  Runtime rt;
  EndCatcher catcher{rt};
};

TEST_F(ReferenceLookups, TheRateOfADayIsTheLatestNonZeroRateOnOrBeforeIt) {
  // A revaluation-only row on 03-04 (operation rate 0).
  table::Table& t = open("csch");
  ASSERT_TRUE(t.append().ok());
  ASSERT_TRUE(t.put(t.fieldPos("MONEDA"), Value::chr("EUR")).ok());
  ASSERT_TRUE(t.put(t.fieldPos("DATAC"), Value::date(Date::fromYmd(2024, 3, 4))).ok());
  ASSERT_TRUE(t.put(t.fieldPos("CURSREV"), Value::num(4.99)).ok());
  ASSERT_TRUE(t.commit(false).ok());
  ASSERT_TRUE(t.unlockAll().ok());
  int caller = coreState(rt).areas.current();
  struct Case {
    const char* currency;
    Date day;
    bool revaluation;
    double rate;
    Date found;
  } cases[] = {
      {"EUR", Date::fromYmd(2024, 3, 4), false, 4.97, Date::fromYmd(2024, 3, 1)},
      {"EUR", Date::fromYmd(2024, 3, 5), false, 4.98, Date::fromYmd(2024, 3, 5)},
      {"EUR", Date::fromYmd(2024, 2, 29), false, 0, Date()},
      {"EUR", Date::fromYmd(2024, 3, 4), true, 4.99, Date::fromYmd(2024, 3, 4)},
      {"EUR", Date::fromYmd(2024, 3, 3), true, 0, Date()},
      {"USD", Date::fromYmd(2030, 1, 1), false, 4.59, Date::fromYmd(2024, 3, 1)},
      {"EU", Date::fromYmd(2024, 3, 4), false, 0, Date()},
  };
  for (const Case& c : cases) {
    RateFound r = vfRate(rt, c.currency, c.day, c.revaluation);
    EXPECT_DOUBLE_EQ(r.rate, c.rate) << c.currency << " " << c.day.day;
    EXPECT_EQ(r.date, c.found) << c.currency << " " << c.day.day;
    EXPECT_EQ(coreState(rt).areas.current(), caller);
  }
  // Through the registry, the date found by reference.
  rt.setVar("X_D", Value());
  EXPECT_DOUBLE_EQ(rt.eval("VF_CSCHD('EUR', STOD('20240304'), @X_D)").num(), 4.97);
  EXPECT_EQ(rt.eval("DTOS(X_D)").str(), "20240301");
  EXPECT_DOUBLE_EQ(rt.eval("CSCH_CALCUL(0, 100)").num(), 0);
  EXPECT_DOUBLE_EQ(rt.eval("CSCH_CALCUL(10, 49.7)").num(), 4.97);
  EXPECT_DOUBLE_EQ(impliedRate(3, 10), 3.333333);
  // On the decimal values as the item form's chain: a binary division lands
  // on the half and rounds up where the exact quotient stays below it.
  struct Implied {
    double currency, lei, rate;
  };
  for (const Implied& c :
       {Implied{74964390.13, 545939753.12, 7.282654}, Implied{81129874.81, 518083495.01, 6.385853},
        Implied{-2, 0.000001, -0.000001}, Implied{0.001, 0, 0}})
    EXPECT_DOUBLE_EQ(impliedRate(c.currency, c.lei), c.rate) << c.currency << " " << c.lei;
}

TEST_F(ReferenceLookups, ADictionaryTermIsFoundByItsRubricAndSignificantCharacters) {
  // A term of width 3 holding more characters after the third.
  table::Table& t = open("dict");
  ASSERT_TRUE(t.append().ok());
  ASSERT_TRUE(t.put(t.fieldPos("RUB"), Value::chr("Moneda      ")).ok());
  ASSERT_TRUE(t.put(t.fieldPos("TERM"), Value::chr("GBPXYZ")).ok());
  ASSERT_TRUE(t.put(t.fieldPos("LUNG"), Value::num(3)).ok());
  ASSERT_TRUE(t.put(t.fieldPos("DEN"), Value::chr("Lira sterlina")).ok());
  ASSERT_TRUE(t.commit(false).ok());
  ASSERT_TRUE(t.unlockAll().ok());
  ASSERT_TRUE(t.goTop().ok());

  EXPECT_TRUE(vfDict(rt, "Moneda      ").found);  // the rubric has terms
  EXPECT_FALSE(vfDict(rt, "Nu exista   ").found);
  DictTerm gbp = vfDict(rt, "Moneda      GBP");
  ASSERT_TRUE(gbp.found);
  EXPECT_EQ(gbp.name.str().substr(0, 13), "Lira sterlina");
  // The caller's open dictionary stands on the term found.
  EXPECT_EQ(t.get(t.fieldPos("TERM")).str().substr(0, 6), "GBPXYZ");
  DictTerm none = vfDict(rt, "Moneda      CHF");
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.counter, 0);
  EXPECT_EQ(none.name.str(), std::string(40, ' '));
  EXPECT_EQ(t.get(t.fieldPos("TERM")).str().substr(0, 6), "GBPXYZ");  // not moved
  // A declaration code and its heading.
  EXPECT_TRUE(rt.eval("VF_DICT('394-PROD-TXI21-1', @X_N, @X_C)").logical());
  EXPECT_EQ(rt.getVar("X_N").str().substr(0, 4), "Griu");
  // Closed by the caller: opened for the look-up and closed again.
  h_CloseAlias(rt, nullptr, nullptr);
  EXPECT_TRUE(vfDict(rt, "Moneda      EUR").found);
  EXPECT_EQ(coreState(rt).areas.areaOf("dict"), 0);
}

}  // namespace
}  // namespace qv::reference
