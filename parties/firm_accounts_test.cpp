// The firm's account fields over the accounting product's stand-in, on the
// headless terminal with scripted keys: F1 on "Cont creanta:" and
// "Cont datorie:" opens the chart's pick list (HLP_CONT, called by name)
// from the text typed, and the account chosen fills the field and is saved.
#include <gtest/gtest.h>

#include "accounting/qkald_testkit.h"
#include "core/access.h"
#include "parties/register_parties.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/testing/test_screen.h"

namespace qv::parties {
namespace {

using namespace coretest;

class FirmAccounts : public accounting::testing::Qkald {
 protected:
  void SetUp() override {
    start();
    ASSERT_TRUE(map());
    registerPartiesFunctions(rt.registry());
    runLog(rt).state(true);
    screen = std::make_unique<scripts::testing::RecordingScreen>(rt);
    access.emplace(rt);
  }
  void TearDown() override { access.reset(); }
  term::VirtualBackend& keys() { return *screen->vb; }
  std::string account(const char* field) {
    table::WorkAreas& areas = coreState(rt).areas;
    table::Table* t = areas.table(areas.areaOf("firm"));
    if (!t) return "?";
    (void)t->setOrder(1);
    (void)t->seek(Value::chr("0001"), table::SeekMode::Exact);
    return t->found() ? t->get(t->fieldPos(field)).str() : "?";
  }

  std::unique_ptr<scripts::testing::RecordingScreen> screen;
  std::optional<scripts::testing::OpenAccess> access;
};

TEST_F(FirmAccounts, F1OnAnAccountFieldFillsItFromTheChart) {
  ASSERT_TRUE(h_UseAlias(rt, {"firm"}));
  ASSERT_EQ(account("COD"), "0001   ");
  // The edit of the firm starts on "Initiale:": five fields on, the
  // receivable account; "40" typed, F1: the chart from 401, Enter takes
  // it. The payable account beside it: "4111", F1 starts there, Enter.
  // Ctrl-W, "Salvati ?" D.
  for (int i = 0; i < 5; ++i) keys().keys({key::Enter});
  keys().keys({key::ctrl('Y')});
  keys().type("40");
  keys().keys({key::F1, key::Enter, key::Enter, key::ctrl('Y')});
  keys().type("4111");
  keys().keys({key::F1, key::Enter, key::Enter, key::ctrl('W'), key::Enter});
  EXPECT_TRUE(rt.eval("OP_FIRM('E', 'F')", Reach::Script).logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(screen->shown("Furnizori"));  // the chart's list was shown
  EXPECT_TRUE(screen->shown("Clienti"));
  EXPECT_EQ(account("CONTDB"), "401        ");
  EXPECT_EQ(account("CONTCR"), "4111       ");
}

}  // namespace
}  // namespace qv::parties
