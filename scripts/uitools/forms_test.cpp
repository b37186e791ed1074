// The tools a form's own code calls, from formulas on a headless screen:
// re-validation and redisplay of the fields of a form found by identity, a
// memo window run from a field, and the key loop of a record window with
// its bottom-row buttons and drag.
#include "scripts/uitools/forms.h"

#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "scripts/bindings/register_uitools.h"
#include "scripts/testing/test_screen.h"
#include "ui/bindings/register_forms.h"
#include "ui/bindings/register_ui.h"

namespace qv::scripts {
namespace {

struct FormTools : ::testing::Test {
  FormTools() {
    ui::registerUiFunctions(rt.registry());
    ui::registerFormFunctions(rt.registry());
    registerUiToolFunctions(rt);
    rt.clearCache();
    eval("H_LOADCOLORS('/apl', 'CULORI')");
  }
  Value eval(std::string_view text) { return rt.eval(text, Reach::Script); }
  // A form at (5,10)-(12,60): A unfilled, label "Cod:", B (valid, must be
  // over 5), C locked (its validation counts its calls), D (valid, always
  // right, computed as B * 2).
  void buildForm() {
    eval("A := 0");
    eval("B := 3");
    eval("C := 0");
    eval("D := 0");
    eval("N := 0");
    eval("LBL := 'Cod:'");
    rt.setVar("ITEMS",
              eval("{H_NEWGET(1, 12, 'A'), {2, 1, {|| LBL}, NIL}, "
                   "H_NEWGET(2, 12, 'B', NIL, '999', {|v| H_VALID(v > 5, 'Prea mic')}, NIL, "
                   "{'', NIL, NIL, 3}), "
                   "H_NEWGET(3, 12, 'C', NIL, '999', {|v| N := N + 1, .T.}, NIL, "
                   "{'', NIL, NIL, 4}), "
                   "H_NEWGET(4, 12, 'D', NIL, '999', {|v| .T.}, NIL, {'', NIL, NIL, 3})}"));
    rt.setVar("W", eval("H_NEWGETWINDOW('', 5, 10, 12, 60, 'Fisa', NIL, ITEMS)"));
    tk->begWindow(ui::windowOf(rt.getVar("W")));
  }
  int status(int item) {
    return static_cast<int>(eval("ITEMS[" + std::to_string(item) + "][5]").num());
  }

  Runtime rt;
  testing::TestScreen screen{rt, true};
  term::VirtualBackend* vb = screen.vb;
  ui::Toolkit* tk = screen.tk;
};

TEST_F(FormTools, RevalidationSkipsUnfilledAndLockedFieldsAndSetsStatuses) {
  buildForm();
  EXPECT_TRUE(eval("X_REVALID(ITEMS)").logical());
  EXPECT_EQ(status(1), ui::kGetUnfilled);  // awaiting entry: untouched
  EXPECT_EQ(status(3), ui::kGetInError);   // 3 is not over 5
  EXPECT_EQ(status(4), ui::kGetLocked);
  EXPECT_EQ(eval("N").num(), 0);  // a locked field is not validated
  EXPECT_EQ(status(5), ui::kGetValid);
  // The error text went to the field validated, not elsewhere.
  ui::WindowRef w = ui::windowOf(rt.getVar("W"));
  auto* items = ui::formItems(*w);
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(std::get<ui::GetRef>((*items)[2])->cargo.error.value_or(""), "Prea mic");
  // Mended, the same call makes it valid; nothing given means the form read.
  eval("B := 7");
  EXPECT_TRUE(eval("X_REVALID()").logical());
  EXPECT_EQ(status(3), ui::kGetValid);
}

TEST_F(FormTools, RevalidationCalledFromAValidationReturnsAtOnce) {
  buildForm();
  int calls = 0;
  ui::WindowRef w = ui::windowOf(rt.getVar("W"));
  ui::GetRef b = std::get<ui::GetRef>((*ui::formItems(*w))[2]);
  b->postValidate = [&](ui::Get& g, bool) {
    ++calls;
    EXPECT_FALSE(revalidateFields(*tk, {b}));  // re-entered: nothing done
    return g.varGet().num() > 5;
  };
  EXPECT_TRUE(revalidateFields(*tk, {b}));
  EXPECT_EQ(calls, 1);
}

TEST_F(FormTools, RefreshRedrawsLabelsAndComputedFields) {
  buildForm();
  ui::WindowRef w = ui::windowOf(rt.getVar("W"));
  ui::GetRef d = std::get<ui::GetRef>((*ui::formItems(*w))[4]);
  d->cargo.computed = [this] { return Value::num(rt.getVar("B").num() * 2, 3, 0); };
  eval("LBL := 'Nou:'");
  eval("B := 21");
  EXPECT_TRUE(eval("X_REFRESH(ITEMS)").logical());
  int row = w->clientRow;
  EXPECT_EQ(tk->term().cells().rowText(row + 2).substr(w->clientCol + 1, 4), "Nou:");
  EXPECT_EQ(tk->term().cells().at(row + 2, w->clientCol + 1).attr, tk->attrOf(ui::kNormal));
  EXPECT_EQ(eval("D").num(), 42);  // the computed value taken
  EXPECT_EQ(tk->term().cells().rowText(row + 4).substr(static_cast<std::size_t>(d->col), 3), " 42");
  // A label list of no form is drawn from its own values.
  EXPECT_TRUE(eval("X_REFRESH({{1, 30, 'Liber', '@!'}})").logical());
  EXPECT_EQ(tk->term().cells().rowText(row + 1).substr(w->clientCol + 30, 5), "LIBER");
}

TEST_F(FormTools, MemoFromAFieldRunsOnceAndMakesTheFieldNext) {
  buildForm();
  rt.setVar("M", eval("H_NEWMEMO('', 2, 2, 10, 40, 'Observatii', NIL, {'text'})"));
  rt.setVar("FLAG", Value::chr("D"));
  vb->keys({key::Esc});
  EXPECT_TRUE(eval("X_RUNMEMOINGET(M, @FLAG, ITEMS[1])").logical());
  EXPECT_EQ(rt.getVar("FLAG").str(), "N");
  EXPECT_EQ(status(1), ui::kGetValid);
  // "N": nothing runs, the field is only made valid.
  EXPECT_TRUE(eval("X_RUNMEMOINGET(M, @FLAG, ITEMS[3])").logical());
  EXPECT_EQ(status(3), ui::kGetValid);
}

TEST_F(FormTools, RecordWindowKeyLoopPaintsButtonsMovesAndReturnsKeys) {
  rt.setVar("W", eval("H_NEWWINDOW('', 5, 10, 10, 40, 'Fisa')"));
  ui::WindowRef w = ui::windowOf(rt.getVar("W"));
  tk->begWindow(w);
  // A move over the window, a drag by one row and two columns, then a key.
  vb->click(key::MouseMove, 7, 20);
  vb->click(key::LeftDown, 7, 20);
  vb->click(key::MouseMove, 8, 22, 600);
  vb->click(key::LeftUp, 8, 22);
  vb->keys({'A'});
  EXPECT_EQ(eval("X_READVWK(W, .T.)").num(), 'A');
  std::string bottom = tk->term().cells().rowText(tk->maxRow());
  for (const char* b : {" Fx ", " < ", " > ", " Esc "})
    EXPECT_NE(bottom.find(b), std::string::npos) << b;
  EXPECT_EQ(w->top, 6);
  EXPECT_EQ(w->left, 12);
  // Without arrows: Fx and Esc only.
  vb->keys({key::Enter});
  EXPECT_EQ(eval("X_READVWK(W)").num(), key::Enter);
  bottom = tk->term().cells().rowText(tk->maxRow());
  EXPECT_EQ(bottom.find(" < "), std::string::npos);
  EXPECT_NE(bottom.find(" Esc "), std::string::npos);
}

}  // namespace
}  // namespace qv::scripts
