// The driver over the headless backend: batching, input order, masks.
#include "platform/term/terminal.h"

#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"

namespace qv::term {
namespace {

// Runs a Terminal over a headless 25x80 backend with a mouse, so that presents, input and the
// clock can be checked without a device. The tests draw or script input, then look at the result
// through t or vb. The Terminal owns the backend and vb only points to it; vb must stay declared
// before t, whose initialiser wraps that pointer.
struct TerminalTest : ::testing::Test {
  TerminalTest() : vb(new VirtualBackend(25, 80, true)), t(std::unique_ptr<Backend>(vb)) {}
  VirtualBackend* vb;
  Terminal t;
};

TEST_F(TerminalTest, BatchingShowsOnceAtTheOutermostEnd) {
  int before = vb->presents();
  t.beginUpdate();
  t.beginUpdate();
  t.say(1, 1, "x");
  t.endUpdate();
  t.say(2, 1, "y");
  EXPECT_EQ(vb->presents(), before);
  t.endUpdate();
  EXPECT_EQ(vb->presents(), before + 1);
  // Pending drawing is shown before a key wait.
  t.beginUpdate();
  t.say(3, 1, "z");
  vb->keys({'a'});
  EXPECT_EQ(t.read(-1)->code, 'a');
  EXPECT_EQ(vb->presents(), before + 2);
  t.endUpdate();
}

TEST_F(TerminalTest, StuffedKeysComeFirstAndUnboundedWaitOnEmptyScriptFails) {
  vb->keys({'b'});
  t.stuffText("ok");
  t.stuff(key::Enter);
  EXPECT_EQ(*t.peek(), 'o');
  EXPECT_EQ(t.read(-1)->code, 'o');
  EXPECT_EQ(t.read(-1)->code, 'k');
  EXPECT_EQ(t.read(-1)->code, key::Enter);
  EXPECT_EQ(t.read(-1)->code, 'b');
  long at = t.now();
  // The script is empty by now, so the virtual clock jumps to the deadline without a real wait.
  EXPECT_FALSE(t.read(500));
  EXPECT_EQ(t.now(), at + 500);
  EXPECT_THROW(t.read(-1), ScriptExhausted);
}

TEST_F(TerminalTest, MaskDropsEventsAndKeepsTheMouseState) {
  t.setEventMask(key::MaskNoMove);
  vb->click(key::MouseMove, 3, 4);
  vb->click(key::LeftDown, 5, 6, 10);
  // One read passes over the masked move and goes on to the press scripted 10 ms later.
  EXPECT_EQ(t.read(-1)->code, key::LeftDown);
  EXPECT_EQ(t.mouseRow(), 5);
  EXPECT_TRUE(t.leftHeld());
  vb->click(key::LeftUp, 5, 6);
  vb->keys({'q'});
  EXPECT_EQ(t.read(-1)->code, key::LeftUp);
  EXPECT_FALSE(t.leftHeld());
}

TEST_F(TerminalTest, ColourAndCursor) {
  t.setColour("w+/b,n/w,,,gr+/bg");
  t.say(0, 0, "ab");
  // Bright white on blue: foreground 15 in the low four bits, background 1 in the high four.
  EXPECT_EQ(t.cell(0, 1).attr, 0x1F);
  EXPECT_EQ(t.col(), 2);
  t.setColour("bad/also");
  EXPECT_EQ(t.attr(), 0x1F);
  EXPECT_EQ(t.setShape(0), 1);
  t.flush();
  EXPECT_EQ(vb->cursorShape(), 0);
}

TEST_F(TerminalTest, HiddenInputNeverReachesTheCells) {
  t.sayHidden(4, 10, 6, 0x11);
  EXPECT_EQ(t.cells().rowText(4).substr(10, 6), "      ");
  EXPECT_EQ(t.cell(4, 12).attr, 0x11);
}

}  // namespace
}  // namespace qv::term
