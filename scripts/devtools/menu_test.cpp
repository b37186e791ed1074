// The developer tools: the password gate with its lock-out, the menu, the
// command browser's own call and the troubleshooting switch.
#include "scripts/devtools/menu.h"

#include <gtest/gtest.h>

#include "core/core_state.h"
#include "scripts/devtools/password.h"

namespace qv::scripts {
namespace {

// Drives the developer tools without a screen by filling in the hooks. Passwords are taken from
// the front of entries, and an empty queue acts as Esc, while choice is the menu's fixed answer.
// Messages, beeps, menus and log texts are collected for the checks. The browser hook calls
// xDezvOpt again from inside the open browser, and records the state before doing so, as the
// editor hook does in its turn. Secret and month are fixed, so passwords made with the same values
// match.
struct DevFixture : ::testing::Test {
  void SetUp() override {
    DevToolsHooks& h = devToolsHooks(rt);
    h.askPassword = [this]() -> std::optional<std::string> {
      ++asked;
      if (entries.empty()) return std::nullopt;
      std::string e = entries.front();
      entries.erase(entries.begin());
      return e;
    };
    h.message = [this](const std::string& m) { said.push_back(m); };
    h.beep = [this] { ++beeps; };
    h.menu = [this](const std::vector<std::string>& e) {
      menus.push_back(e);
      return choice;
    };
    h.commandBrowser = [this] {
      browserState = devToolsState(rt).state;
      xDezvOpt(rt);  // the browser's own hot key: choose the editor
    };
    h.chooseEditor = [this] { editorState = devToolsState(rt).state; };
    h.secret = [] { return std::optional<std::string>("site-secret"); };
    h.yearMonth = [] { return std::pair<int, int>(2026, 12); };
    h.logFailure = [this](const std::string& t) { logged.push_back(t); };
  }
  Runtime rt;
  std::vector<std::string> entries, said, logged;
  std::vector<std::vector<std::string>> menus;
  int asked = 0, beeps = 0, choice = 0, browserState = -1, editorState = -1;
};

TEST_F(DevFixture, ThreeWrongPasswordsLockTheToolsForTheRun) {
  std::string good = devPasswordFor("D07a", "site-secret", 2026, 12);
  // Changes only the last character, and picks "B" when it already is "A", so the typo always
  // differs from the good password.
  std::string typo = good.substr(0, 7) + (good[7] == 'A' ? "B" : "A");
  // The first two have a valid head but a wrong token; the third fails on its shape. All three
  // count alike.
  entries = {typo, "D07aAAAA", "secret!!"};
  xDezvOpt(rt);
  EXPECT_EQ(devToolsState(rt).state, 9);
  EXPECT_EQ(said, std::vector<std::string>(3, kWrongPassword));
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_EQ(logged[2], std::string(kDevPasswordLogText) + "3");
  for (const auto& l : logged) EXPECT_EQ(l.find(typo), std::string::npos);
  // The lock-out beeps once within the call that caused it; the later call adds the second beep.
  EXPECT_EQ(beeps, 1);
  entries = {good};
  xDezvOpt(rt);  // even the right password is no longer asked
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(beeps, 2);
  EXPECT_TRUE(menus.empty());
}

TEST_F(DevFixture, PasswordFromTheSecretOpensTheMenuAndTheBrowser) {
  entries = {"D07aAAAA", devPasswordFor("D07a", "site-secret", 2026, 12)};
  // With the switch offered as entry 1, entry 2 opens the browser.
  choice = 2;
  xDezvOpt(rt);
  EXPECT_EQ(devToolsState(rt).state, 2);
  EXPECT_EQ(said, std::vector<std::string>{kWrongPassword});
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0], (std::vector<std::string>{kDollarOn, kCommandsEntry}));
  // 3 is seen on entering the browser and 4 inside the editor choice; both are undone by the end,
  // hence state 2 above.
  EXPECT_EQ(browserState, 3);
  EXPECT_EQ(editorState, 4);
  // Unlocked: no second prompt; a read-only run has no "$" switch.
  coreState(rt).accessMode = "R";
  choice = 0;
  xDezvOpt(rt);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(menus.back(), std::vector<std::string>{kCommandsEntry});
}

TEST_F(DevFixture, EscAtThePromptCountsNothing) {
  // No entries are queued, so the prompt returns nullopt at once.
  xDezvOpt(rt);
  EXPECT_EQ(devToolsState(rt).state, 0);
  EXPECT_EQ(devToolsState(rt).wrong, 0);
  devToolsHooks(rt).secret = [] { return std::optional<std::string>(); };
  entries = {devPasswordFor("D07a", "site-secret", 2026, 12)};
  xDezvOpt(rt);  // no secret configured: nothing opens
  // The right password is refused once, then the empty queue acts as Esc, so the count stops at 1
  // instead of running on to the lock-out.
  EXPECT_EQ(devToolsState(rt).wrong, 1);
}

TEST_F(DevFixture, TroubleshootingSwitchesExclusiveUseAndDefinitionTables) {
  CoreState& s = coreState(rt);
  // "cmpf" is a definition table and "nom" is not, so only the first may change to "W".
  for (const char* alias : {"cmpf", "nom"}) {
    CatalogueEntry e;
    e.alias = alias;
    e.access = "R";
    s.registry.push_back(e);
    setSlot(rt, alias, static_cast<int>(s.registry.size()));
  }
  entries = {devPasswordFor("D12*", "site-secret", 2026, 12)};
  choice = 1;
  xDezvOpt(rt);
  EXPECT_TRUE(troubleshooting(rt));
  EXPECT_EQ(s.registry[0].access, "W");
  EXPECT_EQ(s.registry[1].access, "R");
  // The same choice now switches the mode off, with no new prompt because the state is still 2.
  xDezvOpt(rt);
  EXPECT_EQ(menus.back().front(), kDollarOff);
  EXPECT_FALSE(troubleshooting(rt));
  EXPECT_EQ(s.registry[0].access, "R");
}

}  // namespace
}  // namespace qv::scripts
