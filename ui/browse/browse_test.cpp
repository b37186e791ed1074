#include "ui/browse/browse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/table/test_util.h"
#include "platform/term/keys.h"
#include "ui/browse/filemenu.h"
#include "ui/browse/filterhelp.h"
#include "ui/form/form.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/testkit.h"

namespace qv::ui {
namespace {

using table::testing::fld;

// Items: CODE C6 indexed (order 1), NAME C20, QTY N8.2. Codes A01..A09,
// B01..B09, C01, C02 stored out of order; record 5 deleted.
struct Fixture {
  Fixture(int extra = 0) {
    std::string path = dir.file("ITEMS.DBF");
    EXPECT_TRUE(
        table::Table::create(Env::posix(), path,
                             {fld("CODE", 'C', 6), fld("NAME", 'C', 20), fld("QTY", 'N', 8, 2)})
            .ok());
    EXPECT_TRUE(table::Table::open(Env::posix(), path, {true, false, &settings},
                                   &table::fieldKeyCompiler(), &t)
                    .ok());
    std::vector<std::string> codes;
    for (char g : {'C', 'B', 'A'})
      for (int i = (g == 'C' ? 2 : 9); i >= 1; --i)
        codes.push_back(std::string(1, g) + "0" + std::to_string(i));
    for (int i = 0; i < extra; ++i) codes.push_back("D" + std::to_string(100000 + i));
    int n = 0;
    for (const auto& c : codes) {
      EXPECT_TRUE(t->append().ok());
      t->put(1, Value::chr(c));
      t->put(2, Value::chr("Produs " + c));
      t->put(3, Value::num(++n * 10.0 - 100, 8, 2));
    }
    EXPECT_TRUE(t->createIndex(dir.file("ITEMCOD.NTX"), "CODE").ok());
    t->goTo(5);
    t->deleteRecord();
    t->flush();
    t->goTop();
  }
  table::testing::TempDir dir;
  table::TableSettings settings;
  std::unique_ptr<table::Table> t;
};

struct BrowseKit : TestKit {
  explicit BrowseKit(bool mouse = false) : TestKit(mouse) {
    tk.hooks().idle = [this](std::string_view) {
      if (++waits > 5000) throw std::runtime_error("browse loop never ended");
    };
  }
  int beeps() const {
    int n = 0;
    for (const auto& t : vb->tones()) n += t.hz == 150;
    return n;
  }
  void keys(std::initializer_list<int> codes) {
    for (int c : codes) vb->push(term::Event{c});
  }
  void type(const char* s) {
    for (; *s; ++s) vb->push(term::Event{static_cast<unsigned char>(*s)});
  }
  int waits = 0;
};

std::vector<FColumn> itemColumns(Fixture& f) {
  return {fieldColumn(*f.t, "Cod   ", "CODE", hFcar, 1),
          fieldColumn(*f.t, "Denumire            ", "NAME", hFname),
          newFColumn(
              "   Cantitate", [t = f.t.get()] { return t->get(3); }, "99999.99", "", hFnum)};
}

WindowRef itemBrowse(BrowseKit& k, Fixture& f, int bottom = 14) {
  return newFileWindow(k.tk, "", 2, 5, bottom, std::nullopt, std::nullopt, Value(), itemColumns(f),
                       *f.t);
}

std::string codeAt(Fixture& f, std::uint32_t rec) {
  f.t->goTo(rec);
  return f.t->get(1).str().substr(0, 3);
}

TEST(Browse, MovesInIndexOrder) {
  BrowseKit k;
  Fixture f;
  auto w = itemBrowse(k, f);  // 14-2-3-2 = 7 visible rows
  k.keys({key::Down, key::Down, key::End, key::Down, key::Home, key::PgDn, key::Esc});
  // Run the keys one at a time to look between them.
  k.tk.begWindow(w);
  auto info = browseInfo(*w);
  EXPECT_EQ(info.visible, 7);
  EXPECT_EQ(info.order, 1);
  EXPECT_EQ(codeAt(f, info.record), "A01");
  hfDown(k.tk, *w);
  hfDown(k.tk, *w);
  info = browseInfo(*w);
  EXPECT_EQ(info.highlight, 3);
  EXPECT_EQ(codeAt(f, info.record), "A03");
  hfEnd(k.tk, *w);
  info = browseInfo(*w);
  EXPECT_EQ(info.highlight, 6);  // an empty row under the last record
  EXPECT_EQ(codeAt(f, info.record), "C02");
  EXPECT_EQ(info.rows.size(), 6u);
  k.vb->clearTones();
  hfDown(k.tk, *w);
  EXPECT_EQ(k.beeps(), 1);
  hfHome(k.tk, *w);
  hfPageDown(k.tk, *w);
  info = browseInfo(*w);
  EXPECT_EQ(codeAt(f, info.rows.front()), "A08");
  hfPageUp(k.tk, *w);
  info = browseInfo(*w);
  EXPECT_EQ(codeAt(f, info.record), "A03");
  k.tk.endWindow(w);
}

// A browse opened on a record near the end fills the window with the
// records before it, instead of leaving them scrolled out of view.
TEST(Browse, OpensWithTheRecordsBeforeANearEndRecordInView) {
  BrowseKit k;
  Fixture f;
  ASSERT_TRUE(f.t->goBottom().ok());
  auto w = itemBrowse(k, f);
  k.tk.begWindow(w);
  auto info = browseInfo(*w);
  EXPECT_EQ(codeAt(f, info.record), "C02");
  EXPECT_EQ(info.rows.size(), 7u);
  EXPECT_EQ(info.highlight, 7);
  EXPECT_EQ(codeAt(f, info.rows.front()), "B04");
  k.tk.endWindow(w);
}

// Quantities -90..100 in steps of 10; the filter ">-25" lets -20..100 through.
TEST(Browse, ColumnTotalsOverTheFilteredRecords) {
  BrowseKit k;
  Fixture f;
  auto w = itemBrowse(k, f);
  (*browseColumns(*w))[2].filter = ">-25";
  ColumnTotals t = sumColumn(k.tk, *w, 3);
  EXPECT_EQ(t.count[0], 2);
  EXPECT_DOUBLE_EQ(t.sum[0], -30);
  EXPECT_EQ(t.count[1], 1);
  EXPECT_EQ(t.count[2], 10);
  EXPECT_DOUBLE_EQ(t.sum[2], 550);
  EXPECT_EQ(t.records(), 13);

  std::string shown;
  k.tk.hooks().idle = [&](std::string_view) {
    if (++k.waits > 5000) throw std::runtime_error("browse loop never ended");
    for (int r = 0; r <= k.term.maxRow(); ++r) shown += k.rowText(r) + "\n";
  };
  // Ctrl-T on the quantity: the totals; on the code: the count.
  k.keys({key::CtrlRight, key::CtrlRight, key::ctrl('T'), ' ', key::CtrlLeft, key::CtrlLeft,
          key::ctrl('T'), ' ', key::Esc});
  k.tk.popupWindow(w);
  // The heading shows whole inside the frame.
  EXPECT_NE(shown.find("Suma" + std::string(24, ' ') + "Cantitate   Nr.articole      Media \xB3"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("TOTAL:"), std::string::npos);
  EXPECT_NE(shown.find("520.00"), std::string::npos);  // -30 + 550
  EXPECT_NE(shown.find("Apasati orice pentru continuare"), std::string::npos);
  EXPECT_NE(shown.find("Numar articole selectate:          13"), std::string::npos);
  EXPECT_EQ(k.vb->scriptLeft(), 0u);
}

// A click on a data row moves the highlight there (never past the last
// record); a click on a filter cell makes its column active; the "Esc"
// button leaves with false.
TEST(Browse, MouseClicksOnRowsFiltersAndButtons) {
  BrowseKit k(true);
  Fixture f;
  auto w = itemBrowse(k, f);  // data rows from screen row 5
  k.vb->click(key::LeftDown, 7, 12, 300);
  k.vb->click(key::LeftDown, 13, 40, 300);            // the filter line, the quantity column
  k.vb->click(key::LeftDown, k.tk.maxRow(), 0, 300);  // nothing there
  std::vector<int> highlight, active;
  k.tk.hooks().idle = [&](std::string_view s) {
    if (++k.waits > 5000) throw std::runtime_error("browse loop never ended");
    if (s != "<") return;
    if (browseStable(*w)) {  // waits between the queued moves are not looked at
      highlight.push_back(browseInfo(*w).highlight);
      active.push_back(browseInfo(*w).activeColumn);
    }
    if (k.vb->scriptLeft() == 0) {
      Toolkit::ZoneHit hit;
      for (const auto& z : *w->zones)
        if (z.id == "x") k.vb->click(key::LeftDown, z.top, z.left, 300);
    }
  };
  EXPECT_FALSE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(highlight, (std::vector<int>{1, 3, 1, 1}));  // a new index column starts at the top
  EXPECT_EQ(active, (std::vector<int>{1, 1, 3, 3}));
}

// An event another window read and handed over (slot 35 "A", the event in
// slot 25) is the browse's first event, before any key: here a click on the
// third data row, then Esc from the keyboard.
TEST(Browse, TakesAHandedOverEventFirst) {
  BrowseKit k(true);
  Fixture f;
  auto w = itemBrowse(k, f);  // data rows from screen row 5
  k.vb->click(key::LeftDown, 7, 12);
  auto read = k.tk.term().read(0);  // read by the other window
  ASSERT_TRUE(read && read->code == key::LeftDown);
  k.vb->push(term::Event{key::Esc}, 300);
  std::vector<int> highlight;
  k.tk.hooks().idle = [&](std::string_view s) {
    if (++k.waits > 5000) throw std::runtime_error("browse loop never ended");
    if (s == "<" && browseStable(*w)) highlight.push_back(browseInfo(*w).highlight);
  };
  k.tk.begWindow(w);
  w->handOver = "A";
  w->lastKey = key::LeftDown;
  EXPECT_FALSE(k.tk.runWindow().logical());
  k.tk.endWindow(w);
  ASSERT_FALSE(highlight.empty());
  EXPECT_EQ(highlight.front(), 3);  // the click came before the first key wait
  EXPECT_EQ(w->handOver, "");
}

// A table screen: Down goes from the bar to the browse, Right from the
// browse back to the bar, Esc (the bar's exit key) ends the screen.
TEST(Browse, TableScreenPassesKeysBetweenBarAndBrowse) {
  BrowseKit k;
  Fixture f;
  auto w = itemBrowse(k, f, 20);
  auto bar = newMenuBar(k.tk, "", 1, 0, k.tk.maxCol(), std::nullopt, Value::chr("MENU"),
                        {newBCmd("Adaugare"), newBCmd("Modificare"), newBCmd("Stergere")});
  k.keys({key::Down, key::Down, key::Right, key::Esc});
  std::size_t depth = k.tk.windowStackDepth();
  Value v = fileMenu(k.tk, w, bar);
  EXPECT_TRUE(v.isLogical() && !v.logical());
  EXPECT_EQ(browseInfo(*w).highlight, 3);
  EXPECT_EQ(menuBarChoice(*bar).first, 2);
  EXPECT_EQ(k.tk.activeWindow(), nullptr);
  EXPECT_EQ(k.tk.windowStackDepth(), depth);
  EXPECT_EQ(k.vb->scriptLeft(), 0u);
}

// A click on a command of the bar while the browse has the keys goes to the
// bar: the browse ends with slot 35 "E" and the bar takes the click.
TEST(Browse, TableScreenHandsAClickOnTheBarToTheBar) {
  BrowseKit k(true);
  Fixture f;
  auto w = itemBrowse(k, f, 20);
  auto bar = newMenuBar(k.tk, "", 1, 0, k.tk.maxCol(), std::nullopt, Value::chr("MENU"),
                        {newBCmd("Adaugare"), newBCmd("Modificare"), newBCmd("Stergere")});
  k.tk.createWindow(bar);  // its command zones, where the screen will draw it
  int row = -1, col = -1;
  for (const auto& z : *bar->zones)
    if (z.id == "M" && z.value.num() == 3) row = z.top + 1, col = z.left + 1;
  k.tk.destroyWindow(bar);
  ASSERT_GE(row, 0);
  k.vb->push(term::Event{key::Down});  // to the browse
  k.vb->click(key::LeftDown, row, col, 600);
  k.vb->push(term::Event{key::Esc}, 600);
  fileMenu(k.tk, w, bar);
  EXPECT_EQ(w->handOver, "E");
  EXPECT_EQ(menuBarChoice(*bar).first, 3);
}

// Shift-F1 on a table screen, from the bar or from the browse, lists the
// exit keys, the bar's keys, the browse's keys and the function keys.
TEST(Browse, TableScreenHelpFromBothWindows) {
  BrowseKit k;
  Fixture f;
  auto w = itemBrowse(k, f, 20);
  auto bar = newMenuBar(k.tk, "", 1, 0, k.tk.maxCol(), std::nullopt, Value::chr("MENU"),
                        {newBCmd("Adaugare"), newBCmd("Modificare")});
  int lists = 0;
  k.tk.hooks().idle = [&](std::string_view s) {
    if (++k.waits > 5000) throw std::runtime_error("browse loop never ended");
    if (s != "<") return;
    std::string screen;
    for (int r = 0; r <= k.term.maxRow(); ++r) screen += k.rowText(r) + "\n";
    lists += screen.find("Taste de navigare si selectare in fisier") != std::string::npos &&
             screen.find("Taste de iesire") != std::string::npos;
  };
  k.keys({key::ShiftF1, key::Esc, key::Down, key::ShiftF1, key::Esc, key::Esc});
  fileMenu(k.tk, w, bar);
  EXPECT_EQ(lists, 2);
  EXPECT_EQ(k.vb->scriptLeft(), 0u);
}

// The bar's page of the table-screen help is titled "... in meniu"; its
// Enter line follows the highlighted command: "meniu" on a command with a
// pull-down, "acceptare comanda" on one without.
TEST(Browse, TableScreenMenuKeysPage) {
  BrowseKit k;
  Fixture f;
  auto w = itemBrowse(k, f, 20);
  auto bar =
      newMenuBar(k.tk, "", 1, 0, k.tk.maxCol(), std::nullopt, Value::chr("MENU"),
                 {newBCmd("Operatii", std::vector<PCmd>{newPCmd("Copiere")}), newBCmd("Adaugare")});
  std::string shown;
  k.tk.hooks().idle = [&](std::string_view s) {
    if (++k.waits > 5000) throw std::runtime_error("browse loop never ended");
    if (s != "<") return;
    for (int r = 0; r <= k.term.maxRow(); ++r) shown += k.rowText(r) + "\n";
  };
  k.keys({key::ShiftF1, key::Down, key::Enter, key::Esc, key::Esc});
  fileMenu(k.tk, w, bar);
  EXPECT_NE(shown.find("Taste de navigare si selectare in meniu"), std::string::npos);
  EXPECT_NE(shown.find("Enter      - meniu"), std::string::npos);
  EXPECT_EQ(shown.find("Enter      - acceptare comanda"), std::string::npos);
  shown.clear();
  k.keys({key::Right, key::ShiftF1, key::Enter, key::Esc, key::Esc});
  fileMenu(k.tk, w, bar);
  EXPECT_NE(shown.find("Enter      - acceptare comanda"), std::string::npos);
  EXPECT_EQ(k.vb->scriptLeft(), 0u);
}

// F1 runs the active column's help page; a column without one beeps.
TEST(Browse, F1ShowsTheActiveFiltersHelp) {
  BrowseKit k;
  Fixture f;
  auto w = itemBrowse(k, f);
  (*browseColumns(*w))[0].f1 = hHcar;
  std::string shown;
  k.tk.hooks().idle = [&](std::string_view) {
    if (++k.waits > 5000) throw std::runtime_error("browse loop never ended");
    for (int r = 0; r <= k.term.maxRow(); ++r) shown += k.rowText(r) + "\n";
  };
  k.keys({key::F1, key::Esc, key::CtrlRight, key::F1, key::Esc});
  EXPECT_FALSE(k.tk.popupWindow(w).logical());
  EXPECT_NE(shown.find("SELECTARE DUPA MODEL"), std::string::npos);
  EXPECT_EQ(k.beeps(), 1);  // the name column has no page
}

TEST(Browse, DeletedRecordsShowTheMark) {
  BrowseKit k;
  Fixture f;
  f.settings.hideDeleted = false;
  auto w = itemBrowse(k, f, 24);
  k.tk.begWindow(w);
  auto info = browseInfo(*w);
  bool seen = false;
  for (std::size_t i = 0; i < info.rows.size(); ++i) {
    std::string row = k.rowText(static_cast<int>(5 + i));
    bool del = info.rows[i] == 5;
    EXPECT_EQ(row[static_cast<std::size_t>(6 + 6)] == '*', del) << row;
    seen |= del;
  }
  EXPECT_TRUE(seen);
  k.tk.endWindow(w);
}

TEST(Browse, TypedIndexFilterQuickSearchAndMarker) {
  BrowseKit k;
  Fixture f;
  f.t->setOrder(0);
  auto w = itemBrowse(k, f);
  k.type("b0");
  k.keys({key::Esc});
  k.tk.popupWindow(w);
  // The popup is gone; look at the browse's own view of itself.
  auto info = browseInfo(*w);
  EXPECT_EQ(info.indexColumn, 1);
  ASSERT_EQ(info.rows.size(), 7u);
  for (auto r : info.rows) EXPECT_EQ(codeAt(f, r).substr(0, 2), "B0");
  EXPECT_EQ((*browseColumns(*w))[0].filter, "B0");
  EXPECT_EQ(f.t->order(), 0);  // the caller's order is put back
}

// A column without flag C has its filter typed in upper case and matches
// mixed-case values in upper case, through its index range or by a scan;
// with flag C the typed case stays and must match as it is.
TEST(Browse, UpperCaseFilterFindsMixedCaseValues) {
  struct Case {
    int order;
    std::string flags;
    const char* typed;
    std::size_t rows;
    const char* group;
  };
  for (const Case& c : std::vector<Case>{{2, "", "produs b0", 7, "B"},
                                         {0, "", "produs b0", 7, "B"},
                                         {2, "", "PRODUS C", 2, "C"},
                                         {2, "C", "produs b0", 0, ""},
                                         {2, "C", "Produs b0", 7, "B"}}) {
    BrowseKit k;
    Fixture f;
    std::vector<FColumn> cols{fieldColumn(*f.t, "Cod   ", "CODE", hFcar, 1),
                              fieldColumn(*f.t, "Denumire            ", "NAME", hFcar, c.order)};
    cols[1].flags = c.flags;
    for (std::uint32_t r = 1; r <= f.t->lastRec(); ++r) {
      f.t->goTo(r);
      std::string code = f.t->get(1).str().substr(0, 3);
      f.t->put(2, Value::chr("Produs " + std::string(1, static_cast<char>(code[0] + 32)) +
                             code.substr(1)));
    }
    f.t->flush();
    ASSERT_TRUE(f.t->createIndex(f.dir.file("ITEMNAM.NTX"), "NAME").ok());
    f.t->setOrder(1);
    auto w = newFileWindow(k.tk, "", 2, 5, 14, std::nullopt, std::nullopt, Value(), cols, *f.t);
    k.keys({key::CtrlRight});
    k.type(c.typed);
    k.keys({key::Esc});
    k.tk.popupWindow(w);
    SCOPED_TRACE(std::string(c.typed) + " order " + std::to_string(c.order) + " flags " + c.flags);
    auto info = browseInfo(*w);
    EXPECT_EQ(info.rows.size(), c.rows);
    for (auto r : info.rows) EXPECT_EQ(codeAt(f, r).substr(0, 1), c.group);
  }
}

TEST(Browse, FilterKeysOnScreen) {
  BrowseKit k;
  Fixture f;
  auto w = itemBrowse(k, f);
  k.tk.begWindow(w);
  // The marker stands on the filter separator of the index column.
  EXPECT_EQ(static_cast<unsigned char>(k.rowText(12)[6]), 30);
  k.type("C");
  k.keys({key::Backspace, key::Backspace, key::CtrlRight, key::CtrlRight});
  k.type(">50");
  k.keys({key::Esc});
  k.tk.runWindow();
  auto info = browseInfo(*w);
  EXPECT_EQ(k.beeps(), 1);  // Backspace on the empty filter
  EXPECT_EQ(info.activeColumn, 3);
  EXPECT_EQ(info.indexColumn, 0);
  EXPECT_GE(info.rows.size(), 1u);
  for (auto r : info.rows) {
    f.t->goTo(r);
    EXPECT_GT(f.t->get(3).num(), 50);
  }
  k.keys({key::CtrlY, key::Esc});
  k.tk.runWindow();
  EXPECT_EQ((*browseColumns(*w))[2].filter, "");
  EXPECT_EQ(browseInfo(*w).rows.size(), 7u);
  k.tk.endWindow(w);
}

TEST(Browse, EmptyRangeShowsNoRows) {
  BrowseKit k;
  Fixture f;
  auto w = itemBrowse(k, f);
  k.type("Z");
  k.keys({key::Esc});
  k.tk.popupWindow(w);
  auto info = browseInfo(*w);
  EXPECT_EQ(info.record, 0u);
  EXPECT_EQ(info.highlight, 0);
  EXPECT_TRUE(info.rows.empty());
}

TEST(Browse, AnEmptyViewDrawnAgainShowsRowsAddedSince) {
  BrowseKit k;
  Fixture f;
  auto w = itemBrowse(k, f);
  k.type("Z");
  k.keys({key::Esc});
  k.tk.popupWindow(w);
  ASSERT_EQ(browseInfo(*w).record, 0u);
  ASSERT_TRUE(f.t->append().ok());
  f.t->put(1, Value::chr("Z01"));
  const std::uint32_t added = f.t->recNo();
  k.tk.begWindow(w);
  hfRefrAll(k.tk, *w);
  EXPECT_EQ(browseInfo(*w).record, added);
  EXPECT_EQ(browseInfo(*w).highlight, 1);
  EXPECT_EQ(browseInfo(*w).rows.size(), 1u);
  k.tk.endWindow(w);
}

TEST(Browse, ScreenMovesReadOnlyWhatTheyShow) {
  BrowseKit k;
  Fixture f(3000);
  auto w = itemBrowse(k, f);
  k.tk.begWindow(w);
  auto before = browseInfo(*w).reads;
  hfDown(k.tk, *w);
  EXPECT_LE(browseInfo(*w).reads - before, 2u);
  before = browseInfo(*w).reads;
  hfPageDown(k.tk, *w);
  EXPECT_LE(browseInfo(*w).reads - before, 20u);
  before = browseInfo(*w).reads;
  hfEnd(k.tk, *w);
  EXPECT_LE(browseInfo(*w).reads - before, 20u);
  k.tk.endWindow(w);
}

TEST(Browse, PickListHandsTheCodeBackIntoAFormField) {
  BrowseKit k;
  Fixture f;
  auto code = std::make_shared<Value>(Value::chr("      "));
  auto qty = std::make_shared<Value>(Value::num(0, 3, 0));
  auto gCode = newGet("CODE", bindValue(code), 1, 8, "@!");
  auto gQty = newGet("QTY", bindValue(qty), 2, 8, "999");
  gCode->cargo.f1 = [&](Toolkit& tk, Get&) {
    auto pick = itemBrowse(k, f);
    tk.setExitKey(pick.get(), Key{key::Enter, text::kEnterBrowse,
                                  [](Toolkit&, const KeyCall&) { return Value::logical(true); }});
    if (tk.popupWindow(pick).logical() && browseInfo(*pick).record) {
      f.t->goTo(browseInfo(*pick).record);
      handBack(tk, f.t->get(1).str(), readConfirm());  // a full field moves on by itself
    }
  };
  auto form = newGetWindow(k.tk, "", 15, 10, 20, 40, std::nullopt, Value(), {gCode, gQty});
  k.keys({key::F1});
  k.type("b0");  // quick search in the pick list
  k.keys({key::Down, key::Enter});
  k.type("7");
  k.keys({key::Enter});
  EXPECT_TRUE(k.tk.popupWindow(form).logical());
  EXPECT_EQ(code->str(), "B02   ");
  EXPECT_DOUBLE_EQ(qty->num(), 7);
}

// A filter that matches nothing over a big table: the scan gives way to
// Esc, which ends the browse at once; after Ctrl-N only Esc interrupts the
// scan and other keys beep (the typed "q" never reaches the filter).
TEST(Browse, LongScanGivesWayToEscAndCtrlNLocksIt) {
  struct Case {
    bool lock;
  };
  for (Case c : {Case{false}, Case{true}}) {
    BrowseKit k;
    Fixture f(3000);
    auto w = itemBrowse(k, f);
    k.tk.begWindow(w);
    auto before = browseInfo(*w).reads;
    k.vb->clearTones();
    k.keys({key::CtrlRight});
    k.type("z");  // no name contains it
    if (c.lock) {
      k.keys({key::ctrl('N')});
      k.type("q");
    }
    k.keys({key::Esc});
    EXPECT_FALSE(k.tk.runWindow().logical());
    EXPECT_EQ((*browseColumns(*w))[1].filter, "Z") << c.lock;
    EXPECT_LT(browseInfo(*w).reads - before, 1000u) << "the scan ran to the end";
    EXPECT_EQ(scanLocked(*w), c.lock);
    EXPECT_EQ(k.beeps(), c.lock ? 1 : 0);
    EXPECT_FALSE(browseStable(*w));  // the search waits for the next run
    EXPECT_EQ(k.vb->scriptLeft(), 0u);
    // The next run finishes it: nothing passes.
    k.keys({key::Esc});
    k.tk.runWindow();
    k.tk.endWindow(w);
  }
}

// Keys read while moves are pending join the queue: the lines after a jump
// land relative to the jump, a page and lines add up.
TEST(Browse, QueuedMovesApplyInOrder) {
  BrowseKit k;
  Fixture f;
  auto w = itemBrowse(k, f);  // 7 visible rows, A01..C02 in order 1
  k.tk.begWindow(w);
  k.keys({key::Down, key::Down, key::End, key::Home, key::Down, key::PgDn, key::Up, key::Esc});
  k.tk.runWindow();
  auto info = browseInfo(*w);
  // End and Home drop the lines queued before them; Down and Up cancel
  // out; the page makes A08 the first row.
  EXPECT_EQ(codeAt(f, info.rows.front()), "A08");
  EXPECT_EQ(info.highlight, 1);
  EXPECT_EQ(codeAt(f, info.record), "A08");
  EXPECT_TRUE(browseStable(*w));
  k.tk.endWindow(w);
}

// Positioning over the filters and the index range, the view left alone.
TEST(Browse, FilterAwarePositioning) {
  BrowseKit k;
  Fixture f;
  auto w = itemBrowse(k, f);
  k.tk.begWindow(w);
  k.type("B0");
  k.keys({key::Esc});
  k.tk.runWindow();
  std::uint32_t shown = browseInfo(*w).record;
  ASSERT_TRUE(hfGoTop(*w));
  EXPECT_EQ(codeAt(f, f.t->recNo()), "B01");
  f.t->setOrder(1);
  EXPECT_EQ(hfSkip(*w, 3), 3);
  EXPECT_EQ(codeAt(f, f.t->recNo()), "B04");
  EXPECT_EQ(hfSkip(*w, 10), 4);  // B05, B07, B08, B09 (B06 is deleted)
  EXPECT_EQ(hfSkip(*w, -2), -2);
  ASSERT_TRUE(hfGoBottom(*w));
  EXPECT_EQ(codeAt(f, f.t->recNo()), "B09");
  EXPECT_TRUE(hfFilter(k.tk, *w, false));
  // With keys: Esc would interrupt a scan, so it goes back to the keyboard
  // and the record counts as failing; Down joins the queue.
  k.term.stuff(key::Esc);
  EXPECT_FALSE(hfFilter(k.tk, *w, true));
  EXPECT_EQ(k.term.peek(), std::optional<int>(key::Esc));
  k.term.clearKeys();
  k.term.stuff(key::Down);
  EXPECT_TRUE(hfFilter(k.tk, *w, true));
  EXPECT_FALSE(k.term.keysWaiting());
  EXPECT_FALSE(browseStable(*w));  // the line waits for the stabiliser
  EXPECT_TRUE(hfStabilize(k.tk, *w, false));
  EXPECT_EQ(browseInfo(*w).highlight, 2);
  shown = browseInfo(*w).record;
  f.t->goTo(1);  // C02: past the range
  EXPECT_TRUE(hfEof(*w));
  EXPECT_FALSE(hfBof(*w));
  f.t->goTo(20);  // A01: before it
  EXPECT_TRUE(hfBof(*w));
  EXPECT_FALSE(hfEof(*w));
  EXPECT_EQ(browseInfo(*w).record, shown);
  // The name column has no order: moving to it keeps the typed range.
  hfNextCol(k.tk, *w, 1);
  EXPECT_EQ(browseInfo(*w).activeColumn, 2);
  EXPECT_EQ(browseInfo(*w).indexColumn, 1);
  k.tk.endWindow(w);
}

// A click held on the frame drags the window; on a table screen ("*") it
// does not.
TEST(Browse, DragTheWindowByItsFrame) {
  for (bool fixed : {false, true}) {
    BrowseKit k(true);
    Fixture f;
    auto w = itemBrowse(k, f);  // top 2, left 5
    if (fixed) w->flags += '*';
    k.tk.begWindow(w);
    k.vb->click(key::LeftDown, 2, 10);
    k.vb->click(key::MouseMove, 4, 13, 400);
    k.vb->click(key::LeftUp, 4, 13, 50);
    k.vb->push(term::Event{key::Esc}, 50);
    k.tk.runWindow();
    EXPECT_EQ(w->top, fixed ? 2 : 4);
    EXPECT_EQ(w->left, fixed ? 5 : 8);
    // The headings and the rows moved with it, and moves draw there.
    int dataTop = browseInfo(*w).dataTop;
    EXPECT_EQ(dataTop, fixed ? 5 : 7);
    EXPECT_EQ(k.rowText(dataTop - 2).substr(static_cast<std::size_t>(w->left + 1), 3), "Cod");
    hfDown(k.tk, *w);
    EXPECT_EQ(k.rowText(dataTop + 1).substr(static_cast<std::size_t>(w->left + 1), 3), "A02");
    k.tk.endWindow(w);
  }
}

// Alt-T on a numeric column totals it; on another column without an X_CONT
// command it beeps.
TEST(Browse, AltTTotalsANumericColumnElseBeeps) {
  BrowseKit k;
  Fixture f;
  auto w = itemBrowse(k, f);
  std::string shown;
  k.tk.hooks().idle = [&](std::string_view) {
    if (++k.waits > 5000) throw std::runtime_error("browse loop never ended");
    for (int r = 0; r <= k.term.maxRow(); ++r) shown += k.rowText(r) + "\n";
  };
  k.keys({key::alt('T'), key::CtrlRight, key::CtrlRight, key::alt('T'), ' ', key::Esc});
  k.tk.popupWindow(w);
  EXPECT_EQ(k.beeps(), 1);
  EXPECT_NE(shown.find("TOTAL:"), std::string::npos);
}

// The bottom line names the keys the browse has; Shift-F1 pages through
// the exit keys, the browse's own keys and the function keys.
TEST(Browse, BottomLineAndKeyHelp) {
  BrowseKit k;
  Fixture f;
  auto w = itemBrowse(k, f);
  k.tk.begWindow(w);
  EXPECT_NE(k.rowText(k.tk.maxRow()).find("Shift F1-ajutor, F1-ajutor filtru, ESC-revenire"),
            std::string::npos);
  k.tk.endWindow(w);
  k.tk.setExitKey(w.get(), Key{key::Enter, text::kEnterBrowse,
                               [](Toolkit&, const KeyCall&) { return Value::logical(true); }});
  std::string shown;
  k.tk.hooks().idle = [&](std::string_view) {
    if (++k.waits > 5000) throw std::runtime_error("browse loop never ended");
    for (int r = 0; r <= k.term.maxRow(); ++r) shown += k.rowText(r) + "\n";
  };
  // The page list, its second page, back to the browse, out.
  k.keys({key::ShiftF1, key::Down, key::Enter, key::Esc, key::Esc});
  EXPECT_FALSE(k.tk.popupWindow(w).logical());
  EXPECT_NE(shown.find("Shift F1-ajutor, F1-ajutor filtru, ENTER-acceptare, ESC-revenire"),
            std::string::npos);
  EXPECT_NE(shown.find("Taste de navigare si selectare in fisier"), std::string::npos);
  EXPECT_NE(shown.find("Alt T      - continut coloana selectata"), std::string::npos);
  EXPECT_EQ(k.vb->scriptLeft(), 0u);
}

// The item browse at column 50: Cod (the key, kept), Denumire and
// Cantitate take 40 columns where the frame holds 28.
WindowRef wideBrowse(BrowseKit& k, Fixture& f) {
  std::vector<FColumn> cols{
      fieldColumn(*f.t, "Cod   ", "CODE", hFcar, 1),
      fieldColumn(*f.t, "Denumire            ", "NAME", hFname),
      newFColumn(
          "   Cantitate", [t = f.t.get()] { return t->get(3); }, "99999.99", "", hFnum)};
  return newFileWindow(k.tk, "", 2, 50, 14, std::nullopt, std::nullopt, Value(), std::move(cols),
                       *f.t);
}

// What the wide browse shows inside its frame: the headings, the first
// data row; the frame's right edge on both rows.
struct WideView {
  std::string heading, row;
  bool edges = false;
};
WideView wideView(BrowseKit& k) {
  const std::string h = k.rowText(3), r = k.rowText(5);
  return {h.substr(51, 28), r.substr(51, 28),
          static_cast<unsigned char>(h[79]) == 0xB3 && static_cast<unsigned char>(r[79]) == 0xB3};
}

// A browse wider than its window pans by whole columns, the key column
// kept: Left and Right by a column in a pick list (a beep at either end),
// Ctrl-Left and Ctrl-Right as they move the active column past the edge.
TEST(Browse, AWideBrowsePansByColumnsKeepingTheKey) {
  BrowseKit k;
  Fixture f;
  auto w = wideBrowse(k, f);
  k.tk.begWindow(w);
  WideView v = wideView(k);
  EXPECT_EQ(v.heading,
            "Cod   \xB3"
            "Denumire             ");
  EXPECT_EQ(v.row, "A01    Produs A01           ");
  EXPECT_TRUE(v.edges);
  struct Step {
    int key;
    const char* heading;
    int active, beeps;
  } steps[] = {{key::Right, "Cod   \xB3   Cantitate", 1, 0},
               {key::Right, "Cod   \xB3   Cantitate", 1, 1},
               {key::Left,
                "Cod   \xB3"
                "Denumire             ",
                1, 1},
               {key::Left,
                "Cod   \xB3"
                "Denumire             ",
                1, 2},
               {key::CtrlRight,
                "Cod   \xB3"
                "Denumire             ",
                2, 2},
               {key::CtrlRight, "Cod   \xB3   Cantitate", 3, 2},
               {key::CtrlLeft,
                "Cod   \xB3"
                "Denumire             ",
                2, 2}};
  k.vb->clearTones();
  for (const Step& st : steps) {
    k.keys({st.key, key::Esc});
    k.tk.runWindow();
    v = wideView(k);
    EXPECT_EQ(v.heading.substr(0, std::string(st.heading).size()), st.heading) << st.key;
    EXPECT_TRUE(v.edges) << st.key;
    EXPECT_EQ(browseInfo(*w).activeColumn, st.active) << st.key;
    EXPECT_EQ(k.beeps(), st.beeps) << st.key;
  }
  // Panned, a row shows the key and the quantity.
  k.keys({key::Right, key::Esc});
  k.tk.runWindow();
  v = wideView(k);
  EXPECT_EQ(v.row.substr(0, 3), "A01");
  EXPECT_NE(v.row.find("100.00"), std::string::npos) << v.row;
  EXPECT_EQ(v.row.find("Produs"), std::string::npos) << v.row;
  k.tk.endWindow(w);
}

// Inside a table screen Left and Right move the bar, but at the edge of a
// wide browse: the active column at the right edge with columns past it
// pans to the next one; at the left edge of a pan, back.
TEST(Browse, AWideBrowseInATableScreenPansOnlyAtTheEdge) {
  BrowseKit k;
  Fixture f;
  auto w = wideBrowse(k, f);
  auto bar = newMenuBar(k.tk, "", 1, 0, k.tk.maxCol(), std::nullopt, Value::chr("MENU"),
                        {newBCmd("Adaugare"), newBCmd("Modificare"), newBCmd("Stergere")});
  std::vector<std::string> headings;
  k.tk.hooks().idle = [&](std::string_view) {
    if (++k.waits > 5000) throw std::runtime_error("browse loop never ended");
    headings.push_back(k.rowText(3).substr(51, 28));
  };
  // To the browse; Ctrl-Right to Denumire; Right pans to Cantitate; Left
  // back; Left again moves the bar (to Stergere); Esc.
  k.keys({key::Down, key::CtrlRight, key::Right, key::Left, key::Left, key::Esc});
  (void)fileMenu(k.tk, w, bar);
  EXPECT_EQ(menuBarChoice(*bar).first, 3);
  const std::string panned = std::string("Cod   \xB3   Cantitate") + std::string(9, ' ');
  EXPECT_NE(std::find(headings.begin(), headings.end(), panned), headings.end());
  EXPECT_EQ(browseInfo(*w).activeColumn, 2);
  EXPECT_EQ(k.vb->scriptLeft(), 0u);
}

// A column that does not fit whole before the frame is not drawn at all,
// neither its heading nor its bar nor a part of its figures; the pan brings
// it in whole. A figure wider than its column is starred, never cut.
TEST(Browse, AColumnIsDrawnWholeOrNotAtAll) {
  // Cod and Denumire take 28 columns; Cantitate needs 12 more.
  struct Case {
    int room;
    bool shown;
  } cases[] = {{40, true}, {39, false}, {30, false}, {28, false}, {27, false}};
  for (const Case& c : cases) {
    BrowseKit k;
    Fixture f;
    // Against the screen's right edge, so that the window cannot widen.
    const int left = 78 - c.room;
    auto w = newFileWindow(k.tk, "", 2, left, 14, 79, std::nullopt, Value(), itemColumns(f), *f.t);
    k.tk.begWindow(w);
    const auto inside = static_cast<std::size_t>(left + 1);
    const std::string head = k.rowText(3).substr(inside, static_cast<std::size_t>(c.room));
    const std::string row = k.rowText(5).substr(inside, static_cast<std::size_t>(c.room));
    EXPECT_EQ(head.find("Cant") != std::string::npos, c.shown) << c.room << " " << head;
    // Past Denumire: the figure whole, or nothing.
    const std::string past = row.size() > 27 ? row.substr(27) : "";
    if (c.shown) {
      EXPECT_EQ(past, "   100.00    ") << c.room;
    } else {
      EXPECT_EQ(past.find_first_not_of(' '), std::string::npos) << c.room << " [" << past << "]";
    }
    const std::vector<ShownColumn> cols = shownColumns(*w);
    EXPECT_EQ(cols.size(), c.shown ? 3u : 2u) << c.room;
    if (!c.shown) {
      // Panned, Cantitate shows whole beside the key.
      k.keys({key::Right, key::Esc});
      k.tk.runWindow();
      EXPECT_NE(k.rowText(5).find("A01      100.00"), std::string::npos) << c.room;
      EXPECT_NE(k.rowText(3).find("   Cantitate"), std::string::npos) << c.room;
    }
    k.tk.endWindow(w);
  }
  // Wider than its heading a figure shows as stars.
  BrowseKit k;
  Fixture f;
  std::vector<FColumn> cols{fieldColumn(*f.t, "Cod   ", "CODE", hFcar, 1),
                            newFColumn(
                                "Cant", [t = f.t.get()] { return t->get(3); }, "99999.99")};
  auto w = newFileWindow(k.tk, "", 2, 5, 14, std::nullopt, std::nullopt, Value(), cols, *f.t);
  k.tk.begWindow(w);
  EXPECT_NE(k.rowText(5).find("A01    ****"), std::string::npos) << k.rowText(5);
  k.tk.endWindow(w);
}

// A current record another workstation deleted: the browse moves on to the
// next passing record, or back to the previous one at the end.
// A record added at the end and shown with hfRefrPos fills the window from
// above, where it used to show alone with the row before it.
TEST(Browse, RecordPlacedNearTheEndFillsTheWindow) {
  BrowseKit k;
  Fixture f;
  auto w = itemBrowse(k, f);  // 7 visible rows
  k.tk.begWindow(w);
  hfDown(k.tk, *w);  // highlight on row 2
  ASSERT_TRUE(f.t->append().ok());
  f.t->put(1, Value::chr("C03"));
  f.t->flush();
  std::uint32_t added = f.t->recNo();
  hfRefrPos(k.tk, *w, added);
  auto info = browseInfo(*w);
  EXPECT_EQ(info.record, added);
  EXPECT_EQ(info.rows.size(), 7u);
  EXPECT_EQ(info.highlight, 7);
  EXPECT_EQ(codeAt(f, info.rows.front()), "B05");  // B07 is deleted
  // In the middle it keeps its row.
  f.t->goTop();
  std::uint32_t a05 = 0;
  for (; !f.t->eof(); f.t->skip(1))
    if (codeAt(f, f.t->recNo()) == "A05") a05 = f.t->recNo();
  hfHome(k.tk, *w);
  hfDown(k.tk, *w);
  hfRefrPos(k.tk, *w, a05);
  info = browseInfo(*w);
  EXPECT_EQ(info.highlight, 2);
  EXPECT_EQ(codeAt(f, info.rows.front()), "A04");
  k.tk.endWindow(w);
}

// The last record edited and shown again with hfRefrPos stays where End put
// it, the empty row below it kept: the rows do not move on the screen.
TEST(Browse, LastRecordRefreshedInPlaceKeepsItsRows) {
  BrowseKit k;
  Fixture f;
  auto w = itemBrowse(k, f);
  k.tk.begWindow(w);
  hfEnd(k.tk, *w);
  const BrowseInfo before = browseInfo(*w);
  ASSERT_EQ(before.highlight, before.visible - 1);
  std::string screen;
  for (int r = 0; r <= k.term.maxRow(); ++r) screen += k.rowText(r) + "\n";
  hfRefrPos(k.tk, *w, before.record);
  const BrowseInfo after = browseInfo(*w);
  EXPECT_EQ(after.highlight, before.highlight);
  EXPECT_EQ(after.rows, before.rows);
  std::string again;
  for (int r = 0; r <= k.term.maxRow(); ++r) again += k.rowText(r) + "\n";
  EXPECT_EQ(again, screen);
  k.tk.endWindow(w);
}

// A browse as wide as the screen, drawn again at each new width: its
// buttons stay centred on the bottom row, from "Help" on, wider and back.
TEST(Browse, ResizedScreenKeepsTheWholeButtonRow) {
  BrowseKit k(true);
  Fixture f;
  auto w =
      newFileWindow(k.tk, "", 2, 0, 14, k.tk.maxCol(), std::nullopt, Value(), itemColumns(f), *f.t);
  k.tk.begWindow(w);
  k.tk.pMessMZone(*w->zones, w.get());
  const std::string before = k.rowText(k.term.maxRow());
  ASSERT_EQ(before.find_first_not_of(' '), before.find(" Help ") + 1);
  for (int cols : {132, 80}) {
    k.vb->resizeTo(25, cols);
    EXPECT_EQ(k.tk.inkey(0.1), 0);
    k.tk.pMessMZone(*w->zones, w.get());
    const std::string row = k.rowText(k.term.maxRow());
    EXPECT_EQ(row.find_first_not_of(' '), row.find(" Help ") + 1) << cols << ": " << row;
  }
  EXPECT_EQ(k.rowText(k.term.maxRow()), before);
  k.tk.endWindow(w);
}

// A browse down to the rows above the message line follows the screen's
// height: grown, it shows as many rows as it now has room for; shrunk, its
// rows stay inside its frame (the bottom line whole).
TEST(Browse, AResizedBrowseShowsTheRowsItsWindowHolds) {
  for (int rows : {43, 25}) {
    BrowseKit k;
    Fixture f;
    const int opened = rows == 43 ? 25 : 43;
    k.vb->resizeTo(opened, 80);
    EXPECT_EQ(k.tk.inkey(0.1), 0);
    auto w = newFileWindow(k.tk, "", 2, 0, k.tk.maxRow() - 2, k.tk.maxCol(), std::nullopt, Value(),
                           itemColumns(f), *f.t);
    k.tk.begWindow(w);
    k.vb->resizeTo(rows, 80);
    EXPECT_EQ(k.tk.inkey(0.1), 0);
    ASSERT_EQ(w->bottom, rows - 3);
    // As many as a browse opened at this size shows.
    const int room = w->bottom - w->top - 5;
    EXPECT_EQ(static_cast<int>(browseInfo(*w).rows.size()), std::min(room, 19)) << opened;
    const std::string line = k.rowText(w->bottom);
    EXPECT_EQ(line.find(' '), std::string::npos) << opened << ": " << line;
    EXPECT_EQ(line.front(), '\xC0') << opened;
    k.tk.endWindow(w);
  }
}

TEST(Browse, RefrCurrentLeavesADeletedRecord) {
  BrowseKit k;
  Fixture f;
  auto w = itemBrowse(k, f);
  k.tk.begWindow(w);
  hfDown(k.tk, *w);
  hfDown(k.tk, *w);
  std::uint32_t a03 = browseInfo(*w).record;
  f.t->goTo(a03);
  f.t->deleteRecord();
  f.t->flush();
  hfRefrCurrent(k.tk, *w);
  auto info = browseInfo(*w);
  EXPECT_EQ(codeAt(f, info.record), "A04");
  EXPECT_EQ(info.highlight, 3);
  EXPECT_EQ(std::count(info.rows.begin(), info.rows.end(), a03), 0);
  hfEnd(k.tk, *w);
  std::uint32_t c02 = browseInfo(*w).record;
  f.t->goTo(c02);
  f.t->deleteRecord();
  f.t->flush();
  hfRefrCurrent(k.tk, *w);
  EXPECT_EQ(codeAt(f, browseInfo(*w).record), "C01");
  k.tk.endWindow(w);
}

TEST(BrowseFilters, MatchCases) {
  struct C {
    bool (*fn)(const Value&, const std::string&);
    Value v;
    const char* filter;
    bool pass;
  };
  const C cases[] = {
      {hFnum, Value::num(1000), "1000", true},       {hFnum, Value::num(999), "1000", false},
      {hFnum, Value::num(1001), ">1000", true},      {hFnum, Value::num(-1), "<0", true},
      {hFnum, Value::num(5), "#5", false},           {hFnum, Value::num(7), ">", true},
      {hFnum, Value::num(1), "a1", false},           {hFcar, Value::chr("ABC"), "A*C", true},
      {hFcar, Value::chr("A C"), "A#", false},       {hFcar, Value::chr("AXC"), "A#", true},
      {hFeqne, Value::chr("AB  "), "=AB", true},     {hFeqne, Value::chr("ABC "), "=AB", false},
      {hFeqne, Value::chr("ABC "), "#AB", true},     {hFeqne, Value::chr("ABC"), "AB", true},
      {hFname, Value::chr("Pix rosu"), "ROS", true}, {hFname, Value::chr("Pix rosu"), "#x", false},
      {hFname, Value::chr("Pix rosu"), "=x", true},  {hFdot, Value::chr("A1B2"), "A.B", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.fn(c.v, c.filter), c.pass) << c.filter << " " << c.v.str();
}

TEST(BrowseFilters, NextStrCarries) {
  EXPECT_EQ(nextStr("AB"), "AC");
  EXPECT_EQ(nextStr(std::string("A\xFF")), "B");
  EXPECT_EQ(nextStr(std::string("\xFF")), "");
}

}  // namespace
}  // namespace qv::ui
