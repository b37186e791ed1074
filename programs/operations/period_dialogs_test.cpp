// The pick list of the accounting periods on the demo database: where it
// opens, what Enter hands back, and Esc.
#include "programs/operations/period_dialogs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "accounting/working_month.h"
#include "core/core_state.h"
#include "core/schema_demo.h"
#include "core/startup.h"
#include "core/tables.h"
#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"
#include "programs/operations/month_dialog.h"
#include "programs/operations/register_month.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::operations {
namespace {

// The virtual terminal keeping every row it was asked to show.
class Recording : public term::VirtualBackend {
 public:
  Recording() : VirtualBackend(25, 80) {}
  void present(const term::CellBuffer& b, int r, int c, int shape) override {
    VirtualBackend::present(b, r, c, shape);
    for (int i = 0; i < rows(); ++i) shown.push_back(b.rowText(i));
  }
  std::vector<std::string> shown;
};

class PeriodPick : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = "/tmp/qv_periods_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(schema::buildDemoDatabase(dir).ok());
    rt.declarePublic("H_APPLCODE", Value::chr("M"));
    rt.declarePublic("H_APPLIDNT", Value::array({Value::chr("V"), Value::chr("qVELTO"),
                                                 Value::chr("0.1.0"), Value::chr("")}));
    coreState(rt).endHook = [](int level) { FAIL() << "ended with " << level; };
    vb = new Recording();
    tk = &ui::attachUi(rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
    ui::readConfirm(true);  // as the program runs its forms
    BeginRequest br;
    br.dataPath = dir;
    br.splash = false;
    h_Begin(rt, br);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  static Date thisMonth() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, 1);
  }
  // The month dialogs' host over this run, on a given day of the month.
  MonthDialogHost hostOn(Date today) {
    MonthDialogHost h;
    h.rt = &rt;
    h.tk = tk;
    h.today = [today] { return today; };
    return h;
  }
  Runtime rt;
  std::string dir;
  Recording* vb = nullptr;
  ui::Toolkit* tk = nullptr;
};

TEST_F(PeriodPick, OpensOnTheMonthAndHandsBackTheChosenPeriod) {
  Date m = thisMonth();
  vb->keys({key::Enter});
  EXPECT_EQ(choosePeriod(rt, *tk, accounting::monthText(m)), std::optional<Date>(m));
  // A month without a period opens on the first one (January of last year).
  vb->keys({key::Down, key::Enter});
  EXPECT_EQ(choosePeriod(rt, *tk, "1900.01"),
            std::optional<Date>(Date::fromYmd(m.year() - 1, 2, 1)));
  vb->keys({key::Esc});
  EXPECT_EQ(choosePeriod(rt, *tk, accounting::monthText(m)), std::nullopt);
  // The periods table is closed again after each pick.
  EXPECT_EQ(coreState(rt).areas.table(), nullptr);
}

TEST_F(PeriodPick, HlpTypesThePeriodIntoTheField) {
  Date m = thisMonth();
  vb->keys({key::Down, key::Enter});
  ASSERT_TRUE(hlpL_(rt, *tk, accounting::monthText(m)));
  std::string typed;
  while (auto k = tk->term().peek()) {
    if (*k != key::CtrlY && *k != key::Up) typed += static_cast<char>(*k);
    tk->term().read(0);
  }
  Date next = Date::fromYmd(m.month() == 12 ? m.year() + 1 : m.year(), m.month() % 12 + 1, 1);
  EXPECT_EQ(typed, accounting::monthText(next));
}

TEST_F(PeriodPick, YearAndMonthPrompt) {
  std::string year, month;
  Date d;
  vb->keys({key::CtrlY, '2', '0', '2', '4', key::Enter, key::CtrlY, '0', '2', key::Enter});
  ASSERT_TRUE(getAnLuna(rt, *tk, "Perioada", year, month, d));
  EXPECT_EQ(year, "2024");
  EXPECT_EQ(month, "02");
  EXPECT_EQ(d, Date::fromYmd(2024, 2, 1));
  // A year past 2049 and a month 13 are refused; the dialog is left with Esc.
  for (const char* bad : {"2050", "2024\r13"}) {
    Date before = d;
    vb->keys({key::CtrlY});
    vb->type(bad);
    vb->keys({key::Enter, key::Esc});
    EXPECT_FALSE(getAnLuna(rt, *tk, "Perioada", year, month, d)) << bad;
    EXPECT_EQ(d, before);
  }
}

// F6's dialog: a month typed moves the day shown to CALCDATAC of that
// month (a day of another month becomes today clamped into it); a day
// typed in an unchanged month stays.
TEST_F(PeriodPick, TheTemporaryDayFollowsTheMonthTyped) {
  const Date m = thisMonth();
  const Date prev = Date::fromYmd(m.month() == 1 ? m.year() - 1 : m.year(),
                                  m.month() == 1 ? 12 : m.month() - 1, 1);
  rt.declarePublic("DATAVELTO", Value::date(m));
  rt.declarePublic("DATACURENTA", Value::date(Date{}));
  MonthDialogHost h;
  h.rt = &rt;
  h.tk = tk;
  h.today = [] {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  };
  const std::string typed = accounting::monthText(prev);
  vb->keys({key::CtrlY});
  vb->type(typed.substr(0, 4) + typed.substr(5, 2));
  vb->keys({key::Enter, key::Enter});
  Date month, day;
  ASSERT_TRUE(getPerioada(h, "Luna si ziua curenta - temporara", month, day));
  EXPECT_EQ(month, prev);
  EXPECT_EQ(day,
            Date::fromYmd(prev.year(), prev.month(), Date::daysInMonth(prev.year(), prev.month())));
  vb->keys({key::Enter, key::CtrlY, '0', '5', key::Enter});
  month = m;
  ASSERT_TRUE(getPerioada(h, "Luna si ziua curenta - temporara", month, day));
  EXPECT_EQ(day, Date::fromYmd(m.year(), m.month(), 5));
}

// A month out of range is refused before anything beside it moves: the
// status text and the day stay those of the month shown before.
TEST_F(PeriodPick, ARefusedMonthLeavesTheStatusAndTheDay) {
  const Date m = thisMonth();
  rt.declarePublic("DATAVELTO", Value::date(m));
  rt.declarePublic("DATACURENTA", Value::date(Date{}));
  MonthDialogHost h = hostOn(Date::fromYmd(m.year(), m.month(), 20));
  vb->keys({key::CtrlY, '2', '0', '5', '0', '0', '1', key::Enter, key::Esc});
  Date month, day;
  EXPECT_FALSE(getPerioada(h, "Luna si ziua curenta - temporara", month, day));
  const std::string status = accounting::staretVa(m, companyVatOnReceipt(rt, m).value_or('?'));
  std::string monthRow, dayRow;
  for (const std::string& r : vb->shown) {
    if (r.find("Luna [aaaa.ll]:2050.01") != std::string::npos) monthRow = r;
    if (r.find("Ziua          :") != std::string::npos) dayRow = r;
  }
  EXPECT_NE(monthRow.find("2050.01  " + status), std::string::npos) << monthRow;
  EXPECT_NE(dayRow.find("Ziua          :20"), std::string::npos) << dayRow;
}

// Scripts reach the dialog by name: GETPERIOADA writes the month and the day
// back through its references when accepted and leaves them on Esc.
TEST_F(PeriodPick, ScriptsAskForThePeriodByName) {
  const Date m = thisMonth();
  rt.declarePublic("DATAVELTO", Value::date(m));
  rt.declarePublic("DATACURENTA", Value::date(Date{}));
  MonthDialogHost h = hostOn(Date::fromYmd(m.year(), m.month(), 3));
  registerMonthFunctions(rt, h);
  rt.declarePublic("XM", Value());
  rt.declarePublic("XD", Value());
  vb->keys({key::Enter, key::CtrlY, '0', '7', key::Enter});
  EXPECT_TRUE(rt.eval("GETPERIOADA('Luna si ziua curenta - temporara', @XM, @XD)").logical());
  EXPECT_EQ(rt.getVar("XM").date(), m);
  EXPECT_EQ(rt.getVar("XD").date(), Date::fromYmd(m.year(), m.month(), 7));
  vb->keys({key::Esc});
  EXPECT_FALSE(rt.eval("GETPERIOADA('Luna si ziua curenta - temporara', @XM, @XD)").logical());
  EXPECT_EQ(rt.getVar("XD").date(), Date::fromYmd(m.year(), m.month(), 7));
}

// F6 to a month whose period holds the VAT journals' state date: after the
// archive lines the journals' extraction date and the two lines asking to
// extract them again (the archive date lies before the month's end).
TEST_F(PeriodPick, TheMonthChangeWarnsOfTheVatJournalsExtracted) {
  const Date m = thisMonth();
  auto day = [m](int d) { return Value::date(Date::fromYmd(m.year(), m.month(), d)); };
  for (const auto& [alias, field, value] :
       {std::tuple{"stat", "ARHDATA", day(10)}, std::tuple{"tsta", "DATA", day(15)},
        std::tuple{"tsta", "JURDATA", day(12)}}) {
    Value list = Value::array();
    ArrayData* save = list.arrayRef().get();
    ASSERT_TRUE(h_UseAlias(rt, {alias}, save));
    table::Table& t = *coreState(rt).areas.table();
    ASSERT_TRUE(t.goTop().ok());
    ASSERT_TRUE(t.lockRecord().ok());
    ASSERT_TRUE(t.put(t.fieldPos(field), value).ok());
    ASSERT_TRUE(t.flush().ok());
    h_CloseAlias(rt, nullptr, save);
  }
  rt.declarePublic("DATAVELTO", Value::date(m));
  rt.declarePublic("DATAAPPL", Value::date(m));
  rt.declarePublic("DATACURENTA", Value::date(Date{}));
  rt.declarePublic("DATAARHIVA", Value::date(Date{}));
  MonthDialogHost h = hostOn(Date::fromYmd(m.year(), m.month(), 20));
  h.statPath =
      coreState(rt).registry[static_cast<std::size_t>(slotOf(rt, "stat") - 1)].file + ".DBF";
  vb->keys({key::Enter, key::Enter, key::Enter});
  ASSERT_TRUE(statEdit(h, true));
  const std::string month = accounting::monthText(m);
  const std::vector<std::string> lines = {
      "Data arhiva este                        : " + month + ".10",
      "Nu se pot anula/valida documente pana la: " + month + ".10 (inclusiv)",
      "Jurnalele TVA au fost extrase pana la   : " + month + ".12",
      "Executati extragerea Jurnalelor TVA din nou, daca",
      "executati modificari dupa aceasta data"};
  for (const std::string& l : lines) {
    bool seen = false;
    for (const std::string& r : vb->shown) seen = seen || r.find(l) != std::string::npos;
    EXPECT_TRUE(seen) << l;
  }
}

TEST_F(PeriodPick, DatePromptAcceptsAnEmptyDateOnlyWhenItStartedEmpty) {
  Date d;
  vb->keys({key::Enter});
  EXPECT_TRUE(getData(*tk, "Data", "Data documentului: XXXXXXXX", d));
  EXPECT_TRUE(d.empty());
  d = Date::fromYmd(2024, 3, 15);
  vb->keys({key::Enter});
  EXPECT_TRUE(getData(*tk, "Data", "Data documentului: XXXXXXXX", d));
  EXPECT_EQ(d, Date::fromYmd(2024, 3, 15));
  vb->keys({key::CtrlY, key::Enter, key::Esc});  // emptied: refused, then left
  EXPECT_FALSE(getData(*tk, "Data", "Data documentului: XXXXXXXX", d));
  EXPECT_EQ(d, Date::fromYmd(2024, 3, 15));
}

// The field is as wide as a date with its century: the text after the
// placeholder is drawn right of it, the bracket whole.
TEST_F(PeriodPick, DatePromptKeepsTheTextAfterItsField) {
  Date d;
  vb->keys({key::Esc});
  EXPECT_FALSE(
      getData(*tk, "FACTURI EMISE IN LEI SI NEINCASATE", "Pina la data: XXXXXXXX (inclusiv)", d));
  std::string row;
  for (const std::string& r : vb->shown)
    if (r.find("Pina la data:") != std::string::npos) row = r;
  EXPECT_NE(row.find("Pina la data:   /  /     (inclusiv)"), std::string::npos) << row;
}

}  // namespace
}  // namespace qv::operations
