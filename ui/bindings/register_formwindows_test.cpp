// A browse and a form built and run from formulas: the chosen record, the
// typed filter and the read values come back to the caller.
#include <gtest/gtest.h>

#include "core/core_state.h"
#include "platform/table/test_util.h"
#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"
#include "ui/bindings/formula_testkit.h"
#include "ui/bindings/register_forms.h"
#include "ui/browse/browse.h"
#include "ui/toolkit/testkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::ui {
namespace {

using table::testing::fld;

struct FormulaWindows : FormulaKit {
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
  // A browse B over ART below a menu bar BAR of two commands, Unu and Doi.
  void makeBrowseAndBar() {
    rt.setVar("B", eval("H_NEWFILEWINDOW('', 4, NIL, 15, NIL, 'Articole', NIL, "
                        "{H_NEWFCOLUMN('Cod ', {|| CODE}), H_NEWFCOLUMN('Denumire            ', "
                        "{|| NAME})}, {NIL, 1, 1, NIL})"));
    rt.setVar("BAR", eval("H_NEWMENUBAR('', 1, 0, NIL, 79, NIL, 'MENU', "
                          "{H_NEWBCMD('Unu', {|| .T.}), H_NEWBCMD('Doi', {|| .T.})}, {1, 0})"));
  }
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

TEST_F(FormulaWindows, NextFieldActiveFieldFormatAndFinishCheckFromFormulas) {
  rt.setVar("M1", Value::chr("   "));
  rt.setVar("M2", Value::chr("xyz"));
  rt.setVar("M3", Value::num(0, 3, 0));
  rt.setVar("ACT", Value());
  rt.setVar("NF", Value::num(0));
  rt.setVar("NC", Value::num(0));
  // Leaving the first field jumps over the second one.
  rt.setVar("F1", eval("H_NEWGET(1, 8, 'M1', NIL, NIL, "
                       "{|v| ACT := GETACTIVE()[1], H_SETNEXTGET(F3), .T.})"));
  rt.setVar("F2", eval("H_NEWGET(2, 8, 'M2')"));
  rt.setVar("F3", eval("H_NEWGET(3, 8, 'M3', NIL, '999')"));
  rt.setVar("G", eval("H_NEWGETWINDOW('', 5, 10, 10, 40, NIL, 'GET', {F1, F2, F3}, {1})"));
  eval("H_SETGETSTATUS(F2, 3, .T.)");
  // The finish check of slot 36 sees the window and refuses a small M3.
  eval("G[36] := {|w| NC := NC + 1, VALTYPE(w) == 'O' .AND. M3 > 5}");
  eval("__SETFORMAT({|| NF := NF + 1})");
  vb->type("ab");
  vb->keys({key::Enter});
  vb->type("3");
  vb->keys({key::ctrl('W')});  // refused: back on the first field
  vb->keys({key::End, key::CtrlY});
  vb->type("9");
  vb->keys({key::ctrl('W')});
  EXPECT_TRUE(eval("H_POPUPWINDOW(G)").logical());
  EXPECT_EQ(rt.getVar("M1").str(), "ab ");
  EXPECT_EQ(rt.getVar("M2").str(), "xyz");
  EXPECT_EQ(rt.getVar("M3").num(), 9);
  EXPECT_EQ(rt.getVar("ACT").str(), "M1");
  EXPECT_EQ(rt.getVar("NC").num(), 2);
  EXPECT_EQ(rt.getVar("NF").num(), 1);
  eval("__SETFORMAT()");

  // H_SETNEXTGET hands back the field set before, the very object given.
  eval("H_BEGWINDOW(G)");
  EXPECT_TRUE(eval("H_SETNEXTGET(F2) == NIL").logical());
  EXPECT_EQ(eval("H_SETNEXTGET(F1)[1]").str(), "M2");
  // GET_MOVE_RC shifts every field; they are relative again once destroyed.
  int row = static_cast<int>(eval("F3[2]").num()), col = static_cast<int>(eval("F3[3]").num());
  eval("GET_MOVE_RC(G, 2, -3)");
  EXPECT_EQ(eval("F3[2]").num(), row + 2);
  EXPECT_EQ(eval("F3[3]").num(), col - 3);
  eval("H_ENDWINDOW(G)");
  EXPECT_EQ(eval("F3[2]").num(), 3);
  EXPECT_EQ(eval("F3[3]").num(), 8);
  // Slots 13 and 14 by number: the read starts on the third field.
  eval("G[14] := {0}");
  eval("G[13] := {3}");
  vb->keys({key::CtrlY});
  vb->type("7");
  vb->keys({key::ctrl('W')});
  EXPECT_TRUE(eval("H_POPUPWINDOW(G)").logical());
  EXPECT_EQ(rt.getVar("M3").num(), 7);
  EXPECT_EQ(rt.getVar("M1").str(), "ab ");
  EXPECT_EQ(eval("G[14][1]").num(), 0);
  // No active window: the program ends.
  EXPECT_THROW(eval("H_SETNEXTGET(F1)"), FatalExit);
}

// A field's dependents and computed value given in its cargo: a change
// that makes the dependent invalid marks the changed field with the
// dependent's message; REFRESH does the same from a formula.
TEST_F(FormulaWindows, DependentsAndComputedValuesFromTheCargo) {
  rt.setVar("A", Value::num(1, 3, 0));
  rt.setVar("B", Value::num(0, 3, 0));
  rt.setVar("FB", eval("H_NEWGET(2, 8, 'B', NIL, '999', {|v| H_VALID(v <= 10, 'B prea mare')}, "
                       "NIL, {'', NIL, NIL, 4, .F., {}, {|| A * 2}})"));
  rt.setVar("FA", eval("H_NEWGET(1, 8, 'A', NIL, '999', NIL, NIL, "
                       "{'', NIL, NIL, 1, .F., {{|| FB}, {|| {2, 1, 'B:', NIL}}}})"));
  rt.setVar("G", eval("H_NEWGETWINDOW('', 5, 10, 10, 40, NIL, 'GET', {FA, FB}, {1})"));
  vb->type("8");
  vb->keys({key::Enter});  // B = 16: A stays with B's message
  vb->keys({key::CtrlY});
  vb->type("4");
  vb->keys({key::Enter});
  EXPECT_TRUE(eval("H_POPUPWINDOW(G)").logical());
  EXPECT_EQ(rt.getVar("B").num(), 8);
  EXPECT_EQ(eval("FA[5]").num(), 3);

  rt.setVar("A", Value::num(9, 3, 0));
  rt.setVar("OK", Value::logical(true));
  eval("H_BEGWINDOW(G)");
  eval("REFRESH(FA, FA, @OK)");
  eval("H_ENDWINDOW(G)");
  EXPECT_FALSE(rt.getVar("OK").logical());
  EXPECT_EQ(rt.getVar("B").num(), 18);
  EXPECT_EQ(eval("FA[5]").num(), 3);  // a locked dependent leaves the status to the read
}

TEST_F(FormulaWindows, RunFileWindowWithAMenuBarHandsLeftAndRightBack) {
  table::Table& t = openItems();
  makeBrowseAndBar();
  eval("H_BEGWINDOW(B)");
  vb->keys({key::Down, key::Right});
  EXPECT_TRUE(eval("RUNFILEWINDOW(B, BAR)").isNil());  // the bar moves
  EXPECT_EQ(t.recNo(), 2u);
  vb->keys({key::Left});
  EXPECT_TRUE(eval("RUNFILEWINDOW(B, BAR)").isNil());
  vb->keys({key::Down, key::Enter});  // Enter is no exit key of B: the bar takes it
  EXPECT_TRUE(eval("RUNFILEWINDOW(B, BAR)").logical());
  EXPECT_EQ(t.recNo(), 3u);
  // Without the bar Right is no key of the browse: a beep, and Esc leaves.
  vb->clearTones();
  vb->keys({key::Right, key::Esc});
  EXPECT_FALSE(eval("RUNFILEWINDOW(B)").logical());
  EXPECT_FALSE(vb->tones().empty());
  eval("H_ENDWINDOW(B)");
}

// With its bar given, the browse leaves every mouse event on a command of
// the bar to it: the browse ends with nothing, slot 35 says "E" and slot 25
// keeps the event. Events elsewhere stay the browse's own.
TEST_F(FormulaWindows, RunFileWindowHandsAClickOnTheBarBack) {
  vb->setMouse(true);
  table::Table& t = openItems();
  makeBrowseAndBar();
  WindowRef bar = windowOf(rt.getVar("BAR"));
  tk->createWindow(bar);
  eval("H_BEGWINDOW(B)");
  int row = -1, col = -1;
  for (const auto& z : *bar->zones)
    if (z.id == "M" && z.value.num() == 2) row = z.top + 1, col = z.left + 1;
  ASSERT_GE(row, 0);
  BrowseInfo info = browseInfo(*windowOf(rt.getVar("B")));
  ASSERT_GT(info.dataTop, 0);
  for (int code : {key::LeftDown, key::MouseMove, key::RightDown}) {
    SCOPED_TRACE(code);
    eval("B[35] := ''");
    // The browse's own click first: the highlight moves to the second row.
    vb->click(key::LeftDown, info.dataTop + 1, info.clientCol + 1, 600);
    vb->click(code, row, col, 600);
    EXPECT_TRUE(eval("RUNFILEWINDOW(B, BAR)").isNil());
    EXPECT_EQ(eval("B[35]").str(), "E");
    EXPECT_EQ(eval("B[25]").num(), code);
    EXPECT_EQ(t.recNo(), 2u);
    eval("HF_HOME(B)");
  }
  // Without the bar the same click is no event of the browse.
  eval("B[35] := ''");
  vb->click(key::LeftDown, row, col, 600);
  vb->push(term::Event{key::Esc}, 600);
  EXPECT_FALSE(eval("RUNFILEWINDOW(B)").logical());
  EXPECT_EQ(eval("B[35]").str(), "");
  eval("H_ENDWINDOW(B)");
  tk->destroyWindow(bar);
}

TEST_F(FormulaWindows, RowEditorPartsFromFormulas) {
  table::Table& t = openItems();
  t.goTo(2);
  EXPECT_EQ(eval("EVAL(BLD_CB(' name '))").str(), "Articol B2          ");
  EXPECT_TRUE(eval("EVAL(BLD_CB('NOSUCH'))").isNil());
  rt.setVar("B", eval("H_NEWFILEWINDOW('', 4, NIL, 15, NIL, 'Articole', NIL, "
                      "{H_NEWFCOLUMN('Cod ', BLD_CB('CODE')), H_NEWFCOLUMN('Denumire            ', "
                      "BLD_CB('NAME'))}, {NIL, 1, 1, NIL})"));
  rt.setVar("COLS", eval("{'CODE', {'NAME', 'Denumire', 'E'}}"));
  eval("H_BEGWINDOW(B)");
  rt.setVar("E2", eval("BLD_GET(2, B, COLS)"));
  EXPECT_EQ(eval("E2[1]").str(), "aCol[2,4]");
  EXPECT_EQ(eval("E2[5]").num(), 3);
  EXPECT_EQ(eval("BLD_GET(1, B, COLS)[5]").num(), 4);  // view only: locked
  EXPECT_EQ(eval("COLS[1][3]").str(), "V");            // completed in place
  EXPECT_FALSE(eval("MODIFL(NIL, COLS)").logical());
  eval("H_ENDWINDOW(B)");
}

}  // namespace
}  // namespace qv::ui
