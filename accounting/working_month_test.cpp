// Working month rules: the working day, the month fields, the archive
// answer and the permanent change under the state table's lock.
#include "accounting/working_month.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/schema.h"
#include "core/schema_demo.h"
#include "platform/table/table.h"

namespace qv::accounting {
namespace {

// These tests check how a working month picks its day, accepts typed fields, treats archived dates
// and words its warnings, then how a permanent change of month reaches the state table. The rule
// tests pass every date in, today included, so their results don't depend on the clock. The
// fixture's test is different: it builds a demo database on disk, writes through the code under
// test, reads the stored date back through a separate open, and uses a forked process to hold the
// file lock.
TEST(WorkingMonth, CalcDataCClampsIntoTheMonth) {
  // A date outside February 2024 takes today, clamped: after it -> 29 Feb.
  EXPECT_EQ(calcDataC("2024.02", Date::fromYmd(2024, 3, 15), Date::fromYmd(2026, 12, 14)),
            Date::fromYmd(2024, 2, 29));
  EXPECT_EQ(calcDataC("2024.02", Date::fromYmd(2024, 2, 10), Date::fromYmd(2026, 12, 14)),
            Date::fromYmd(2024, 2, 10));
  // With no date given, today is clamped at the low end too: 1 January 2020 lies before February
  // 2024, so the result is the month's first day.
  EXPECT_EQ(calcDataC("2024.02", Date{}, Date::fromYmd(2020, 1, 1)), Date::fromYmd(2024, 2, 1));
  EXPECT_EQ(calcDataC("2024.02", Date{}, Date::fromYmd(2024, 2, 20)), Date::fromYmd(2024, 2, 20));
}

// The middle argument wins when it is set, even over a later today. When it is empty, today is
// clamped into June 2025: January 2025 gives the 1st, 17 June stays, and January 2026 gives the
// 30th.
TEST(WorkingMonth, DataCurentaPrefersTheF6Day) {
  Date month = Date::fromYmd(2025, 6, 1);
  EXPECT_EQ(dataCurenta(month, Date{}, Date::fromYmd(2025, 1, 5)), Date::fromYmd(2025, 6, 1));
  EXPECT_EQ(dataCurenta(month, Date{}, Date::fromYmd(2025, 6, 17)), Date::fromYmd(2025, 6, 17));
  EXPECT_EQ(dataCurenta(month, Date{}, Date::fromYmd(2026, 1, 5)), Date::fromYmd(2025, 6, 30));
  EXPECT_EQ(dataCurenta(month, Date::fromYmd(2025, 6, 3), Date::fromYmd(2026, 1, 5)),
            Date::fromYmd(2025, 6, 3));
}

TEST(WorkingMonth, ValidLunaAndMonthFields) {
  std::string msg;
  EXPECT_TRUE(validLuna(Date::fromYmd(2025, 6, 30), Date::fromYmd(2025, 6, 1), &msg));
  // The month number matches and only the year differs, so a check of the month alone would
  // wrongly pass.
  EXPECT_FALSE(validLuna(Date::fromYmd(2024, 6, 30), Date::fromYmd(2025, 6, 1), &msg));
  EXPECT_EQ(msg, kNotInMonth);
  // The expected text is the error itself, and an empty one means the field is accepted. The year
  // cases sit on both sides of the limits, 1949 and 2050 being refused, and a month that can't be
  // read gives a different message from a year out of range.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {{"2024.02", ""},          {"2050.01", kYearRange},  {"1949.12", kYearRange},
               {"    .  ", kMonthEmpty}, {"2024.13", kMonthEmpty}, {"", kMonthEmpty}};
  for (const Case& c : cases) EXPECT_EQ(monthFieldError(c.text), c.error) << c.text;
  // The year and month fields of the year-and-month prompt.
  Case years[] = {
      {"2049", ""}, {"1950", ""}, {"2050", kYearRange}, {"1949", kYearRange}, {"    ", kYearRange}};
  for (const Case& c : years) EXPECT_EQ(yearFieldError(c.text), c.error) << c.text;
  Case months[] = {{"01", ""},        {"12", ""},        {"13", kBadMonth},
                   {"00", kBadMonth}, {" 1", kBadMonth}, {"", kBadMonth}};
  for (const Case& c : months) EXPECT_EQ(monthNumberError(c.text), c.error) << c.text;
}

TEST(WorkingMonth, ArchiveAnswerNeverOpensWhatItCouldNotRead) {
  EXPECT_TRUE(lPerArhiva(Date::fromYmd(2024, 1, 31), Date::fromYmd(2024, 1, 31)));
  EXPECT_FALSE(lPerArhiva(Date::fromYmd(2024, 2, 1), Date::fromYmd(2024, 1, 31)));
  // An empty date and a missing one are opposites here: an empty Date means nothing is archived,
  // while nullopt means the date could not be read and counts as archived.
  EXPECT_FALSE(lPerArhiva(Date::fromYmd(2024, 2, 1), Date{}));
  EXPECT_TRUE(lPerArhiva(Date::fromYmd(2024, 2, 1), std::nullopt));
  EXPECT_FALSE(readArchiveDate(Env::posix(), "/nonexistent/STARE.DBF").has_value());
}

TEST(WorkingMonth, StatusTextAndWarnings) {
  EXPECT_EQ(staretVa(Date::fromYmd(2014, 1, 1), ' '), "- TVAI Societate: ");
  EXPECT_EQ(staretVa(Date::fromYmd(2014, 1, 1), 'D'), "- TVAI Societate:D");
  // Before the status applies, the text is 18 blanks, the same width as "- TVAI Societate: ", so
  // the space it takes on screen doesn't change.
  EXPECT_EQ(staretVa(Date::fromYmd(2012, 1, 1), ' '), std::string(18, ' '));
  auto w = monthWarnings(Date::fromYmd(2024, 3, 1), Date::fromYmd(2024, 3, 10), Date{});
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[3], "Nu se pot anula/valida documente pana la: 2024.03.10 (inclusiv)");
  // The VAT journals: asked to extract again only while the archive date
  // lies before the month's end.
  w = monthWarnings(Date::fromYmd(2024, 3, 1), Date::fromYmd(2024, 4, 10),
                    Date::fromYmd(2024, 3, 20));
  // The limit of 10 April passes the end of March, so the warning names the whole month instead of
  // a last day.
  EXPECT_EQ(w[3], "Nu se pot anula/valida documente in luna: 2024.03");
  EXPECT_EQ(w.back(), "Jurnalele TVA au fost extrase pana la   : 2024.03.20");
  w = monthWarnings(Date::fromYmd(2024, 3, 1), Date::fromYmd(2024, 3, 10),
                    Date::fromYmd(2024, 3, 5));
  EXPECT_EQ(w[w.size() - 3], "Jurnalele TVA au fost extrase pana la   : 2024.03.05");
  EXPECT_EQ(w.back(), "executati modificari dupa aceasta data");
  EXPECT_TRUE(monthWarnings(Date::fromYmd(2024, 3, 1), Date::fromYmd(2024, 2, 28), Date{}).empty());
}

class PermanentMonth : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs in separate folders, and the removal below clears
    // whatever an interrupted run with the same id left behind.
    dir = "/tmp/qv_wm_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    schema::DemoOptions o;
    o.month = Date::fromYmd(2024, 1, 1);
    ASSERT_TRUE(schema::buildDemoDatabase(dir, o).ok());
    const auto* e = schema::findTable("stat");
    stat = dir + "/" + (e->path.empty() ? "" : e->path + "/") + e->name + ".DBF";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  Date stored() {
    std::unique_ptr<table::Table> t;
    EXPECT_TRUE(table::Table::open(Env::posix(), stat, {}, nullptr, &t).ok());
    EXPECT_TRUE(t->goTop().ok());
    Date d = t->get(t->fieldPos("DATA")).date();
    (void)t->close();
    return d;
  }
  std::string dir, stat;
};

TEST_F(PermanentMonth, WritesUnderTheLockAndKeepsDataWhenRefused) {
  auto r = writePermanentMonth(Env::posix(), stat, Date::fromYmd(2024, 2, 1), nullptr);
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(stored(), Date::fromYmd(2024, 2, 1));
  // Another workstation holds the file lock: nothing changes.
  pid_t child = ::fork();
  if (child == 0) {
    std::unique_ptr<table::Table> t;
    if (!table::Table::open(Env::posix(), stat, {}, nullptr, &t).ok() || !t->lockFile().ok())
      ::_exit(1);
    ::sleep(3);
    ::_exit(0);
  }
  ::usleep(500000);
  int tries = 0;
  // The callback agrees to two more tries and declines the third, so the call ends by refusal
  // while the child is meant to be still holding its lock.
  r = writePermanentMonth(Env::posix(), stat, Date::fromYmd(2024, 5, 1),
                          [&](int) { return ++tries < 3; });
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, kMonthLockRefused);
  EXPECT_EQ(stored(), Date::fromYmd(2024, 2, 1));
  int status = 0;
  ::waitpid(child, &status, 0);
}

}  // namespace
}  // namespace qv::accounting
