#include "ui/browse/tablebrowse.h"

#include <gtest/gtest.h>

#include "core/core_state.h"
#include "platform/table/test_util.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/form/parts_testkit.h"
#include "ui/toolkit/testkit.h"

namespace qv::ui {
namespace {

using table::testing::Child;
using table::testing::TempDir;

// Parts: three records P01..P03.
std::string makeParts(TempDir& dir) {
  return makePartsTable(dir, {{"P01", "Piesa 1"}, {"P02", "Piesa 2"}, {"P03", "Piesa 3"}});
}

std::string nameOf(const std::string& path, std::uint32_t rec) {
  auto t = openShared(path);
  t->goTo(rec);
  std::string n = t->get(2).str();
  return rtrimBlanks(n);
}

struct EditKit : TestKit {
  EditKit() {
    tk.hooks().idle = [this](std::string_view) {
      if (++waits > 5000) throw std::runtime_error("browse loop never ended");
      for (int r = 0; r <= term.maxRow(); ++r) shown += rowText(r) + "\n";
    };
  }
  void keys(std::initializer_list<int> codes) {
    for (int c : codes) vb->push(term::Event{c});
  }
  // On the screen now or at any key wait so far.
  bool seen(const std::string& s) const {
    for (int r = 0; r <= term.maxRow(); ++r)
      if (rowText(r).find(s) != std::string::npos) return true;
    return shown.find(s) != std::string::npos;
  }
  int waits = 0;
  std::string shown;
};

Value list(std::vector<Value> v) {
  return Value::array(std::move(v));
}

TEST(TableBrowse, ColumnListsAreCompletedOrRefused) {
  TempDir dir;
  auto t = openShared(makeParts(dir));
  std::vector<TableColumn> c;
  ASSERT_TRUE(completeColumns(Value(), *t, &c));
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[2].field, "NB_UPD");
  EXPECT_EQ(c[2].mode, 'V');

  ASSERT_TRUE(completeColumns(
      list({Value::chr("code"), list({Value::chr("NAME"), Value::chr("Denumire"), Value::chr("M")}),
            list({Value::chr("NB_UPD"), Value(), Value::chr("")})}),
      *t, &c));
  EXPECT_EQ(c[0].field, "CODE");
  EXPECT_EQ(c[0].heading, "CODE");
  EXPECT_EQ(c[1].heading, "Denumire");
  EXPECT_TRUE(c[1].editable());  // "M" acts as "E"
  EXPECT_FALSE(c[2].editable());

  for (const Value& bad :
       {list({Value::num(1)}), list({list({})}), list({list({Value::num(1), Value::chr("x")})}),
        list({list({Value::chr("CODE"), Value::num(3)})}),
        list({list({Value::chr("CODE"), Value(), Value::logical(true)})})})
    EXPECT_FALSE(completeColumns(bad, *t, &c));
}

struct PathLog {
  std::string calls;
  RowEditPath path() {
    RowEditPath p;
    p.access = [this] { return calls += 'a', true; };
    p.lock = [this] { return calls += 'l', true; };
    p.log = [this](char w) { return calls += w, true; };
    return p;
  }
};

std::vector<TableColumn> editableName(table::Table& t) {
  std::vector<TableColumn> c;
  completeColumns(list({Value::chr("CODE"), list({Value::chr("NAME"), Value(), Value::chr("E")}),
                        Value::chr("NB_UPD")}),
                  t, &c);
  return c;
}

// Enter on the second row, a new name, Ctrl-W: saved through the whole path
// (gate, lock, log around the change) with the counter raised; a second edit
// left with Esc writes nothing; the browse shows the new name.
TEST(TableBrowse, RowEditSavesThroughTheEditPathAndEscWritesNothing) {
  TempDir dir;
  std::string path = makeParts(dir);
  auto t = openShared(path);
  EditKit k;
  PathLog pl;
  k.keys({key::Down, key::Enter, key::CtrlY});
  k.vb->type("Surub M8");
  k.keys({key::ctrl('W'), key::Down, key::Enter, key::CtrlY});
  k.vb->type("Alt nume");
  k.keys({key::Esc});
  k.vb->push(term::Event{0}, 1500);  // nothing pressed during the warning
  k.keys({key::Esc});
  t->goTop();
  ASSERT_TRUE(
      tableBrowse(k.tk, *t, editableName(*t), pl.path(), "", 2, 5, 12, std::nullopt, Value()));
  EXPECT_EQ(pl.calls, "al<>a");
  EXPECT_EQ(nameOf(path, 2), "Surub M8");
  EXPECT_EQ(nameOf(path, 3), "Piesa 3");
  auto c = openShared(path);
  c->goTo(2);
  EXPECT_EQ(c->get(3).num(), 1);
  EXPECT_FALSE(c->isLocked(2));
}

// View-only columns give no edit key; a refused gate opens no editor.
TEST(TableBrowse, ViewOnlyOrRefusedGateEditsNothing) {
  TempDir dir;
  std::string path = makeParts(dir);
  auto t = openShared(path);
  {
    EditKit k;
    PathLog pl;
    std::vector<TableColumn> view;
    completeColumns(Value(), *t, &view);
    k.keys({key::Enter, key::Esc});
    ASSERT_TRUE(tableBrowse(k.tk, *t, view, pl.path(), "", 2, 5, 12, std::nullopt, Value()));
    EXPECT_EQ(pl.calls, "");
  }
  {
    EditKit k;
    PathLog pl;
    auto p = pl.path();
    p.access = [&] { return pl.calls += 'a', false; };
    k.keys({key::Enter, key::CtrlY, 'X', key::ctrl('W'), key::Esc});
    ASSERT_TRUE(tableBrowse(k.tk, *t, editableName(*t), p, "", 2, 5, 12, std::nullopt, Value()));
    EXPECT_EQ(pl.calls, "a");
  }
  EXPECT_EQ(nameOf(path, 1), "Piesa 1");
}

// Another process saves the record while this one edits the row: this save
// is refused with the message and the other one survives.
TEST(TableBrowse, AnotherWorkstationsSaveIsNeverOverwritten) {
  TempDir dir;
  std::string path = makeParts(dir);
  Child other([&](Child& c) {
    if (c.await() != 'g') return 2;
    auto mine = openShared(path);
    mine->goTo(1);
    if (!mine->lockRecord(1).ok()) return 3;
    mine->put(2, Value::chr("Salvat de altul"));
    mine->put(3, Value::num(mine->get(3).num() + 1, 3, 0));
    mine->flush();
    mine->unlockRecord(1);
    mine->close();
    c.tell('d');
    return 0;
  });
  auto t = openShared(path);
  EditKit k;
  PathLog pl;
  auto p = pl.path();
  p.lock = [&] {
    other.send('g');
    return other.receive() == 'd';
  };
  k.keys({key::Enter, key::CtrlY});
  k.vb->type("Editat aici");
  k.keys({key::ctrl('W')});
  bool refused = false;
  k.tk.hooks().idle = [&](std::string_view) {
    refused = refused || k.seen("Modificari de alt utilizator. MODIFICARE ABANDONATA !");
    if (++k.waits > 5000) throw std::runtime_error("browse loop never ended");
    if (k.vb->scriptLeft() == 0) k.vb->push(term::Event{key::Esc});
  };
  k.shown.clear();
  t->goTop();
  ASSERT_TRUE(tableBrowse(k.tk, *t, editableName(*t), p, "", 2, 5, 12, std::nullopt, Value()));
  EXPECT_EQ(other.wait(), 0);
  EXPECT_TRUE(refused);
  EXPECT_EQ(nameOf(path, 1), "Salvat de altul");
  auto c = openShared(path);
  c->goTo(1);
  EXPECT_EQ(c->get(3).num(), 1);
}

// The run-time wrapper refuses an empty work area and a malformed list.
TEST(TableBrowse, CurrentWorkAreaMustHoldATable) {
  Runtime rt;
  EditKit k;
  k.keys({key::Enter, key::Enter});
  EXPECT_FALSE(fBrowse(rt, k.tk, "", 2, 5, 12, std::nullopt, Value(), Value()));
  EXPECT_TRUE(k.seen("h_FBrose -Nu este deschis nici un fisier"));
  TempDir dir;
  std::string path = makeParts(dir);
  CoreState& s = coreState(rt);
  ASSERT_TRUE(s.areas.use(path, "PARTS", {false, false}).ok());
  EXPECT_FALSE(fBrowse(rt, k.tk, "", 2, 5, 12, std::nullopt, Value(), list({Value::num(3)})));
  EXPECT_TRUE(k.seen("eroare de structura in parametrul aColumns"));
}

// Columns wider than the screen: the window starts at the left edge and
// the first columns stay readable (the rest is clipped on the right).
TEST(TableBrowse, LayoutWiderThanTheScreenStartsAtTheLeftEdge) {
  TempDir dir;
  std::string path = makeParts(dir);
  auto t = openShared(path);
  std::vector<TableColumn> cols;
  for (int i = 0; i < 5; ++i) cols.push_back({"NAME", "Denumire" + std::to_string(i)});
  cols.insert(cols.begin(), {"CODE", "Cod"});
  EditKit k;
  k.keys({key::Esc});
  tableBrowse(k.tk, *t, cols, RowEditPath{}, "", 2, std::nullopt, 12, std::nullopt, Value());
  EXPECT_TRUE(k.seen("P01"));
}

// A row of a browse wider than its window is edited in the columns shown:
// panned to its last column (editable), Enter, a new name, Ctrl-W.
TEST(TableBrowse, APannedRowEditsTheColumnsShown) {
  TempDir dir;
  std::string path = makeParts(dir);
  auto t = openShared(path);
  std::vector<TableColumn> cols{{"CODE", "Cod"}};
  for (int i = 0; i < 4; ++i) cols.push_back({"NAME", "Denumire" + std::to_string(i)});
  cols.push_back({"NAME", "Denumire noua", 'E'});
  EditKit k;
  PathLog pl;
  k.keys({key::Right, key::Right, key::Right, key::Right, key::Enter, key::CtrlY});
  k.vb->type("Surub M8");
  k.keys({key::ctrl('W'), key::Esc});
  t->goTop();
  ASSERT_TRUE(
      tableBrowse(k.tk, *t, cols, pl.path(), "", 2, std::nullopt, 12, std::nullopt, Value()));
  EXPECT_TRUE(k.seen("Denumire noua"));
  EXPECT_EQ(nameOf(path, 1), "Surub M8");
  EXPECT_EQ(k.vb->scriptLeft(), 0u);
}

// The frame of a generic browse, corner by corner: tees where the heading
// line meets the border, junctions where the column bars meet the lines, no
// heading past the right border; a date in its narrow column with a
// two-digit year, a memo as "<memo>" or its first line.
TEST(TableBrowse, FrameWithTeesClippedHeadingsShortDatesAndMemos) {
  using table::testing::fld;
  TempDir dir;
  std::string path = dir.file("NOTE.DBF");
  ASSERT_TRUE(table::Table::create(Env::posix(), path,
                                   {fld("CODE", 'C', 6), fld("DAY", 'D', 8), fld("NOTE", 'M', 10),
                                    fld("NAME", 'C', 60), fld("NB_UPD", 'N', 3)})
                  .ok());
  {
    auto t = openShared(path);
    for (const char* memo : {"HSUBMEMO\r\n\x01\x02", "Prima linie\r\na doua"}) {
      ASSERT_TRUE(t->append().ok());
      t->put(1, Value::chr("N1"));
      t->put(2, Value::date(Date::fromYmd(2026, 12, 15)));
      t->put(3, Value::chr(memo));
      t->put(4, Value::chr("Nume"));
    }
    ASSERT_TRUE(t->unlockAll().ok());
    t->close();
  }
  auto t = openShared(path);
  std::vector<TableColumn> cols;
  ASSERT_TRUE(completeColumns(Value(), *t, &cols));
  EditKit k;
  k.keys({key::Esc});
  ASSERT_TRUE(
      tableBrowse(k.tk, *t, cols, RowEditPath{}, "", 2, std::nullopt, 20, std::nullopt, Value()));
  std::vector<std::string> rows;  // the first screen the user saw
  for (std::size_t at = 0, n = 0; n < 25 && at < k.shown.size(); ++n) {
    std::size_t nl = k.shown.find('\n', at);
    rows.push_back(k.shown.substr(at, nl - at));
    at = nl + 1;
  }
  ASSERT_EQ(rows.size(), 25u);
  // Columns at 0 (CODE), 7 (DAY), 16 (NOTE), 27 (NAME): bars at 7, 16, 27 screen columns
  // (client origin 1, offsets 0, 7, 16, 27); NAME, a text 60 wide, is cut at
  // the frame; NB_UPD, a figure, starts past the border.
  const std::string& top = rows[2];
  const std::string& head = rows[3];
  const std::string& line = rows[4];
  const std::string& bottom = rows[20];
  EXPECT_EQ(top[0], '\xDA');
  EXPECT_EQ(top[79], '\xBF');
  EXPECT_EQ(bottom[0], '\xC0');
  EXPECT_EQ(bottom[79], '\xD9');
  for (int bar : {7, 16, 27}) {
    EXPECT_EQ(top[bar], '\xC2') << bar;
    EXPECT_EQ(head[bar], '\xB3') << bar;
    EXPECT_EQ(line[bar], '\xC1') << bar;
  }
  EXPECT_EQ(line[0], '\xC3');
  EXPECT_EQ(line[79], '\xB4');
  EXPECT_EQ(head[79], '\xB3');  // the border, no heading over it
  EXPECT_NE(rows[5].find("15/12/26"), std::string::npos) << rows[5];
  EXPECT_EQ(rows[5].find("15/12/20"), std::string::npos);
  EXPECT_NE(rows[5].find("<memo>"), std::string::npos) << rows[5];
  EXPECT_NE(rows[6].find("Prima lini"), std::string::npos) << rows[6];
}

}  // namespace
}  // namespace qv::ui
