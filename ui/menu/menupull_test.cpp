// A pull-down of a table screen's bar whose item actions draw: the browse
// rows an action changes under the pull-down stay changed when it closes,
// and a form an item pops up shows no piece of the pull-down around it.
#include <gtest/gtest.h>

#include <memory>

#include "platform/table/test_util.h"
#include "platform/term/keys.h"
#include "ui/browse/browse.h"
#include "ui/browse/filemenu.h"
#include "ui/form/form.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/testkit.h"

namespace qv::ui {
namespace {

using table::testing::fld;

// Items: CODE C6 indexed, NAME C20; codes A01..A09.
struct Items {
  Items() {
    std::string path = dir.file("ITEMS.DBF");
    EXPECT_TRUE(
        table::Table::create(Env::posix(), path, {fld("CODE", 'C', 6), fld("NAME", 'C', 20)}).ok());
    EXPECT_TRUE(
        table::Table::open(Env::posix(), path, {true, false}, &table::fieldKeyCompiler(), &t).ok());
    for (int i = 1; i <= 9; ++i) {
      EXPECT_TRUE(t->append().ok());
      t->put(1, Value::chr("A0" + std::to_string(i)));
      t->put(2, Value::chr("Produs A0" + std::to_string(i)));
    }
    EXPECT_TRUE(t->createIndex(dir.file("ITEMCOD.NTX"), "CODE").ok());
    t->flush();
    t->goTop();
  }
  table::testing::TempDir dir;
  std::unique_ptr<table::Table> t;
};

// Keeps the screen seen at every key wait, with the window that waited.
struct ScreenKit : TestKit {
  explicit ScreenKit(bool mouse = false) : TestKit(mouse) {
    tk.hooks().idle = [this](std::string_view s) {
      if (++waits > 20000) throw std::runtime_error("loop never ended");
      if (s != "<") return;
      screens.push_back(screen());
      waiting.push_back(tk.activeWindow());
    };
  }
  void keys(std::initializer_list<int> codes) {
    for (int c : codes) vb->push(term::Event{c});
  }
  // The text of row r, columns left..right, of a saved screen.
  std::string text(const std::string& saved, int r, int left, int right) const {
    std::string s;
    int cols = term.maxCol() + 1;
    int cell = static_cast<int>(saved.size()) / ((term.maxRow() + 1) * cols);
    for (int c = left; c <= right; ++c) s += saved[static_cast<std::size_t>((r * cols + c) * cell)];
    return s;
  }
  int waits = 0;
  std::vector<std::string> screens;
  std::vector<WindowRef> waiting;
};

// A table screen: the bar on rows 1..3, the browse of items under it from
// row 4, so that a pull-down of the bar's first command (rows 4..) covers
// the first browse rows.
struct TableScreen {
  TableScreen(ScreenKit& k, Items& f, std::vector<PCmd> items, std::string barFlags = "",
              std::optional<int> browseRight = std::nullopt) {
    std::vector<FColumn> cols{fieldColumn(*f.t, "Cod   ", "CODE", hFcar, 1),
                              fieldColumn(*f.t, "Denumire            ", "NAME", hFname)};
    browse = newFileWindow(k.tk, "", 4, 0, 20, browseRight, std::nullopt, Value(), std::move(cols),
                           *f.t);
    bar =
        newMenuBar(k.tk, std::move(barFlags), 1, 0, k.tk.maxCol(), std::nullopt, Value::chr("MENU"),
                   {newBCmd("Modificare", std::move(items)), newBCmd("Iesire")});
  }
  Value run(ScreenKit& k) { return fileMenu(k.tk, browse, bar); }
  WindowRef browse, bar;
};

int rowOf(ScreenKit& k, const std::string& saved, const std::string& what) {
  for (int r = 0; r <= k.term.maxRow(); ++r)
    if (k.text(saved, r, 0, k.term.maxCol()).find(what) != std::string::npos) return r;
  return -1;
}

// Renaming the first two items from the pull-down: the browse rows under
// the pull-down (and, with a shadow margin, the row below it) show the new
// names once the pull-down closes, and the pull-down, still open after the
// action, is drawn whole over them.
TEST(PullDownAction, BrowseRowsChangedUnderThePullDownStayChanged) {
  for (std::string flags : {"", "O"}) {
    SCOPED_TRACE("bar flags \"" + flags + "\"");
    ScreenKit k;
    Items f;
    WindowRef browse;
    TableScreen s(k, f,
                  {newPCmd("Redenumire articole",
                           [&](Toolkit& tk, Window&) {
                             for (std::uint32_t rec : {1u, 2u}) {
                               f.t->goTo(rec);
                               f.t->put(2, Value::chr("Redenumit " + std::to_string(rec)));
                             }
                             f.t->flush();
                             hfRefrAll(tk, *browse);
                             return Value();
                           }),
                   newPCmd("Alta operatie")},
                  flags);
    browse = s.browse;
    k.keys({key::Enter, key::Enter, key::Esc, key::Esc});
    s.run(k);
    ASSERT_GE(k.screens.size(), 4u);
    const std::string& first = k.screens.front();  // the bar waits, nothing open yet
    int row1 = rowOf(k, first, "Produs A01"), row2 = rowOf(k, first, "Produs A02");
    ASSERT_EQ(row1, 7);  // under the pull-down's bottom frame line
    ASSERT_EQ(row2, 8);  // under its shadow margin, when it has one
    // After the action the pull-down is open again, frame and items.
    const std::string& open = k.screens[k.screens.size() - 2];
    EXPECT_EQ(k.text(open, 5, 1, 20), " Redenumire articole");
    EXPECT_EQ(k.text(open, 4, 0, 0), "\xDA");
    EXPECT_EQ(k.text(open, 7, 0, 0), "\xC0");
    // Closed: the browse rows show what the action drew there.
    const std::string& last = k.screens.back();
    EXPECT_EQ(rowOf(k, last, "Produs A0"), row2 + 1);
    EXPECT_EQ(rowOf(k, last, "Redenumit 1"), row1);
    EXPECT_EQ(rowOf(k, last, "Redenumit 2"), row2);
    EXPECT_EQ(rowOf(k, last, "Alta operatie"), -1);
  }
}

// A form popped up from an item shows over the screen as it was under the
// pull-down: no frame or item of the pull-down is left around the form.
// When the form closes the pull-down is back, still open.
// With a mouse the pull-down has a close box: while the item's form is up
// the pull-down is off the screen, so its close box is not drawn on what
// lies under it, and none is left on the screen once it closes.
TEST(PullDownAction, FormFromAnItemShowsNoPieceOfThePullDown) {
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "with a mouse" : "without a mouse");
    ScreenKit k(mouse);
    Items f;
    auto name = std::make_shared<Value>(Value::chr("          "));
    WindowRef form;
    TableScreen s(
        k, f,
        {newPCmd("Fisa articol cu nume lung",
                 [&](Toolkit& tk, Window&) {
                   form = newGetWindow(
                       tk, "", 6, 10, 10, 50, std::string("Articol"), Value(),
                       {sayItem(1, 1, "Denumire:"), newGet("NAME", bindValue(name), 1, 12)});
                   tk.popupWindow(form);
                   return Value();
                 }),
         newPCmd("Alta operatie")},
        "", 60);  // the browse's own close box well right of the pull-down's
    k.keys({key::Enter, key::Enter, key::Esc});
    k.vb->push(term::Event{0}, 1500);  // nothing pressed during the warning
    k.keys({key::Esc, key::Esc});
    s.run(k);
    ASSERT_TRUE(form);
    const std::string& before = k.screens.front();
    std::string during, after;
    for (std::size_t i = 0; i < k.screens.size(); ++i) {
      if (k.waiting[i] == form && during.empty()) during = k.screens[i];
      if (!during.empty() && k.waiting[i] != form && after.empty()) after = k.screens[i];
    }
    ASSERT_FALSE(during.empty());
    ASSERT_FALSE(after.empty());
    // The pull-down covered rows 4..7, columns 0..29; outside the form
    // (rows 6..10 from column 10) those cells read as before it opened.
    for (int r = 4; r <= 7; ++r) {
      int right = r >= 6 ? 9 : 29;
      EXPECT_EQ(k.text(during, r, 0, right), k.text(before, r, 0, right)) << "row " << r;
    }
    EXPECT_EQ(rowOf(k, during, "Alta operatie"), -1);
    // Back from the form: the pull-down is open again.
    EXPECT_EQ(k.text(after, 5, 1, 26), " Fisa articol cu nume lung");
    EXPECT_EQ(k.text(after, 6, 1, 14), " Alta operatie");
    // Closed at last: the screen under it is as before.
    const std::string& last = k.screens.back();
    for (int r = 4; r <= 7; ++r)
      EXPECT_EQ(k.text(last, r, 0, k.term.maxCol()), k.text(before, r, 0, k.term.maxCol()))
          << "row " << r;
    if (mouse) {
      EXPECT_EQ(k.text(during, 4, 26, 28), k.text(before, 4, 26, 28));
    }
  }
}

}  // namespace
}  // namespace qv::ui
