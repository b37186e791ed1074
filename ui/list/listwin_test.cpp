#include "ui/list/listwin.h"

#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "ui/toolkit/testkit.h"

namespace qv::ui {
namespace {

struct ListKit : TestKit {
  ListKit() {
    tk.hooks().idle = [this](std::string_view) {
      if (++waits > 20000) throw std::runtime_error("loop never ended");
    };
  }
  int beeps() const {
    int n = 0;
    for (const auto& t : vb->tones()) n += t.hz == 150;
    return n;
  }
  // A titled list of `rows` rows with headings, showing 10 of them (rows 10..19).
  WindowRef list(int rows) {
    return newListWindow(
        tk, "", 5, 10, 20, std::string("Lista"), Value(),
        {newLColumn(Value::chr("Nr   "), [](int r) { return Value::chr("R" + std::to_string(r)); }),
         newLColumn(
             Value::chr("Dublu"), [](int r) { return Value::num(r * 2); }, "9999")},
        rows);
  }
  int waits = 0;
};

struct Step {
  int key;
  int current, highlight;
  bool beep;
};

void runSteps(ListKit& k, const WindowRef& w, const std::vector<Step>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    k.vb->clearTones();
    switch (s.key) {
      case key::Up:
        hlUp(k.tk, *w);
        break;
      case key::Down:
        hlDown(k.tk, *w);
        break;
      case key::Home:
        hlHome(k.tk, *w);
        break;
      case key::End:
        hlEnd(k.tk, *w);
        break;
      case key::PgUp:
        hlPgUp(k.tk, *w);
        break;
      case key::PgDn:
        hlPgDn(k.tk, *w);
        break;
    }
    auto p = listPos(*w);
    EXPECT_EQ(p.current, s.current) << "step " << i;
    EXPECT_EQ(p.highlight, s.highlight) << "step " << i;
    EXPECT_EQ(k.beeps() > 0, s.beep) << "step " << i;
  }
}

TEST(ListWindow, LayoutHeadingsAndRows) {
  ListKit k;
  auto w = k.list(30);
  k.tk.begWindow(w);
  auto p = listPos(*w);
  EXPECT_EQ(p.visible, 10);
  EXPECT_EQ(w->right, 10 + 12);
  EXPECT_EQ(k.rowText(8).substr(11, 11),
            "Nr   \xB3"
            "Dublu");
  EXPECT_EQ(k.rowText(10).substr(11, 10), "R1       2");
  EXPECT_EQ(k.term.cell(10, 11).attr, k.tk.attrOf(kSelected));
  EXPECT_EQ(k.term.cell(11, 11).attr, k.tk.attrOf(kNormal));
  k.tk.endWindow(w);
}

// Each column separator meets the frame line above it with a tee: the title
// separator when there is a title, else the top frame line; with headings it
// runs down the heading row to a bottom tee on the heading separator, whose
// ends are tees on the frame sides. All of them stay once the list is active.
TEST(ListWindow, ColumnSeparatorsMeetTheFrameWithTees) {
  struct Case {
    bool title, headings;
    int teeRow;  // the frame line that carries the top tee
  };
  for (const Case& c : {Case{true, true, 7}, Case{false, true, 5}, Case{false, false, 5}}) {
    ListKit k;
    auto cell = [](int r) { return Value::chr("R" + std::to_string(r)); };
    auto w = newListWindow(k.tk, "", 5, 10, 20,
                           c.title ? std::optional<std::string>("Lista") : std::nullopt, Value(),
                           {newLColumn(c.headings ? Value::chr("Nr   ") : Value::num(5), cell),
                            newLColumn(c.headings ? Value::chr("Dublu") : Value::num(5), cell)},
                           3);
    k.tk.begWindow(w);
    SCOPED_TRACE(std::to_string(c.title) + std::to_string(c.headings));
    EXPECT_EQ(k.term.cell(c.teeRow, 16).ch, 0xC2);
    if (c.headings) {
      EXPECT_EQ(k.term.cell(c.teeRow + 1, 16).ch, 0xB3);
      EXPECT_EQ(k.term.cell(c.teeRow + 2, 16).ch, 0xC1);
      EXPECT_EQ(k.term.cell(c.teeRow + 2, 10).ch, 0xC3);
      EXPECT_EQ(k.term.cell(c.teeRow + 2, 22).ch, 0xB4);
    }
    k.tk.endWindow(w);
  }
}

TEST(ListWindow, MovesOverALongList) {
  ListKit k;
  auto w = k.list(30);
  k.tk.begWindow(w);
  runSteps(k, w,
           {{key::Up, 1, 1, true},
            {key::PgUp, 1, 1, true},
            {key::PgDn, 10, 1, false},  // the row on the last line becomes the top
            {key::PgDn, 19, 1, false},
            {key::PgDn, 28, 1, false},
            {key::PgDn, 30, 3, false},  // the last row is on this page
            {key::PgDn, 30, 3, true},
            {key::PgUp, 19, 1, false},  // 9 rows above the old top
            {key::Home, 1, 1, false},
            {key::Home, 1, 1, true},
            {key::End, 30, 9, false},  // to the next-to-last visible row
            {key::End, 30, 9, true},
            {key::Down, 30, 9, true},
            {key::Up, 29, 8, false}});
  // Down on the last row of a full window scrolls once, then beeps.
  for (int i = 0; i < 1; ++i) hlDown(k.tk, *w);
  runSteps(k, w, {{key::Down, 30, 9, true}});
  k.tk.endWindow(w);
  auto v = k.list(30);
  k.tk.begWindow(v);
  runSteps(k, v, {{key::End, 30, 9, false}, {key::Up, 29, 8, false}, {key::Down, 30, 9, false}});
  hlHome(k.tk, *v);
  for (int i = 0; i < 9; ++i) hlDown(k.tk, *v);
  runSteps(k, v, {{key::Down, 11, 10, false}});
  for (int i = 0; i < 19; ++i) hlDown(k.tk, *v);
  runSteps(k, v, {{key::Down, 30, 9, false}, {key::Down, 30, 9, true}});
  EXPECT_EQ(k.rowText(19).substr(11, 11), std::string(11, ' '));  // the empty row below
  k.tk.endWindow(v);
}

TEST(ListWindow, ShortListMovesWithoutScrolling) {
  ListKit k;
  auto w = k.list(4);
  k.tk.begWindow(w);
  runSteps(k, w,
           {{key::End, 4, 4, false},
            {key::Home, 1, 1, false},
            {key::PgDn, 4, 4, false},
            {key::Down, 4, 4, true},
            {key::PgUp, 1, 1, false}});
  k.tk.endWindow(w);
}

// Enter on an empty list answers true; its current row, 0, says nothing
// was there to choose.
TEST(ListWindow, EmptyListMovesBeepAndEnterChoosesNothing) {
  ListKit k;
  auto w = k.list(0);
  k.tk.begWindow(w);
  runSteps(k, w,
           {{key::Up, 0, 0, true},
            {key::Down, 0, 0, true},
            {key::Home, 0, 0, true},
            {key::End, 0, 0, true},
            {key::PgUp, 0, 0, true},
            {key::PgDn, 0, 0, true}});
  k.vb->keys({key::Enter});
  EXPECT_TRUE(k.tk.runWindow().logical());
  EXPECT_EQ(listPos(*w).current, 0);
  EXPECT_FALSE(listChoice(*w).has_value());
  k.tk.endWindow(w);
}

TEST(ListWindow, RunAcceptsWithEnterAndAbandonsWithEsc) {
  ListKit k;
  auto w = k.list(30);
  k.vb->keys({key::Down, key::Down, key::Enter});
  long before = k.vb->now();
  EXPECT_TRUE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(listChoice(*w), 3);
  // Enter goes on at once; a double click on a row keeps it lit 0.3 s.
  EXPECT_EQ(k.vb->now(), before);
  k.vb->setMouse(true);
  k.tk.mStart();
  auto m = k.list(30);
  k.tk.createWindow(m);
  int row = 0;
  for (int r = 0; r <= k.tk.maxRow() && !row; ++r)
    if (k.tk.term().cells().rowText(r).find("R2 ") != std::string::npos) row = r;
  k.tk.destroyWindow(m);
  k.vb->click(key::LeftDouble, row, 10);
  before = k.vb->now();
  EXPECT_TRUE(k.tk.popupWindow(m).logical());
  EXPECT_GE(k.vb->now() - before, 300);
  k.vb->keys({key::Down, 'x', key::Esc});
  EXPECT_FALSE(k.tk.popupWindow(w).logical());
}

}  // namespace
}  // namespace qv::ui
