/*
 * Drives the interaction helpers through a runtime whose hooks record what they receive instead of
 * touching a screen or keyboard. Each test using the fixture gets a fresh runtime and empty
 * records, calls a helper, then compares the recorded messages, keys, request or window events.
 * The chooser's reply is set beforehand through a shared member. A separate test without the
 * fixture checks that the byte scrambling can be undone and maps no two bytes to the same one.
 */
#include "core/interaction.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/scramble.h"
#include "platform/formula/runtime.h"

namespace qv {
namespace {

class InteractionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoreUiHooks h;
    h.message = [this](std::string_view t) { messages.emplace_back(t); };
    h.stuffKeys = [this](const std::vector<int>& k) {
      keys.insert(keys.end(), k.begin(), k.end());
    };
    // Hands back answer as it stands; empty, its initial state, plays the part of Esc.
    h.choose = [this](const ChooserRequest& r) -> std::optional<int> {
      request = r;
      return answer;
    };
    // One letter per call, so the string shows both the number of calls and their order.
    h.waitWindow = [this](const Value&, bool open) { windowEvents += open ? "o" : "c"; };
    setCoreUiHooks(rt, std::move(h));
  }

  Runtime rt;
  std::vector<std::string> messages;
  std::vector<int> keys;
  ChooserRequest request;
  std::optional<int> answer;
  std::string windowEvents;
};

TEST_F(InteractionTest, KeyboardTakesTextCodesAndLists) {
  // The inner list is flattened in place, so 13 follows 537.
  h_Keyboard(rt, Value::array({Value::chr("ab"), Value::num(537), Value::array({Value::num(13)})}));
  EXPECT_EQ(keys, (std::vector<int>{'a', 'b', 537, 13}));
}

TEST_F(InteractionTest, MonthChooserTypesTheMonth) {
  answer = 3;
  EXPECT_TRUE(x_HLuna(rt, 5, 10, "11", true));
  EXPECT_EQ(request.title, "Alegere luna");
  EXPECT_EQ(request.palette, "HELP");
  ASSERT_EQ(request.entries.size(), 12u);
  EXPECT_EQ(request.entries[0], " 01 - ianuarie ");
  EXPECT_EQ(request.entries[11], " 12 - decembrie ");
  EXPECT_EQ(request.keyHelp, std::vector<std::string>{"Enter      - Selectare luna"});
  EXPECT_EQ(request.initial, 11);
  EXPECT_EQ(keys, (std::vector<int>{kKeyCtrlY, '0', '3', kKeyEnter}));
  // The hook appends, so the keys of the first choice must go before the second can show that
  // nothing was typed.
  keys.clear();
  answer.reset();
  EXPECT_FALSE(x_HLuna(rt, 5, 10, "", false));
  EXPECT_TRUE(keys.empty());
}

TEST_F(InteractionTest, WaitWindowClosesAlsoOnUnwind) {
  EXPECT_EQ(h_WaitBlock(rt, Value(), [] { return Value::num(7); }).num(), 7);
  EXPECT_EQ(windowEvents, "oc");
  // The exception must reach the caller, and the second "oc" below shows that the window was
  // closed on the way out.
  EXPECT_THROW(h_WaitBlock(rt, Value(), []() -> Value { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_EQ(windowEvents, "ococ");
}

TEST_F(InteractionTest, LoopBlock) {
  int i = 0;
  // The body returns 1 to 5; once i is 5 the condition fails, so the last result is 5.
  Value last = h_LoopBlock([&] { return Value::num(++i); }, [&] { return i < 5; });
  EXPECT_EQ(last.num(), 5);
  EXPECT_TRUE(h_LoopBlock([&] { return Value::num(1); }, [] { return false; }).isNil());
}

TEST_F(InteractionTest, WindowsOnlyOperationsRefuse) {
  EXPECT_FALSE(refuseWindowsOnly(rt));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Pentru aceasta operatie utilizati versiunea Windows a programului !");
  // The build text's platform word follows the system the run is on.
  const std::pair<const char*, const char*> systems[] = {{"Linux 6.1.0", "Linux ("},
                                                         {"Windows 10.0.19045", "Windows ("},
                                                         {"", "Linux ("},
                                                         {"WindowsXP", "Linux ("}};
  // rfind with position 0 can match at the start alone, which makes it a prefix test.
  for (const auto& [system, word] : systems)
    EXPECT_EQ(h_Build(system).rfind(word, 0), 0u) << system;
}

TEST(ScrambleTest, InverseOnEveryByte) {
  std::string all;
  // The counter is an int because an 8-bit char could never reach 256 and end the loop.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string enc = h_Encode(all);
  EXPECT_EQ(enc.size(), all.size());
  // Asks that at least one byte changes, not that each one does.
  EXPECT_NE(enc, all);
  EXPECT_EQ(h_Decode(enc), all);
  // One-to-one: no two bytes scramble alike.
  std::string sorted = enc;
  // Sorting brings equal bytes together; unique then returns the end exactly when it finds no
  // neighbours alike.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
}

}  // namespace
}  // namespace qv
