// The confirmation form of a generated row on the headless screen with
// scripted keys: its title and lines, Ctrl-W taking the values shown, Esc
// leaving no row.
#include "cash/generated_row_form.h"

#include <gtest/gtest.h>

#include "cash/generated_row.h"
#include "cash/row_validation_testkit.h"
#include "platform/term/keys.h"
#include "scripts/testing/test_screen.h"

namespace qv::cash {
namespace {

using testing::c;
using testing::d;
using testing::n;
using testing::Valid;

// Adds a scripted screen to the Valid fixture, so that addGenerated meets a form here instead of
// taking the values as they are.
class Getch : public Valid {
 protected:
  void SetUp() override {
    // The base comes first because the screen and both privates are attached to ws->rt.
    Valid::SetUp();
    screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
    ws->rt.declarePrivate("XF_OPTVA", c("Ix"));
    ws->rt.declarePrivate("XF_UPD_ID", c("F     -x"));
  }
  void TearDown() override {
    // The screen was built on ws->rt, so it goes before the base tears its part down.
    screen.reset();
    Valid::TearDown();
  }
  GeneratedRow spot(double amount) {
    return GeneratedRow{.journal = "MIC",
                        .type = "CHIT",
                        .settled = "000500",
                        .settledKind = " ",
                        .explanation = "FCT 500",
                        .partnerKind = "F",
                        .partnerCode = "0001",
                        .partnerName = "Client SRL",
                        .account = "4111",
                        .amount = amount};
  }
  int rowsOf500() {
    int k = 0;
    table::Table& t = inc();
    for ((void)t.goTop(); !t.eof(); (void)t.skip(1))
      k += !t.deleted() && ws->field("inc", "NRFAC").str() == "000500";
    // The comparison adds 1 or 0, so deleted records and rows settling other documents leave the
    // count alone.
    return k;
  }
  std::unique_ptr<scripts::testing::RecordingScreen> screen;
};

TEST_F(Getch, TheFormConfirmsOrLeavesNoRow) {
  // The keys are queued before the call, since the form consumes them while addGenerated is still
  // running.
  screen->vb->keys({key::ctrl('W')});
  GeneratedRow g = spot(1190);
  ASSERT_EQ(addGenerated(ws->rt, g), std::optional<bool>(true)) << g.message;
  EXPECT_TRUE(screen->shown("INCASARE IN NUMERAR / Casa"));
  EXPECT_TRUE(screen->shown("Nr.fila  :"));
  EXPECT_TRUE(screen->shown("SUMA INCASATA:"));
  EXPECT_EQ(g.amount, 1190);
  EXPECT_EQ(rowsOf500(), 1);
  // Cancelled, then asked again and abandoned with Esc: the row goes.
  GeneratedRow back = spot(0);
  // Without this cancellation the second add would meet a validated row and be refused before any
  // form.
  ASSERT_TRUE(cancelGenerated(ws->rt, back)) << back.message;
  screen->vb->keys({key::Esc});
  GeneratedRow again = spot(1190);
  // Esc still yields true: abandoning is no refusal, and the caller learns of it from the amount
  // set to 0.
  ASSERT_EQ(addGenerated(ws->rt, again), std::optional<bool>(true)) << again.message;
  EXPECT_EQ(again.amount, 0);
  EXPECT_EQ(rowsOf500(), 0);
}

}  // namespace
}  // namespace qv::cash
