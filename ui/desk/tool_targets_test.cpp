// The calculator and the calendar handing their results back into the form
// field they were opened over (F9 and Shift-F9 as global hot keys).
#include "ui/desk/tool_targets.h"

#include <gtest/gtest.h>

#include "platform/table/test_util.h"
#include "platform/term/keys.h"
#include "ui/browse/browse.h"
#include "ui/desk/calculator.h"
#include "ui/desk/calendar.h"
#include "ui/form/form.h"
#include "ui/toolkit/testkit.h"

namespace qv::ui {
namespace {

// Fixture with both hot keys installed, so F9 and Shift-F9 work over any form a test opens. Tests
// queue their whole key script first and then run the window, since popupWindow() returns only
// when the form ends.
struct TargetKit : TestKit {
  TargetKit() {
    // A script that fails to close its window would wait for keys forever; after 5000 idle calls
    // the throw turns that into a test failure. The hook captures this, so the kit must not be
    // copied or moved.
    tk.hooks().idle = [this](std::string_view) {
      if (++waits > 5000) throw std::runtime_error("loop never ended");
    };
    installCalculatorKey(tk);
    installCalendarKey(tk);
    calculatorEngine(tk).key('C');
  }
  void type(const char* s) {
    // The cast keeps bytes above 127 positive, as a plain char may be signed.
    for (; *s; ++s) vb->push(term::Event{static_cast<unsigned char>(*s)});
  }
  int waits = 0;
};

TEST(ToolTargets, CalculatorResultGoesIntoTheNumericField) {
  TargetKit k;
  auto qty = std::make_shared<Value>(Value::num(0, 4, 0));
  auto name = std::make_shared<Value>(Value::chr("     "));
  auto gName = newGet("NAME", bindValue(name), 1, 12);
  auto gQty = newGet("QTY", bindValue(qty), 2, 12, "9999");
  // NAME comes first in the list, so the script fills it and presses Enter to reach QTY before F9
  // opens the calculator there.
  auto w = newGetWindow(k.tk, "", 5, 10, 12, 60, std::string("Articol"), Value(), {gName, gQty});
  k.type("Pix");
  k.vb->keys({key::Enter, key::F9});
  k.type("12*3");
  k.vb->keys({key::Enter, key::ctrl('W')});
  EXPECT_TRUE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(qty->num(), 36);
  EXPECT_EQ(name->str(), "Pix  ");
}

// F1 on a numeric field without help: the calculator opens holding the
// number typed, and its result goes back into the field.
TEST(ToolTargets, F1CalculatorStartsFromTheFieldsNumber) {
  TargetKit k;
  // The fixture installs only the hot keys; F1 on a numeric field needs this extra hook.
  installFormCalculator(k.tk);
  auto qty = std::make_shared<Value>(Value::num(0, 4, 0));
  auto w = newGetWindow(k.tk, "", 5, 10, 12, 60, std::nullopt, Value(),
                        {newGet("QTY", bindValue(qty), 1, 12, "9999")});
  k.type("999");
  k.vb->keys({key::F1});
  // Typing goes on from the 999 taken over from the field: 999+1 gives 1000, which just fills the
  // four places of "9999".
  k.type("+1");
  k.vb->keys({key::Enter, key::ctrl('W')});
  EXPECT_TRUE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(qty->num(), 1000);
}

TEST(ToolTargets, NoTargetOverATextField) {
  TargetKit k;
  auto name = std::make_shared<Value>(Value::chr("     "));
  auto w = newGetWindow(k.tk, "", 5, 10, 12, 60, std::nullopt, Value(),
                        {newGet("NAME", bindValue(name), 1, 12)});
  k.vb->keys({key::F9});
  k.type("7");
  // Esc is needed to close the calculator, because without a target Enter leaves it open; only
  // then does the "a" reach the field.
  k.vb->keys({key::Enter, key::Esc});  // Enter only computes: nothing is typed back
  k.type("a");
  k.vb->keys({key::ctrl('W')});
  EXPECT_TRUE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(name->str(), "a    ");
}

TEST(ToolTargets, CalendarStartsOnTheFieldDateAndTypesTheChoice) {
  TargetKit k;
  auto when = std::make_shared<Value>(Value::date(Date::fromYmd(2024, 1, 31)));
  auto w = newGetWindow(k.tk, "", 5, 10, 12, 60, std::nullopt, Value(),
                        {newGet("DATA", bindValue(when), 1, 12)});
  // PgDn moves one month on from 31 January 2024; February has no 31st, so the day drops to the
  // 29th of that leap year.
  k.vb->keys({key::shiftF(9), key::PgDn, key::Enter, key::ctrl('W')});
  EXPECT_TRUE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(when->date(), Date::fromYmd(2024, 2, 29));
}

TEST(ToolTargets, BrowseNumericColumnTakesTheTrimmedNumber) {
  TargetKit k;
  table::testing::TempDir dir;
  std::string path = dir.file("ART.DBF");
  using table::testing::fld;
  ASSERT_TRUE(
      table::Table::create(Env::posix(), path, {fld("NAME", 'C', 10), fld("QTY", 'N', 8, 2)}).ok());
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(
      table::Table::open(Env::posix(), path, {true, false}, &table::fieldKeyCompiler(), &t).ok());
  ASSERT_TRUE(t->append().ok());
  t->put(1, Value::chr("Pix"));
  t->put(2, Value::num(2.5, 8, 2));
  t->flush();
  t->goTop();
  // The column's getter holds t by reference, so the table must outlive both windows.
  std::vector<FColumn> cols{fieldColumn(*t, "Denumire  ", "NAME"),
                            newFColumn(
                                "Cantitate", [&t] { return t->get(2); }, "99999.99")};
  // The last argument picks the starting column: 2 is the quantity here, 1 the name further down.
  auto qtyFirst = newFileWindow(k.tk, "", 3, 0, 15, 79, std::nullopt, Value(), cols, *t, 2);
  k.tk.begWindow(qtyFirst);
  auto f = activeNumberTarget(k.tk);
  ASSERT_TRUE(f);
  // The picture "99999.99" is eight wide and would pad 36 with three blanks; the target trims
  // them.
  EXPECT_EQ((*f)(36), "36.00");
  k.tk.endWindow(qtyFirst);
  auto nameFirst = newFileWindow(k.tk, "", 3, 0, 15, 79, std::nullopt, Value(), cols, *t, 1);
  k.tk.begWindow(nameFirst);
  EXPECT_FALSE(activeNumberTarget(k.tk));  // a text column takes no number
  k.tk.endWindow(nameFirst);
}

}  // namespace
}  // namespace qv::ui
