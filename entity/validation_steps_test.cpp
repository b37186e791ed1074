// The steps document validations share: the document day against the
// archive date and the working month, and the work run with its rollback.
#include "entity/validation_steps.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qv::entity {
namespace {

// Checks the day rule and the rollback rule without tables or dialogs. The first test walks a list
// of dates, with "A" and "M" standing for the two refusals; the second uses one counter across
// three outcomes, so each expected count builds on the one before.
TEST(ValidationSteps, DocumentDayAgainstArchiveAndMonth) {
  struct Case {
    const char* what;
    Date archive, month, day;
    const char* refusal;
  };
  const Date may = Date::fromYmd(2024, 5, 1);
  const Case cases[] = {
      {"in the month, no archive", Date{}, may, Date::fromYmd(2024, 5, 31), ""},
      {"the day after the archive", Date::fromYmd(2024, 5, 10), may, Date::fromYmd(2024, 5, 11),
       ""},
      {"on the archive date", Date::fromYmd(2024, 5, 10), may, Date::fromYmd(2024, 5, 10), "A"},
      {"before the month", Date{}, may, Date::fromYmd(2024, 4, 30), "M"},
      {"same month, another year", Date{}, may, Date::fromYmd(2023, 5, 2), "M"},
      {"no day", Date{}, may, Date{}, "M"},
      {"archived and outside the month", Date::fromYmd(2024, 6, 30), may, Date::fromYmd(2024, 6, 1),
       "A"},
  };
  for (const Case& c : cases) {
    // A fresh Runtime for each case keeps an archive date from reaching the next one.
    Runtime rt;
    rt.declarePublic("DATAVELTO", Value::date(c.month));
    // Without an archive date the variable stays undeclared, so these cases cover its absence.
    if (!c.archive.empty()) rt.declarePublic("DATAARHIVA", Value::date(c.archive));
    EXPECT_EQ(documentDayRefusal(rt, c.day, "A", "M"), c.refusal) << c.what;
  }
}

TEST(ValidationSteps, WorkRolledBackWhenRefusedOrThrown) {
  int rollbacks = 0;
  auto rollback = [&rollbacks] { ++rollbacks; };
  EXPECT_TRUE(workOrRollback([] { return true; }, rollback));
  EXPECT_EQ(rollbacks, 0);
  EXPECT_FALSE(workOrRollback([] { return false; }, rollback));
  EXPECT_EQ(rollbacks, 1);
  // The lambda must name bool: its body only throws, so void would be deduced, which
  // std::function<bool()> does not accept.
  EXPECT_THROW(workOrRollback([]() -> bool { throw std::runtime_error("abandon"); }, rollback),
               std::runtime_error);
  EXPECT_EQ(rollbacks, 2);
}

}  // namespace
}  // namespace qv::entity
