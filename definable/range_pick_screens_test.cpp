// The pick list of the number ranges (HLP_NRRS) on the headless terminal,
// over the demo's definable file X2 and its range "QVA" of journal "MV":
// which ranges a context lets through, the range it starts on, the series
// handed back, and x2 as it was afterwards.
#include <gtest/gtest.h>

#include "core/core_state.h"
#include "core/tables.h"
#include "definable/definable_testkit.h"
#include "definable/layout.h"
#include "definable/range_pick.h"
#include "definable/registry.h"
#include "platform/term/keys.h"
#include "scripts/testing/test_screen.h"
#include "ui/toolkit/core_hooks.h"

namespace qv::definable {
namespace {

class RangePick : public testing::DefinableRun {
 protected:
  std::vector<const char*> registry() override { return {"X2"}; }
  void SetUp() override {
    DefinableRun::SetUp();
    // The range searches of the business layer, as they leave x2: on the
    // first range of the journal valid at the date whose series begins
    // with the one asked (enough for where the list starts).
    for (const char* name : {"X2_1SRINT", "X2_2SRINT"})
      rt.registry().addCallable(name, [this](Runtime&, Args& a) {
        table::Table& t = x2();
        const std::string journal = trimBlanks(a[1].str()),
                          series = trimBlanks(a[4 - (a.count() == 4)].str());
        const Date day = a[2].date();
        for ((void)t.goTop(); !t.eof(); (void)t.skip(1)) {
          const Date from = t.get(t.fieldPos("SX2A1")).date(),
                     to = t.get(t.fieldPos("SX2A2")).date();
          if (trimBlanks(t.get(t.fieldPos("SX2B1")).str()) == journal && from <= day &&
              (to.empty() || day <= to) &&
              t.get(t.fieldPos("SX2D0")).str().compare(0, series.size(), series) == 0)
            return Value::logical(true);
        }
        return Value::logical(false);
      });
    screen = std::make_unique<scripts::testing::RecordingScreen>(rt);
    ui::installCoreUiHooks(rt, *screen->tk);
    access = std::make_unique<scripts::testing::OpenAccess>(rt);
    ASSERT_EQ(catcher.end([&] {
      x_SetFis(rt, 1);
      if (!ensureDataFile(rt, "x2") || !h_UseAlias(rt, {"x2"})) throw coretest::Ended{1, "x2"};
    }),
              "");
    table::Table& t = x2();
    ASSERT_TRUE(t.goTo(1).ok());
    year = t.get(t.fieldPos("SX2A1")).date().year();
    // Besides the demo's QVA: QVB of the same journal from 000500, an
    // expired range of last year, and a range of the receipts.
    add(Date::fromYmd(year, 1, 1), Date(), "MV", "QVB", "000500");
    add(Date::fromYmd(year - 1, 1, 1), Date::fromYmd(year - 1, 12, 31), "MV", "OLD", "000001");
    add(Date::fromYmd(year, 1, 1), Date(), "MR", "NIR", "000001");
    (void)t.setOrder(2);
    ASSERT_TRUE(t.goTo(3).ok());
  }
  void TearDown() override { access.reset(); }
  table::Table& x2() { return *coreState(rt).areas.table(coreState(rt).areas.areaOf("x2")); }
  void add(Date from, Date to, const char* journal, const char* series, const char* first) {
    table::Table& t = x2();
    ASSERT_TRUE(t.append().ok());
    auto put = [&t](const char* f, Value v) { t.put(t.fieldPos(f), std::move(v)); };
    put("SX2A1", Value::date(from));
    put("SX2A2", Value::date(to));
    put("SX2B1", Value::chr(journal));
    put("SX2C0", Value::chr("  "));
    put("SX2D0", Value::chr(series));
    put("SX2D1", Value::chr(first));
    put("SX2E1", Value::chr(first));
    put("SX2O", Value::chr(std::string("Plaja ") + series));
    ASSERT_TRUE(t.flush().ok());
  }
  std::string stuffed() {
    std::string out;
    for (int i = 0; i < 20; ++i) {
      const int c = screen->tk->inkey(0.01);
      if (!c) break;
      out += c == key::CtrlY ? std::string("^Y") : c == key::Enter ? "<" : std::string(1, char(c));
    }
    return out;
  }

  int year = 0;
  std::unique_ptr<scripts::testing::RecordingScreen> screen;
  std::unique_ptr<scripts::testing::OpenAccess> access;
};

TEST_F(RangePick, TheContextFiltersStartsAndTheSeriesComesBack) {
  const Value day = Value::date(Date::fromYmd(year, 6, 10));
  const Value mv = Value::chr("MV"), fact = Value::chr("FACT "), qvb = Value::chr("QVB");
  struct Case {
    Value context;
    std::vector<int> keys;
    bool chosen;
    std::string back;
  };
  const std::vector<Case> cases = {
      // Journal and date: from the first of the journal's ranges valid then
      // (nothing above it: last year's and the receipts' are left out).
      {Value::array({mv, day}), {key::Up, key::Enter}, true, "^YQVA"},
      // With the series: on that range; with all the numbers: theirs.
      {Value::array({mv, day, fact, qvb}), {key::Enter}, true, "^YQVB"},
      {Value::array({mv, day, fact, qvb, Value::chr("000501"), Value::chr("000501")}),
       {key::Enter},
       true,
       "^YQVB"},
      // No date: every range, from the top (the receipts' journal first).
      {Value::array({mv}), {key::Enter}, true, "^YNIR"},
      // Esc hands nothing back.
      {Value::array({mv, day}), {key::Esc}, false, ""},
  };
  for (const Case& c : cases) {
    for (int k : c.keys) screen->vb->keys({k});
    std::vector<Value> args{c.context, Value::logical(false)};
    EXPECT_EQ(rt.callFunction("HLP_NRRS", args).logical(), c.chosen) << c.back;
    EXPECT_EQ(stuffed(), c.back);
    EXPECT_TRUE(screen->shown("Vizualizare plaja"));
    // The explanation as wide as the screen leaves it: the demo's whole.
    EXPECT_TRUE(screen->shown("Facturi si retururi")) << c.back;
    // x2 as it was.
    EXPECT_EQ(x2().order(), 2);
    EXPECT_EQ(x2().recNo(), 3u);
    EXPECT_TRUE(x2().filterText().empty());
  }
}

}  // namespace
}  // namespace qv::definable
