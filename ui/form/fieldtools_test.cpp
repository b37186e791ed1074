/*
 * Checks codeName's bounded cache and getParam's one-value dialog. The cache test carries one pair
 * of arrays through filling, reuse and replacement, so its calls depend on their order. The dialog
 * test queues its keys before each getParam call, which reads them and reports acceptance.
 */
#include "ui/form/fieldtools.h"

#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "ui/toolkit/testkit.h"

namespace qv::ui {
namespace {

TEST(FieldTools, CodeNameCacheFillsThenReusesInTurn) {
  ArrayData cache{{Value::num(4)}}, names;  // room for two codes (positions 3 and 4)
  int lookups = 0;
  auto lookup = [&](const Value& c) {
    ++lookups;
    return Value::chr("Nume " + c.str());
  };
  EXPECT_EQ(codeName(cache, names, Value::chr("A"), lookup).str(), "Nume A");
  EXPECT_EQ(codeName(cache, names, Value::chr("B"), lookup).str(), "Nume B");
  EXPECT_EQ(codeName(cache, names, Value::chr("A"), lookup).str(), "Nume A");  // cached
  EXPECT_EQ(lookups, 2);
  codeName(cache, names, Value::chr("C"), lookup);  // full: replaces slot 3 (A)
  codeName(cache, names, Value::chr("D"), lookup);  // then slot 4 (B)
  ASSERT_EQ(cache.items.size(), 4u);
  EXPECT_EQ(cache.items[2].str(), "C");
  EXPECT_EQ(cache.items[3].str(), "D");
  EXPECT_EQ(cache.items[1].num(), 3);  // back to the first slot
  // A lost its slot to C, so it is looked up again: A, B, C, D and A make five.
  EXPECT_EQ(codeName(cache, names, Value::chr("A"), lookup).str(), "Nume A");
  EXPECT_EQ(lookups, 5);
}

TEST(FieldTools, OneValueDialogGivesTheValueBackOnlyWhenAccepted) {
  TestKit k;
  int waits = 0;
  // Turns an endless wait into a failure; the count runs on across all three dialogs.
  k.tk.hooks().idle = [&](std::string_view) {
    if (++waits > 2000) throw std::runtime_error("dialog never ended");
  };
  ParamDialog d;
  d.title = "Numar zile";
  d.label = "Zile";
  d.picture = "999";
  d.valid = [](const Value& v) { return v.num() > 0; };
  Value v = Value::num(30, 3, 0);
  // Clears the initial 30, so 45 is the whole entry.
  k.vb->push(term::Event{key::CtrlY});
  k.vb->type("45");
  k.vb->push(term::Event{key::Enter});
  EXPECT_TRUE(getParam(k.tk, v, d));
  EXPECT_EQ(v.num(), 45);

  Value keep = Value::num(7, 3, 0);
  k.vb->type("9");
  k.vb->push(term::Event{key::Esc});
  k.vb->push(term::Event{0}, 1500);
  EXPECT_FALSE(getParam(k.tk, keep, d));
  EXPECT_EQ(keep.num(), 7);

  Value none;  // NIL starts as 20 blanks
  // d is reused, so the numeric picture and check must go before text is entered.
  d.picture.clear();
  d.valid = {};
  k.vb->type("abc");
  k.vb->push(term::Event{key::Enter});
  EXPECT_TRUE(getParam(k.tk, none, d));
  EXPECT_EQ(none.str(), "abc" + std::string(17, ' '));
}

}  // namespace
}  // namespace qv::ui
