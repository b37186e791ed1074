// The browse functions as formulas call them: a browse positioned and drawn
// through HF_ functions, F4 and Shift-F4 stuffing the browse's keys, Alt-T
// running the X_CONT command, the pick lists typing their choice.
#include <gtest/gtest.h>

#include "core/core_state.h"
#include "platform/table/test_util.h"
#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"
#include "ui/bindings/formula_testkit.h"
#include "ui/bindings/register_forms.h"
#include "ui/browse/browse.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/testkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::ui {
namespace {

using table::testing::fld;

struct BrowseFormulas : FormulaKit {
  BrowseFormulas() { openItems(); }
  // ART (CODE C4, NAME C20, QTY N6): A1, B2, B3, C4 open in area 1.
  void openItems() {
    std::string path = dir.file("ART.DBF");
    EXPECT_TRUE(
        table::Table::create(Env::posix(), path,
                             {fld("CODE", 'C', 4), fld("NAME", 'C', 20), fld("QTY", 'N', 6)})
            .ok());
    CoreState& s = coreState(rt);
    s.areas.select(1);
    EXPECT_TRUE(s.areas.use(path, "art", {false, false}).ok());
    t = s.areas.table();
    int n = 0;
    for (const char* c : {"A1", "B2", "B3", "C4"}) {
      EXPECT_TRUE(t->append().ok());
      t->put(1, Value::chr(c));
      t->put(2, Value::chr(std::string("Articol ") + c));
      t->put(3, Value::num(++n * 10, 6, 0));
    }
    t->unlockAll();
    t->goTop();
  }
  // A browse B over ART: code (filter preset), name, quantity.
  void makeBrowse(const char* codeFilter) {
    rt.setVar("B", eval(std::string("H_NEWFILEWINDOW('', 2, 5, 15, NIL, NIL, NIL, "
                                    "{H_NEWFCOLUMN('Cod ', {|| CODE}, NIL, '', "
                                    "{|v, f| H_FDOT(v, f)}, '") +
                        codeFilter +
                        "'), H_NEWFCOLUMN('Denumire            ', {|| NAME}, NIL, '', "
                        "{|v, f| H_FNAME(v, f)}), "
                        "H_NEWFCOLUMN('Cantit', {|| QTY}, '999999', '', {|v, f| H_FNUM(v, f)})}, "
                        "{NIL, 1, 1, NIL})"));
  }
  int beeps() const {
    int n = 0;
    for (const auto& tone : vb->tones()) n += tone.hz == 150;
    return n;
  }
  std::vector<int> stuffed() {
    std::vector<int> out;
    while (auto k = tk->term().peek()) {
      out.push_back(*k);
      tk->term().read(0);
    }
    return out;
  }
  table::Table* t = nullptr;
};

// A caller's own loop over a browse: positioning over the filters, drawing
// and the column choice through the HF_ functions.
TEST_F(BrowseFormulas, PositioningAndDrawingThroughHfFunctions) {
  makeBrowse("B");
  eval("H_BEGWINDOW(B)");
  EXPECT_TRUE(eval("HF_STABILIZE(B, .T.)").logical());
  EXPECT_EQ(eval("B[13][3]").num(), 1);
  EXPECT_TRUE(eval("HF_GOTOP(B)").logical());
  EXPECT_EQ(t->recNo(), 2u);
  EXPECT_EQ(eval("HF_SKIP(5, B)").num(), 1);  // B3 only
  EXPECT_EQ(t->recNo(), 3u);
  EXPECT_EQ(eval("HF_SKIP(1, B)").num(), 0);
  EXPECT_TRUE(eval("HF_FILTER(B, .F.)").logical());
  t->goTo(4);
  EXPECT_FALSE(eval("HF_FILTER(B, .T.)").logical());
  EXPECT_TRUE(eval("HF_GOBOTTOM(B)").logical());
  EXPECT_EQ(t->recNo(), 3u);
  EXPECT_FALSE(eval("HF_BOF(B)").logical());  // no index range: the table's ends only
  EXPECT_FALSE(eval("HF_EOF(B)").logical());

  // The highlight row lit and unlit.
  int row = browseInfo(*windowOf(rt.getVar("B"))).dataTop;
  auto attr = [&] { return tk->term().cell(row, 6).attr; };
  term::Attr lit = attr();
  eval("HF_DEHILITE(B)");
  EXPECT_NE(attr(), lit);
  eval("HF_HILITE(B)");
  EXPECT_EQ(attr(), lit);
  // HF_PUTLINE draws the table's record on a row.
  t->goTo(3);
  eval("HF_PUTLINE(B, 2)");
  EXPECT_EQ(tk->term().cells().rowText(row + 1).substr(6, 2), "B3");

  EXPECT_EQ(eval("HF_NEXTCOL(1, B)").num(), 2);
  EXPECT_EQ(eval("HF_NEXTCOL(-1, B)").num(), 1);
  EXPECT_EQ(eval("HF_SAMECOL(B)").num(), 1);
  eval("HF_REFRFILT(B)");
  EXPECT_EQ(tk->term().cells().rowText(14).substr(6, 1), "B");  // the filter line
  eval("H_ENDWINDOW(B)");

  // A window that is no browse beeps.
  vb->clearTones();
  eval("HF_GOTOP(NIL)");
  EXPECT_EQ(beeps(), 1);
}

// F4 and Shift-F4 hand Ctrl-T and Alt-T to an active browse or menu bar
// and beep elsewhere; as global keys they total the active column.
TEST_F(BrowseFormulas, SumColAndContColStuffTheBrowseKeys) {
  EXPECT_FALSE(eval("H_SUMCOL()").logical());
  EXPECT_TRUE(stuffed().empty());
  EXPECT_EQ(beeps(), 1);

  makeBrowse("");
  eval("H_BEGWINDOW(B)");
  EXPECT_TRUE(eval("H_SUMCOL()").logical());
  EXPECT_TRUE(eval("H_CONTCOL()").logical());
  EXPECT_EQ(stuffed(), (std::vector<int>{532, 276}));

  tk->setGlobalKey(Key{key::F4, "", [this](Toolkit&, const KeyCall&) {
                         std::vector<Value> none;
                         return rt.callFunction("H_SUMCOL", none);
                       }});
  std::string shown;
  tk->hooks().idle = [&](std::string_view) {
    for (int r = 0; r <= tk->maxRow(); ++r) shown += tk->term().cells().rowText(r) + "\n";
  };
  vb->keys({key::F4, ' ', key::Esc});
  eval("RUNFILEWINDOW(B)");
  EXPECT_NE(shown.find("Numar articole selectate:           4"), std::string::npos);
  eval("H_ENDWINDOW(B)");
}

// Alt-T on a text column runs X_CONT when the command table lists it; the
// command finds the browse as the active window.
TEST_F(BrowseFormulas, AltTRunsTheContentsCommand) {
  int runs = 0;
  bool sawBrowse = false;
  rt.registry().addCallable("GCMD_LIST", [](Runtime&, Args& a) {
    bool ours = a[0].isText() && a[0].str() == "X_CONT";
    return ours ? Value::array({Value::array({Value::chr("X_CONT"), Value::chr("Continut")})})
                : Value::array(std::vector<Value>{});
  });
  rt.registry().addCallable("GCMD_EXEC", [&](Runtime&, Args& a) {
    ++runs;
    WindowRef w = tk->activeWindow();
    sawBrowse = w && w->has('f') && a[0].str() == "X_CONT";
    return Value::logical(true);
  });
  rt.clearCache();
  makeBrowse("");
  vb->keys({key::alt('T'), key::Esc});
  eval("H_POPUPWINDOW(B)");
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(sawBrowse);
  EXPECT_EQ(beeps(), 0);
}

// The pick lists type the chosen value into the window that asked: a
// browse gets Ctrl-Y and the value, a form also Enter.
TEST_F(BrowseFormulas, PickListsTypeTheChoiceIntoTheAskingWindow) {
  makeBrowse("");
  eval("H_BEGWINDOW(B)");
  vb->keys({key::Down, key::Enter});
  rt.setVar("N", Value::num(0));
  EXPECT_TRUE(eval("H_HLIST(3, 3, NIL, 'Cod ?', {{'Alfa', 'A1', NIL, 'a'}, "
                   "{'Beta', 'B2', NIL, 'b'}}, @N)")
                  .logical());
  EXPECT_EQ(rt.getVar("N").num(), 2);
  EXPECT_EQ(stuffed(), (std::vector<int>{key::CtrlY, 'B', '2'}));
  vb->keys({'n'});
  EXPECT_TRUE(eval("H_HLOGIC(3, 3, B[12][1])").logical());
  EXPECT_EQ(stuffed(), (std::vector<int>{key::CtrlY, 'N'}));
  vb->keys({key::Esc});
  EXPECT_FALSE(eval("H_HLOGIC(3, 3)").logical());
  EXPECT_TRUE(stuffed().empty());
  eval("H_ENDWINDOW(B)");
}

// A left click or a double click on a choice of a pick list chooses it, as
// in every pull-down: with the toolkit's own list and with the menus' one.
TEST_F(BrowseFormulas, PickListsTakeAClickOnAChoice) {
  vb->setMouse(true);
  makeBrowse("");
  eval("H_BEGWINDOW(B)");
  int clickCode = key::LeftDown;
  tk->hooks().idle = [&](std::string_view s) {
    if (s != "<" || vb->scriptLeft() > 0) return;
    for (int row = 0; row <= tk->maxRow(); ++row) {
      std::string text = tk->term().cells().rowText(row);
      if (auto col = text.find("Beta"); col != std::string::npos) {
        vb->click(clickCode, row, static_cast<int>(col) + 1);
        return;
      }
      if (auto col = text.find("N - nu"); col != std::string::npos) {
        vb->click(clickCode, row, static_cast<int>(col) + 1);
        return;
      }
    }
    throw std::runtime_error("no pick list on the screen");
  };
  for (bool menus : {false, true}) {
    if (menus) installMenuPullDown(*tk);
    for (int code : {key::LeftDown, key::LeftDouble}) {
      SCOPED_TRACE(std::to_string(menus) + " " + std::to_string(code));
      clickCode = code;
      rt.setVar("N", Value::num(0));
      EXPECT_TRUE(eval("H_HLIST(3, 3, NIL, 'Cod ?', {{'Alfa', 'A1', NIL, 'a'}, "
                       "{'Beta', 'B2', NIL, 'b'}}, @N)")
                      .logical());
      EXPECT_EQ(rt.getVar("N").num(), 2);
      EXPECT_EQ(stuffed(), (std::vector<int>{key::CtrlY, 'B', '2'}));
      EXPECT_TRUE(eval("H_HLOGIC(3, 3)").logical());
      EXPECT_EQ(stuffed(), (std::vector<int>{key::CtrlY, 'N'}));
    }
  }
  eval("H_ENDWINDOW(B)");
}

// "~" in H_FCAR with a key keeps the leaf codes of a code tree. The test
// runs inside the browse's walk over the table, so the next key comes from
// the index without moving the table; the table's own filter does not hide
// a child (111 keeps 11 from being a leaf) and a deleted child does (21).
TEST_F(BrowseFormulas, FcarTildeKeepsTheLeafCodes) {
  std::string path = dir.file("TREE.DBF");
  ASSERT_TRUE(table::Table::create(Env::posix(), path, {fld("CODE", 'C', 4)}).ok());
  CoreState& cs = coreState(rt);
  cs.areas.select(2);
  ASSERT_TRUE(cs.areas.use(path, "tree", {false, false}).ok());
  table::Table& tree = *cs.areas.table();
  for (const char* c : {"2", "111", "1", "21", "12", "11"}) {
    ASSERT_TRUE(tree.append().ok());
    tree.put(1, Value::chr(c));
  }
  ASSERT_TRUE(tree.goTo(4).ok());
  ASSERT_TRUE(tree.deleteRecord().ok());
  ASSERT_TRUE(tree.createIndex(dir.file("TREE.NTX"), "CODE").ok());
  tree.unlockAll();
  struct Case {
    const char* filter;
    bool hide111;  // a table filter hides 111
    std::vector<std::uint32_t> rows;
  } cases[] = {{"~", false, {2, 5, 1}},
               {"~1", false, {2, 5}},
               {"~", true, {5, 1}},
               {"1", false, {3, 6, 2, 5}},  // without "~" a prefix match
               {"~3", false, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    if (c.hide111)
      tree.setFilter([&tree] { return tree.get(1).str() != "111 "; }, "CODE # '111'");
    else
      tree.clearFilter();
    ASSERT_TRUE(tree.goTop().ok());
    rt.setVar("B", eval(std::string("H_NEWFILEWINDOW('', 2, 5, 15, NIL, NIL, NIL, "
                                    "{H_NEWFCOLUMN('Cod ', {|| CODE}, NIL, '', "
                                    "{|v, f| H_FCAR(v, f, {|| CODE}, 1)}, '") +
                        c.filter + "')}, {NIL, 1, 1, NIL})"));
    eval("H_BEGWINDOW(B)");
    EXPECT_EQ(browseInfo(*windowOf(rt.getVar("B"))).rows, c.rows);
    eval("H_ENDWINDOW(B)");
  }
  tree.clearFilter();
  // Without a key "~" is an ordinary character; a lone "~" lets all through.
  EXPECT_TRUE(eval("H_FCAR('1   ', '~')").logical());
  EXPECT_FALSE(eval("H_FCAR('1   ', '~1')").logical());
}

}  // namespace
}  // namespace qv::ui
