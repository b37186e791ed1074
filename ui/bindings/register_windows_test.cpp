// Menus, option boxes, list windows and memo editors built and run from
// formulas, and the window record's slots read and written by number.
#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"
#include "ui/bindings/register_ui.h"
#include "ui/toolkit/testkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::ui {
namespace {

// Builds each kind of window from formula text, feeds it keys through a virtual terminal and
// checks the outcome in the window's numbered slots. Keys are queued before the call that runs the
// window, because that call returns only when a key or an action ends the loop. The result tells
// how the loop ended, and slot 13 holds where it stood: the chosen item, the row or the date. The
// fixture loads the colours once the functions are registered, since it does so through one of
// them.
struct ScriptUi : ::testing::Test {
  ScriptUi() {
    vb = new term::VirtualBackend(25, 80, false);
    tk = &attachUi(rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
    tk->hooks().fatal = [](int level, const std::string& text) { throw FatalExit(level, text); };
    tk->setColourTable(&colours);
    registerUiFunctions(rt.registry());
    rt.clearCache();
    eval("H_LOADCOLORS('/apl', 'CULORI')");
  }
  Value eval(std::string_view text) { return rt.eval(text, Reach::Script); }
  Runtime rt;
  term::VirtualBackend* vb;
  Toolkit* tk;
  FixedColourTable colours{standardColourRows()};
};

TEST_F(ScriptUi, MenuBarCommandSeesItsBarInParantwAndLeavesTheChoice) {
  rt.setVar("SEEN", Value());
  rt.setVar("B", eval("H_NEWMENUBAR('', 1, 0, NIL, 79, NIL, 'MENU', "
                      "{H_NEWBCMD('Unu', {|w| SEEN := (w == PARANTW), .T.}), "
                      "H_NEWBCMD('Doi', {|| .F.})}, {1, 0})"));
  // The first Enter runs 'Unu', whose .T. keeps the bar open, so Right can move on to 'Doi' for
  // the second Enter.
  vb->keys({key::Enter, key::Right, key::Enter});
  EXPECT_FALSE(eval("H_POPUPWINDOW(B)").logical());  // "Doi" answers false: the bar ends
  EXPECT_TRUE(rt.getVar("SEEN").logical());
  EXPECT_EQ(eval("B[13][1]").num(), 2);
  EXPECT_EQ(eval("B[13][2]").num(), 0);
  EXPECT_TRUE(eval("PARANTW").isNil());  // only while the bar runs
}

TEST_F(ScriptUi, PullDownShortcutRunsTheItemAndStaysOpen) {
  rt.setVar("N", Value::num(0));
  rt.setVar("P", eval("H_NEWPULLDOWN('', 3, 10, NIL, NIL, 'Operatii', NIL, "
                      "{H_NEWPCMD('Adunare', {|| N := N + 1}, NIL, ASC('A')), "
                      "H_NEWPCMD('--------'), H_NEWPCMD('Scadere', {|| N := N - 10})}, {1})"));
  // The shortcut runs 'Adunare' and N becomes 1. Down then goes from item 1 to item 3, and Esc
  // closes without running 'Scadere', which would have left N at -9.
  vb->keys({'A', key::Down, key::Esc});
  EXPECT_FALSE(eval("H_PULLDOWNWINDOW(P)").logical());
  EXPECT_EQ(rt.getVar("N").num(), 1);
  EXPECT_EQ(eval("P[13][1]").num(), 3);  // Down skipped the separator
}

TEST_F(ScriptUi, OptionBoxAndListWindow) {
  rt.setVar("O", eval("H_NEWOPTIONS('OW', NIL, NIL, NIL, NIL, 'Stergere toate', 'WARNING', "
                      "{{'', 'Stergeti ?'}, {' Da ', ' Nu '}}, {1})"));
  // Right moves from ' Da ' to ' Nu '. The popup answers true for this choice too, so a script
  // must read slot 13 to learn which button was taken.
  vb->keys({key::Right, key::Enter});
  EXPECT_TRUE(eval("H_POPUPWINDOW(O)").logical());
  EXPECT_EQ(eval("O[13][1]").num(), 2);

  rt.setVar("A", eval("{'unu', 'doi', 'trei'}"));
  rt.setVar("L", eval("H_NEWLISTWINDOW('', 5, NIL, 15, NIL, 'Lista', NIL, "
                      "{H_NEWLCOLUMN('Nume      ', {|n| A[n]})}, {1, 0, 3})"));
  // 13 is the code of Enter. The block's .T. ends the list and becomes the popup's result.
  eval("H_SETEXITKEY(L, H_NEWKEY(13, '', {|| .T.}))");
  // With three rows, End goes to row 3 and Up to row 2, where Enter leaves the list.
  vb->keys({key::End, key::Up, key::Enter});
  EXPECT_TRUE(eval("H_POPUPWINDOW(L)").logical());
  EXPECT_EQ(eval("L[13][1]").num(), 2);
  // The moves from formulas on a drawn, inactive list.
  eval("H_CREATEWINDOW(L)");
  eval("HL_END(L)");
  EXPECT_EQ(eval("L[13][1]").num(), 3);
  eval("HL_HOME(L)");
  EXPECT_EQ(eval("L[13][1]").num(), 1);
  eval("H_DESTROYWINDOW(L)");
}

TEST_F(ScriptUi, MemoEditorSavesIntoSlot12) {
  rt.setVar("M", eval("H_NEWMEMO('', NIL, NIL, NIL, NIL, 'Nota', NIL, {'abc'}, {'E'})"));
  vb->keys({key::End});
  vb->type("x");
  // Ctrl-W saves and ends the editor with true; the edited text replaces 'abc' in slot 12.
  vb->keys({key::ctrl('W')});
  EXPECT_TRUE(eval("H_POPUPWINDOW(M)").logical());
  EXPECT_EQ(eval("M[12][1]").str(), "abcx");
}

TEST_F(ScriptUi, WindowSlotsByNumber) {
  rt.setVar("W", eval("H_NEWWINDOW('O', 2, 3, 10, 40, 'Titlu')"));
  EXPECT_EQ(eval("W[1]").str(), "O");
  EXPECT_EQ(eval("W[3]").num(), 3);
  EXPECT_EQ(eval("W[6]").str(), "Titlu");
  EXPECT_EQ(eval("W[23]").num(), 1);                // defined
  EXPECT_EQ(eval("LEN(W[10])").num(), 1);           // Esc
  EXPECT_EQ(eval("VALTYPE(W[10][1])").str(), "O");  // an h_Key
  // Written before the window is drawn, so the hook in slot 29 reads 50 and not the 40 given to
  // the constructor.
  eval("W[5] := 50");
  eval("W[13] := {7, 'x'}");
  eval("W[6] := 'Alt titlu'");
  rt.setVar("N", Value::num(0));
  eval("W[29] := {|w| N := w[5]}");  // the post-draw hook gets the window
  eval("H_CREATEWINDOW(W)");
  EXPECT_EQ(rt.getVar("N").num(), 50);
  // Slot 23 follows the life cycle: 1 when defined, 3 once created, and 1 again after the window
  // is destroyed.
  EXPECT_EQ(eval("W[23]").num(), 3);
  EXPECT_EQ(eval("W[13][2]").str(), "x");
  EXPECT_NE(tk->term().cells().rowText(3).find("Alt titlu"), std::string::npos);
  EXPECT_THROW(eval("W[23] := 1"), std::exception);  // the life cycle's own
  EXPECT_THROW(eval("W[37]"), std::exception);
  eval("H_DESTROYWINDOW(W)");
  EXPECT_EQ(eval("W[23]").num(), 1);
}

TEST_F(ScriptUi, HookReadBackFromASlotKeepsTheKindWorking) {
  rt.setVar("B", eval("H_NEWMENUBAR('', 1, 0, NIL, 79, NIL, 'MENU', "
                      "{H_NEWBCMD('Unu'), H_NEWBCMD('Doi')}, {1, 0})"));
  eval("R := B[31]");  // the bar loop as a block
  EXPECT_TRUE(rt.getVar("R").isBlock());
  // Emptying the slot first proves that the block in R carries the loop itself. If R merely looked
  // the slot up again, the bar could not run after the next line.
  eval("B[31] := NIL");
  eval("B[31] := R");  // put back: still the bar loop
  eval("H_SETEXITKEY(B, H_NEWKEY(13, '', {|| .T.}))");
  vb->keys({key::Right, key::Enter});
  EXPECT_TRUE(eval("H_POPUPWINDOW(B)").logical());
  EXPECT_EQ(eval("B[13][1]").num(), 2);
}

TEST_F(ScriptUi, CalculatorAndCalendarWindowsKeepTheirStateInSlot13) {
  rt.setVar("K", eval("H_NEWCALCULATOR('', NIL, NIL, NIL, NIL, 'Calculator', NIL, NIL, "
                      "{NIL, '', '', 0})"));
  // 2*3 gives 6 on Enter, and Esc closes the window with false. The result is left in slot 13 with
  // no operation pending.
  vb->type("C2*3");
  vb->keys({key::Enter, key::Esc});  // no hand-back: Enter only computes
  EXPECT_FALSE(eval("H_POPUPWINDOW(K)").logical());
  EXPECT_EQ(eval("K[13][1]").num(), 6);
  EXPECT_EQ(eval("K[13][2]").str(), "");

  rt.setVar("D1", Value::date(Date::fromYmd(2024, 1, 10)));
  rt.setVar("D2", Value::date(Date::fromYmd(2024, 1, 31)));
  rt.setVar("C", eval("H_NEWCALENDAR('', NIL, NIL, NIL, NIL, NIL, NIL, {D1, D2})"));
  eval("H_SETEXITKEY(C, H_NEWKEY(13, '', {|| .T.}))");
  // PgDn goes one month on from 31 January 2024. February has no day 31, so the date stops at its
  // last day, the 29th in a leap year.
  vb->keys({key::PgDn, key::Enter});
  EXPECT_TRUE(eval("H_POPUPWINDOW(C)").logical());
  EXPECT_EQ(eval("C[13][2]").date(), Date::fromYmd(2024, 2, 29));
}

TEST_F(ScriptUi, RunLoopsByKind) {
  rt.setVar("L", eval("H_NEWLISTWINDOW('', 5, NIL, 15, NIL, 'Lista', NIL, "
                      "{H_NEWLCOLUMN(10, {|n| STR(n)})}, {1, 0, 5})"));
  eval("H_SETEXITKEY(L, H_NEWKEY(13, '', {|| .T.}))");
  // RUNLISTWINDOW runs just the loop, so the window is begun here and ended by hand, where
  // H_POPUPWINDOW does both itself.
  eval("H_BEGWINDOW(L)");
  vb->keys({key::Down, key::Enter});
  EXPECT_TRUE(eval("RUNLISTWINDOW(L)").logical());
  EXPECT_EQ(eval("L[13][1]").num(), 2);
  // Earlier tones are dropped so that a tone found below can come only from RUNMEMO.
  vb->clearTones();
  EXPECT_TRUE(eval("RUNMEMO(L)").isNil());  // not a memo: a beep, nothing run
  EXPECT_FALSE(vb->tones().empty());
  eval("H_ENDWINDOW(L)");
}

}  // namespace
}  // namespace qv::ui
