// Due dates with the calendar the demo database ships (and every new database
// starts with): the legal holidays and the weekend, read from its CALENDAR
// section and used through the formulas, as a document's due date is.
#include <gtest/gtest.h>

#include "core/fatal_catcher_test.h"
#include "core/holidays.h"
#include "core/params.h"
#include "core/register_dates.h"
#include "core/schema.h"
#include "core/schema_build.h"
#include "core/schema_demo.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "platform/table/test_util.h"

namespace qv {
namespace {

class DemoCalendarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(schema::buildDemoDatabase(dir_.path, {.month = Date::fromYmd(2024, 5, 1)}).ok());
    std::unique_ptr<table::Table> stat;
    const std::string file = schema::tableFile(dir_.path, *schema::findTable("stat"));
    ASSERT_TRUE(table::Table::open(Env::posix(), file, {.exclusive = false, .readOnly = true},
                                   nullptr, &stat)
                    .ok());
    ASSERT_TRUE(stat->goTop().ok());
    std::string memo = stat->get(stat->fieldPos("DESCR")).str();
    ParamContext ctx;
    ctx.stateMemo = [memo]() -> std::optional<std::string> { return memo; };
    ctx.reader = formulaParamReader(rt_);
    setParamContext(rt_, std::move(ctx));
    registerDateFunctions(rt_.registry());
    ASSERT_TRUE(rt_.eval("X_INIZISARB()").logical());
  }
  void TearDown() override { setParamContext(rt_, {}); }
  std::string text(const std::string& f) { return rt_.eval(f).str(); }

  table::testing::TempDir dir_;
  Runtime rt_;
};

// Each row checked by hand against the legal list: 1-2, 6-7 and
// 24 January, Good Friday, Easter Sunday and Monday, 1 May, 1 June, Pentecost
// Sunday and Monday, 15 August, 30 November, 1 December, 25-26 December, and
// Saturday and Sunday. Orthodox Easter 2018..2026: 8 Apr, 28 Apr, 19 Apr,
// 2 May, 24 Apr, 16 Apr, 5 May, 20 Apr, 12 Apr. The due date is start + days
// + 1, moved past non-working days.
TEST_F(DemoCalendarTest, DueDatesOnTheLawsWorkingDays) {
  struct Case {
    const char* start;
    int days;
    const char* due;
  } cases[] = {
      {"20180404", 0, "20180405"},   // Wed -> Thu: the day before Good Friday works
      {"20180405", 0, "20180410"},   // Thu -> Tue: Good Friday, Sat, Easter, Easter Monday
      {"20180525", 0, "20180529"},   // Fri -> Tue: Sat, Pentecost Sunday and Monday
      {"20181223", 1, "20181227"},   // Sun -> Thu: Christmas on Tue and Wed
      {"20171230", 1, "20180103"},   // Sat -> Wed: New Year on Mon and Tue
      {"20180105", 0, "20180108"},   // Fri -> Mon: 6-7 January on the weekend
      {"20180302", 0, "20180305"},   // Fri -> Mon: weekend
      {"20190424", 0, "20190425"},   // Wed -> Thu
      {"20190425", 0, "20190430"},   // Thu -> Tue: Good Friday .. Easter Monday
      {"20190614", 0, "20190618"},   // Fri -> Tue: Pentecost
      {"20191223", 1, "20191227"},   // Mon -> Fri: Christmas on Wed and Thu
      {"20181230", 1, "20190103"},   // Sun -> Thu: New Year on Tue and Wed
      {"20190105", 0, "20190108"},   // Sat -> Tue: Sun 6, Mon 7 January
      {"20190301", 0, "20190304"},   // Fri -> Mon: weekend
      {"20200415", 0, "20200416"},   // Wed -> Thu
      {"20200416", 0, "20200421"},   // Thu -> Tue: Good Friday .. Easter Monday
      {"20200605", 0, "20200609"},   // Fri -> Tue: Pentecost
      {"20201223", 1, "20201228"},   // Wed -> Mon: Christmas on Fri and Sat
      {"20191230", 1, "20200103"},   // Mon -> Fri: New Year on Wed and Thu
      {"20200105", 0, "20200108"},   // Sun -> Wed: Mon 6, Tue 7 January
      {"20200306", 0, "20200309"},   // Fri -> Mon: weekend
      {"20210428", 0, "20210429"},   // Wed -> Thu
      {"20210429", 0, "20210504"},   // Thu -> Tue: Good Friday, 1 May, Easter, Easter Monday
      {"20210618", 0, "20210622"},   // Fri -> Tue: Pentecost
      {"20211223", 1, "20211227"},   // Thu -> Mon: Christmas on the weekend
      {"20201230", 1, "20210104"},   // Wed -> Mon: New Year on Fri and Sat
      {"20210105", 0, "20210108"},   // Tue -> Fri: Wed 6, Thu 7 January
      {"20210305", 0, "20210308"},   // Fri -> Mon: weekend
      {"20220420", 0, "20220421"},   // Wed -> Thu
      {"20220421", 0, "20220426"},   // Thu -> Tue: Good Friday .. Easter Monday
      {"20220610", 0, "20220614"},   // Fri -> Tue: Pentecost
      {"20221223", 1, "20221227"},   // Fri -> Tue: Christmas on Sun and Mon
      {"20211230", 1, "20220103"},   // Thu -> Mon: New Year on the weekend
      {"20220105", 0, "20220110"},   // Wed -> Mon: Thu 6, Fri 7 January, weekend
      {"20220304", 0, "20220307"},   // Fri -> Mon: weekend
      {"20230412", 0, "20230413"},   // Wed -> Thu
      {"20230413", 0, "20230418"},   // Thu -> Tue: Good Friday .. Easter Monday
      {"20230602", 0, "20230606"},   // Fri -> Tue: Pentecost
      {"20231223", 1, "20231227"},   // Sat -> Wed: Christmas on Mon and Tue
      {"20221230", 1, "20230103"},   // Fri -> Tue: New Year on Sun and Mon
      {"20230105", 0, "20230109"},   // Thu -> Mon: Fri 6, Sat 7 January, Sunday
      {"20230303", 0, "20230306"},   // Fri -> Mon: weekend
      {"20240501", 0, "20240502"},   // Wed (1 May) -> Thu
      {"20240502", 0, "20240507"},   // Thu -> Tue: Good Friday .. Easter Monday
      {"20240621", 0, "20240625"},   // Fri -> Tue: Pentecost
      {"20241223", 1, "20241227"},   // Mon -> Fri: Christmas on Wed and Thu
      {"20231230", 1, "20240103"},   // Sat -> Wed: New Year on Mon and Tue
      {"20240105", 0, "20240108"},   // Fri -> Mon: 6-7 January on the weekend
      {"20240301", 0, "20240304"},   // Fri -> Mon: weekend
      {"20250416", 0, "20250417"},   // Wed -> Thu
      {"20250417", 0, "20250422"},   // Thu -> Tue: Good Friday .. Easter Monday
      {"20250606", 0, "20250610"},   // Fri -> Tue: Pentecost
      {"20251223", 1, "20251229"},   // Tue -> Mon: Christmas on Thu and Fri, weekend
      {"20241230", 1, "20250103"},   // Mon -> Fri: New Year on Wed and Thu
      {"20250105", 0, "20250108"},   // Sun -> Wed: Mon 6, Tue 7 January
      {"20250307", 0, "20250310"},   // Fri -> Mon: weekend
      {"20260408", 0, "20260409"},   // Wed -> Thu
      {"20260409", 0, "20260414"},   // Thu -> Tue: Good Friday .. Easter Monday
      {"20260529", 0, "20260602"},   // Fri -> Tue: Pentecost Monday is 1 June
      {"20261223", 1, "20261228"},   // Wed -> Mon: Christmas on Fri and Sat
      {"20251230", 1, "20260105"},   // Tue -> Mon: New Year on Thu and Fri, weekend
      {"20260105", 0, "20260108"},   // Mon -> Thu: Tue 6, Wed 7 January
      {"20260306", 0, "20260309"},   // Fri -> Mon: weekend
      {"20250123", 0, "20250127"},   // Thu -> Mon: 24 January on a Friday
      {"20250430", 0, "20250502"},   // Wed -> Fri: 1 May on a Thursday
      {"20230531", 0, "20230602"},   // Wed -> Fri: 1 June on a Thursday
      {"20250814", 0, "20250818"},   // Thu -> Mon: 15 August on a Friday
      {"20251128", 0, "20251202"},   // Fri -> Tue: 30 November Sun, 1 December Mon
      {"20261127", 0, "20261202"},   // Fri -> Wed: 30 November Mon, 1 December Tue
      {"20240503", -1, "20240507"},  // Good Friday itself with -1 day
      {"20241224", 0, "20241227"},   // Christmas Eve -> Fri
  };
  for (const Case& c : cases) {
    std::string f =
        "DTOS(X_CALCSCAD(STOD('" + std::string(c.start) + "'), " + std::to_string(c.days) + "))";
    EXPECT_EQ(text(f), c.due) << f;
  }
  EXPECT_TRUE(rt_.eval("X_ZISARB(STOD('20240503'))").logical()) << "Good Friday 2024";
  EXPECT_FALSE(rt_.eval("X_ZISARB(STOD('20241224'))").logical()) << "Christmas Eve 2024";
}

// A day count that leaves the calendar gives the empty date, as
// date + n does, never a day past 31.12.9999 or before 01.01.0001.
TEST_F(DemoCalendarTest, OutOfRangeDueDatesAreEmpty) {
  const std::string blank(8, ' ');
  struct Case {
    const char* formula;
    std::string dtos;
  } cases[] = {
      {"X_CALCSCAD(STOD('20240301'), 3000000)", blank},
      {"X_CALCSCAD(STOD('20240301'), -3000000)", blank},
      {"X_CALCSCAD(STOD('20240301'), 10000000000)", blank},
      {"X_CALCSCAD(STOD('20240301'), -10000000000)", blank},
      {"X_CALCSCAD(STOD('20240301'), 10 ^ 300)", blank},
      {"X_CALCSCAD(STOD('99991230'), 0)", "99991231"},  // a Friday
      {"X_CALCSCAD(STOD('99991231'), 0)", blank},
      {"X_CALCSCAD(STOD('00010102'), -2)", "00010103"},  // 1 and 2 January are holidays
      {"X_CALCSCAD(STOD('00010102'), -3)", blank},
      {"STOD('20240301') + 3000000", blank},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text("DTOS(" + std::string(c.formula) + ")"), c.dtos) << c.formula;
}

}  // namespace
}  // namespace qv
