// A browse and a form built and run from formulas: the chosen record, the
// typed filter and the read values come back to the caller.
#include <gtest/gtest.h>

#include "core/core_state.h"
#include "platform/table/test_util.h"
#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"
#include "ui/register_forms.h"
#include "ui/testkit.h"
#include "ui/ui_runtime.h"

namespace qv::ui {
namespace {

using table::testing::fld;

struct FormulaWindows : ::testing::Test {
  FormulaWindows() {
    vb = new term::VirtualBackend(25, 80, false);
    tk = &attachUi(rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
    tk->hooks().fatal = [](int level, const std::string& text) { throw FatalExit(level, text); };
    tk->setColourTable(&colours);
    registerUiFunctions(rt.registry());
    registerFormFunctions(rt.registry());
    rt.clearCache();
    eval("H_LOADCOLORS('/apl', 'CULORI')");
  }
  Value eval(std::string_view text) { return rt.eval(text, Reach::Script); }
  // ART (CODE C4, NAME C20): A1, B2, C3, D4 open in area 1.
  table::Table& openItems() {
    std::string path = dir.file("ART.DBF");
    EXPECT_TRUE(
        table::Table::create(Env::posix(), path, {fld("CODE", 'C', 4), fld("NAME", 'C', 20)}).ok());
    CoreState& s = coreState(rt);
    s.areas.select(1);
    EXPECT_TRUE(s.areas.use(path, "art", {false, false}).ok());
    table::Table& t = *s.areas.table();
    for (const char* c : {"A1", "B2", "C3", "D4"}) {
      EXPECT_TRUE(t.append().ok());
      t.put(1, Value::chr(c));
      t.put(2, Value::chr(std::string("Articol ") + c));
    }
    t.unlockAll();
    t.goTop();
    return t;
  }
  Runtime rt;
  term::VirtualBackend* vb;
  Toolkit* tk;
  FixedColourTable colours{standardColourRows()};
  table::testing::TempDir dir;
};

TEST_F(FormulaWindows, BrowseMovesFiltersAndLeavesTheChosenRecord) {
  table::Table& t = openItems();
  rt.setVar("B", eval("H_NEWFILEWINDOW('', 2, NIL, 15, NIL, 'Articole', NIL, "
                      "{H_NEWFCOLUMN('Cod ', {|| CODE}, NIL, '', {|v, f| H_FDOT(v, f)}), "
                      "H_NEWFCOLUMN('Denumire            ', {|| NAME})}, {NIL, 1, 1, NIL})"));
  eval("H_SETEXITKEY(B, H_NEWKEY(13, '', {|| .T.}))");
  vb->keys({key::Down, key::Down, key::Enter});
  EXPECT_TRUE(eval("H_POPUPWINDOW(B)").logical());
  EXPECT_EQ(t.recNo(), 3u);
  EXPECT_EQ(eval("B[13][3]").num(), 3);

  // A typed filter narrows the rows; it is kept in the column record.
  eval("H_BEGWINDOW(B)");
  vb->type("b");
  vb->keys({key::Enter});
  EXPECT_TRUE(eval("RUNFILEWINDOW(B)").logical());
  EXPECT_EQ(t.recNo(), 2u);
  EXPECT_EQ(eval("B[12][1][6]").str(), "B");
  EXPECT_EQ(eval("B[13][3]").num(), 1);
  vb->keys({key::ctrl('Y'), key::Enter});  // the filter cleared: back at the first record
  EXPECT_TRUE(eval("RUNFILEWINDOW(B)").logical());
  EXPECT_EQ(t.recNo(), 1u);
  eval("HF_END(B)");
  EXPECT_EQ(t.recNo(), 4u);
  eval("HF_UP(B)");
  EXPECT_EQ(t.recNo(), 3u);
  eval("H_ENDWINDOW(B)");

  // A wrong column record ends the program.
  EXPECT_THROW(eval("H_NEWFCOLUMN(3, {|| CODE})"), FatalExit);
}

TEST_F(FormulaWindows, FormReadsTwoFieldsWithValidationAndSavesWithCtrlW) {
  rt.setVar("M1", Value::chr("   "));
  rt.setVar("M2", Value::num(0, 3, 0));
  rt.setVar("F1", eval("H_NEWGET(1, 8, 'M1', NIL, '@!', "
                       "{|v| H__(H_VALID(!EMPTY(v), 'Lipseste codul'))})"));
  rt.setVar("F2", eval("H_NEWGET(2, 8, {|x| IIF(x == NIL, M2, M2 := x)}, 'M2', '999')"));
  rt.setVar("G", eval("H_NEWGETWINDOW('', 5, 10, 10, 40, 'Articol', 'GET', "
                      "{{1, 1, 'Cod:', NIL}, F1, {2, 1, 'Cant:', NIL}, F2}, {1})"));
  // Enter on the empty code is refused and the code stays active.
  vb->keys({key::Enter});
  vb->type("ab");
  vb->keys({key::Enter});
  vb->type("12");
  vb->keys({key::ctrl('W')});
  EXPECT_TRUE(eval("H_POPUPWINDOW(G)").logical());
  EXPECT_EQ(rt.getVar("M1").str(), "AB ");
  EXPECT_EQ(rt.getVar("M2").num(), 12);
  EXPECT_EQ(eval("F1[5]").num(), 3);
  EXPECT_EQ(eval("F2[5]").num(), 3);

  // Esc abandons: the read answers false and the field keeps its value.
  vb->keys({key::Esc});
  EXPECT_FALSE(eval("H_POPUPWINDOW(G)").logical());
  EXPECT_EQ(rt.getVar("M1").str(), "AB ");
}

TEST_F(FormulaWindows, ClickOnAFieldMovesToTheClickedCharacter) {
  vb->setMouse(true);
  rt.setVar("M1", Value::chr("abc"));
  rt.setVar("M2", Value::chr("xyz"));
  rt.setVar("F1", eval("H_NEWGET(1, 2, 'M1')"));
  rt.setVar("F2", eval("H_NEWGET(2, 2, 'M2')"));
  rt.setVar("G", eval("H_NEWGETWINDOW('', 5, 10, 10, 40, NIL, 'GET', {F1, F2}, {1})"));
  eval("H_BEGWINDOW(G)");
  int row = static_cast<int>(eval("F2[2]").num()), col = static_cast<int>(eval("F2[3]").num());
  // Events spaced beyond the double-click time.
  vb->click(key::LeftDown, row, col + 1);
  vb->push(term::Event{'Q'}, 600);
  vb->click(key::LeftDown, row, col + 2, 600);  // the same field: only the cursor moves
  vb->push(term::Event{'W'}, 600);
  vb->push(term::Event{key::ctrl('W')}, 600);
  EXPECT_TRUE(eval("H_READ(G)").logical());
  eval("H_ENDWINDOW(G)");
  EXPECT_EQ(rt.getVar("M1").str(), "abc");
  EXPECT_EQ(rt.getVar("M2").str(), "xQW");
}

}  // namespace
}  // namespace qv::ui
