// The account pick list and the account view on the headless terminal with
// scripted keys, over the accounting product's stand-in: where the list
// starts (a quoted account in a formula field), what it types back in each
// lEnter form (the unit into the next field), and the view paging through
// the list.
#include "accounting/account_pick.h"

#include <gtest/gtest.h>

#include "accounting/qkald_testkit.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/testing/test_screen.h"
#include "ui/form/form.h"

namespace qv::accounting {
namespace {

using namespace coretest;

TEST(QuotedStart, ThePairAroundTheCursor) {
  struct Case {
    const char* text;
    int cursor;
    const char* want;  // nullptr: no pair
  } cases[] = {
      {"SFD(\"4111\")", 6, "4111"},          // inside the code
      {"SFD(\"4111\")", 4, "4111"},          // on the opening quote
      {"SFD(\"4111\")", 9, "4111"},          // on the closing quote
      {"SFD('4111')", 7, "4111"},            // single quotes
      {"SFD(\"4111\") + 1", 12, nullptr},    // past the pair
      {"RUL('401', \"5311\")", 13, "5311"},  // the kind around the cursor
      {"X(\"a '401' b\")", 7, "401"},        // a single pair inside a double one
      {"X('a \"401\" b')", 7, "401"},        // and the other way round
      {"X(\"a\") + Y('401')", 12, "401"},    // the double pair ends before the cursor
      {"SFD(4111)", 5, nullptr},             // no quotes
      {"", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.cursor));
    std::optional<std::string> got = quotedStart(c.text, c.cursor);
    if (!c.want)
      EXPECT_FALSE(got.has_value()) << *got;
    else
      EXPECT_EQ(got.value_or("<none>"), c.want);
  }
}

class AccountPick : public testing::Qkald {
 protected:
  void SetUp() override {
    start();
    ASSERT_TRUE(map());
    ASSERT_TRUE(eval("QKALDVER()").logical());
    screen = std::make_unique<scripts::testing::RecordingScreen>(rt);
  }
  term::VirtualBackend& keys() { return *screen->vb; }
  ui::Toolkit& tk() { return *screen->tk; }
  // What was typed back, ^Y for Ctrl-Y and ~ for Enter.
  std::string drain() {
    std::string got;
    while (tk().term().keysWaiting()) {
      int k = tk().inkey(0);
      got += k == key::CtrlY ? std::string("^Y") : k == key::Enter ? "~" : std::string(1, char(k));
    }
    return got;
  }
  // A form of text fields {name, value, picture}, each F1 running `help`;
  // read until it ends. The fields' values after the read.
  std::vector<std::string> readForm(const std::vector<std::array<std::string, 3>>& fields,
                                    const std::function<void(ui::Toolkit&, ui::Get&)>& help) {
    auto values = std::make_shared<std::vector<Value>>();
    std::vector<ui::FormItem> items;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      values->push_back(Value::chr(fields[i][1]));
      ui::GetRef g = ui::newGet(
          fields[i][0],
          [values, i](const std::optional<Value>& v) {
            if (v) (*values)[i] = *v;
            return (*values)[i];
          },
          static_cast<int>(i), 2, fields[i][2]);
      g->cargo.f1 = help;
      items.push_back(g);
    }
    auto w =
        ui::newGetWindow(tk(), "", 2, 0, 7, 79, std::string("TEST"), Value(), std::move(items));
    ui::WindowScope scope(tk(), w);
    (void)ui::readForm(tk(), *w);
    std::vector<std::string> out;
    for (const Value& v : *values) out.push_back(v.str());
    return out;
  }

  scripts::testing::OpenAccess access{rt};
  std::unique_ptr<scripts::testing::RecordingScreen> screen;
};

TEST_F(AccountPick, F1InsideAQuotedAccountOfAFormulaStartsOnIt) {
  // The cursor moved into "4111"; F1; Enter on the row the list starts on;
  // Esc leaves the form.
  keys().keys({key::Right, key::Right, key::Right, key::Right, key::Right, key::Right, key::F1,
               key::Enter, key::Esc});
  Value picked;
  std::string typed;
  (void)readForm({{"FORMULA", "SFD(\"4111\") + SFD(\"301\")    ", ""}},
                 [&](ui::Toolkit&, ui::Get&) {
                   picked = rt.eval("HLP_CONT(5, 10, 20)");
                   typed = drain();
                 });
  EXPECT_TRUE(picked.logical());
  // lEnter not given: the code at the cursor, the field not cleared.
  EXPECT_EQ(typed, "4111");
  EXPECT_TRUE(screen->shown("Clienti"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

TEST_F(AccountPick, TheThreeFormsOfLEnter) {
  struct Case {
    const char* call;
    std::string typed;
  } cases[] = {
      {"HLP_CONT(5, 10, 20, .F.)", "^Y4111"},
      {"HLP_CONT(5, 10, 20, .T.)", "^Y4111       "},  // the whole code; Enter only under CONFIRM
      {"HLP_CONT(5, 10, 20)", "4111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // The field holds 4111: the list starts on it.
    keys().keys({key::F1, key::Enter, key::Esc});
    std::string typed;
    (void)readForm({{"CONT", "4111       ", std::string(11, '!')}}, [&](ui::Toolkit&, ui::Get&) {
      EXPECT_TRUE(rt.eval(c.call).logical());
      typed = drain();
    });
    EXPECT_EQ(typed, c.typed);
  }
  // Under CONFIRM the whole code is followed by Enter.
  ui::readConfirm(true);
  keys().keys({key::F1, key::Enter, key::Esc});
  std::string typed;
  (void)readForm({{"CONT", "4111       ", std::string(11, '!')}}, [&](ui::Toolkit&, ui::Get&) {
    EXPECT_TRUE(rt.eval("HLP_CONT(5, 10, 20, .T.)").logical());
    typed = drain();
  });
  ui::readConfirm(false);
  EXPECT_EQ(typed, "^Y4111       ~");
  // Esc types nothing and answers false.
  keys().keys({key::F1, key::Esc, key::Esc});
  Value picked;
  (void)readForm({{"CONT", "4111       ", std::string(11, '!')}}, [&](ui::Toolkit&, ui::Get&) {
    picked = rt.eval("HLP_CONT(5, 10, 20, .T.)");
    typed = drain();
  });
  EXPECT_FALSE(picked.logical());
  EXPECT_EQ(typed, "");
}

TEST_F(AccountPick, AChosenUnitRowFillsTheNextField) {
  // The list starts on 371; two rows down is its unit KG; Enter types the
  // account into its field and the unit into the next, which ends the form.
  keys().keys({key::F1, key::Down, key::Down, key::Enter});
  std::vector<std::string> got =
      readForm({{"CONT", "371        ", std::string(11, '!')}, {"UM", "   ", "@!"}},
               [&](ui::Toolkit&, ui::Get&) { (void)rt.eval("HLP_CONT(5, 10, 20, .T.)"); });
  EXPECT_EQ(keys().scriptLeft(), 0u);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "371        ");
  EXPECT_EQ(got[1], "KG ");
}

TEST_F(AccountPick, TheViewPagesThroughTheAccountsOfTheList) {
  // From the top (the group 3): down to 301, Alt V: 301 has three units,
  // the warning waits for a key; PgDn passes over 301's unit rows to 371;
  // PgUp comes back to 301 (the warning again); Esc, Esc.
  keys().keys(
      {key::Down, key::alt('V'), key::Enter, key::PgDn, key::PgUp, key::Enter, key::Esc, key::Esc});
  EXPECT_FALSE(rt.eval("HLP_CONT(3, 5, 22, .F.)").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  const std::vector<std::string>& s = screen->screens;
  auto index = [&](const std::string& a, const std::string& b, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i)
      if (s[i].find(a) != std::string::npos && s[i].find(b) != std::string::npos) return i;
    return s.size();
  };
  std::size_t warned = index("Numarul unitatilor de masura asociate > 2", "", 0);
  ASSERT_LT(warned, s.size());
  std::size_t first = index("Um1: KG", "Um2: L", warned);  // 301
  ASSERT_LT(first, s.size());
  EXPECT_NE(s[first].find("VIZUALIZARE CONT"), std::string::npos);
  EXPECT_NE(s[first].find("PgDn,PgUp - pagina urmatoare/precedenta, ESC - revenire"),
            std::string::npos);
  std::size_t next = index("Um1: BUC", "Um2: KG", first);  // 371
  ASSERT_LT(next, s.size());
  EXPECT_LT(index("Um1: KG", "Um2: L", next), s.size());  // 301 again
}

TEST_F(AccountPick, AnAccountGoneIsNotShown) {
  // OP_CONT on the chart's end: nothing to read.
  ASSERT_TRUE(h_UseAlias(rt, {"cont"}));
  table::Table& t = *coreState(rt).areas.table();
  ASSERT_TRUE(t.goBottom().ok());
  (void)t.skip(1);
  keys().keys({key::Enter});
  EXPECT_TRUE(rt.eval("OP_CONT('V')").logical());
  EXPECT_TRUE(screen->shown("Modificari de alt utilizator. VIZUALIZARE ABANDONATA"));
  EXPECT_FALSE(screen->shown("VIZUALIZARE CONT"));
}

}  // namespace
}  // namespace qv::accounting
