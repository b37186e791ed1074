// The receipts' lists run from the browse's "Listare" pull-down on the
// headless terminal: the list dialog sends the list of receipts to the
// screen, and the browse keeps its order and record.
#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "scripts/testing/test_screen.h"
#include "stock/stock_testkit.h"

namespace qv::stock {
namespace {

class ReceiptListScreens : public testing::Receipts {
 protected:
  void SetUp() override {
    testing::Receipts::SetUp();
    screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
  }
  void TearDown() override {
    screen.reset();
    testing::Receipts::TearDown();
  }
  term::VirtualBackend& keys() { return *screen->vb; }
  std::string last() const { return screen->screens.empty() ? "" : screen->screens.back(); }

  std::unique_ptr<scripts::testing::RecordingScreen> screen;
};

TEST_F(ReceiptListScreens, TheListOfReceiptsGoesToTheScreenFromThePullDown) {
  // The journal MR, "Listare" on the menu bar, its last entry but one; the
  // destination, the dialog's last field, "ECRAN".
  keys().keys({key::Enter, key::Right, key::Right, key::Right, key::Right, key::Right, key::Enter,
               key::Up, key::Up, key::Enter});
  keys().keys({key::End, key::Down, key::Down, key::Down, key::Enter, key::Enter});
  // Esc for the viewer once it shows the list, then for the menu and the
  // browse.
  auto recording = screen->tk->hooks().idle;
  int escapes = 0;
  screen->tk->hooks().idle = [this, recording, &escapes](std::string_view s) {
    recording(s);
    if (s == "<" && keys().scriptLeft() == 0 && screen->shown(" TOTAL:") && escapes++ < 5)
      keys().keys({key::Esc});
  };
  table::Table& t = ws->t("tran");
  const int order = t.order();
  try {
    EXPECT_TRUE(ws->rt.eval("OP_TRAN()", Reach::Script).logical());
  } catch (const std::exception&) {
    ADD_FAILURE() << last();
    throw;
  }
  bool listed = false;
  for (const std::string& s : screen->screens)
    if (s.find("Lista receptiilor") != std::string::npos &&
        s.find(" TOTAL:   3") != std::string::npos)
      listed = true;
  EXPECT_TRUE(listed);
  // The browse is back on its row, in its order.
  EXPECT_NE(last().find("240003 NIRC  A 2024.03.01"), std::string::npos) << last();
  EXPECT_EQ(t.order(), order);
}

}  // namespace
}  // namespace qv::stock
