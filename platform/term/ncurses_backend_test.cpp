// The ncursesw backend writing into a file: glyphs, never raw control bytes.
#include "platform/term/ncurses_backend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/term/keys.h"
#include "platform/term/terminal.h"

// Last: its macros (scroll, ...) would clash with the declarations above.
#include <ncursesw/curses.h>

namespace qv::term {
namespace {

// An 80x25 xterm backend writing into a temporary file and reading keys
// from a pipe.
class NcursesBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(pipe(in), 0);
    opt.out = out;
    opt.inFd = in[0];
    opt.termName = "xterm-256color";
    opt.rows = 25;
    opt.cols = 80;
    opt.mouse = false;
    opt.signals = false;
  }
  void TearDown() override {
    if (out) std::fclose(out);
    close(in[0]);
    close(in[1]);
  }

  // Reads what was written to the file from `from` on.
  std::string bytesFrom(long from) {
    std::fflush(out);
    std::fseek(out, from, SEEK_SET);
    std::string bytes;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) bytes.append(buf, n);
    std::fseek(out, 0, SEEK_END);
    return bytes;
  }

  std::FILE* out = nullptr;
  int in[2] = {-1, -1};
  NcursesOptions opt;
};

TEST_F(NcursesBackendTest, ControlBytesAndCodePageShowAsGlyphs) {
  std::string why;
  auto backend = NcursesBackend::open(opt, &why);
  ASSERT_TRUE(backend) << why;
  {
    Terminal t(std::move(backend));
    std::string controls;
    for (int b = 0; b < 32; ++b) controls += static_cast<char>(b);
    controls += '\x7f';
    t.say(1, 0, controls);
    t.say(2, 0, "Stoc \xc7\x83\x8c\xad\xee \xda\xc4\xbf");
    t.flush();
    t.restore();
  }
  std::string bytes = bytesFrom(0);
  EXPECT_NE(bytes.find("☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂"), std::string::npos);
  EXPECT_NE(bytes.find("Stoc ăâîşţ ┌─┐"), std::string::npos);
  for (char c : {'\x00', '\x0e', '\x10', '\x7f'})
    EXPECT_EQ(bytes.find(c), std::string::npos) << int(c);
}

TEST_F(NcursesBackendTest, ResizedTerminalIsDrawnAgainFromTheCells) {
  auto backend = NcursesBackend::open(opt);
  ASSERT_TRUE(backend);
  NcursesBackend* b = backend.get();
  {
    Terminal t(std::move(backend));
    t.say(1, 0, "Rind de sus");
    t.say(22, 60, "Rind de jos");
    t.flush();
    long mark = std::ftell(out);
    // Smaller than 80x25: one clear line in place of the screen, which
    // keeps its 80x25.
    b->onResize(20, 70);
    EXPECT_FALSE(t.read(20));
    std::string again = bytesFrom(mark);
    EXPECT_NE(again.find("prea mica (70x20)"), std::string::npos);
    EXPECT_EQ(again.find("Rind de sus"), std::string::npos);
    EXPECT_EQ(t.maxRow(), 24);
    EXPECT_EQ(t.maxCol(), 79);
    mark = std::ftell(out);
    // Larger again: the screen takes the terminal's size and, with nobody
    // to draw it anew, keeps its cells from the top left.
    b->onResize(30, 100);
    EXPECT_FALSE(t.read(20));
    again = bytesFrom(mark);
    EXPECT_NE(again.find("Rind de sus"), std::string::npos);
    EXPECT_NE(again.find("Rind de jos"), std::string::npos);
    EXPECT_EQ(t.maxRow(), 29);
    EXPECT_EQ(t.maxCol(), 99);
    // A key typed after the resize is read as usual.
    ASSERT_EQ(write(in[1], "x", 1), 1);
    auto e = t.read(200);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, 'x');
    t.restore();
  }
}

// A program started by the system gets the terminal and leaves its own
// output; taking the terminal back draws the whole screen again.
TEST_F(NcursesBackendTest, LentTerminalIsDrawnAgainWhenTakenBack) {
  auto backend = NcursesBackend::open(opt);
  ASSERT_TRUE(backend);
  {
    Terminal t(std::move(backend));
    t.say(3, 5, "Ecranul programului");
    t.flush();
    t.suspend();
    long mark = std::ftell(out);
    std::fputs("iesirea programului pornit\n", out);
    t.suspend();  // twice is harmless
    t.resume();
    std::string again = bytesFrom(mark);
    EXPECT_NE(again.find("Ecranul programului"), std::string::npos);
    t.resume();  // a second resume draws nothing more
    mark = std::ftell(out);
    t.flush();
    EXPECT_EQ(bytesFrom(mark).find("Ecranul programului"), std::string::npos);
    t.restore();
  }
}

TEST(NcursesBackend, GpmReportsBecomeEvents) {
  struct Case {
    unsigned long bstate;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {BUTTON1_PRESSED, {key::LeftDown}},
      {BUTTON1_RELEASED, {key::LeftUp}},
      {BUTTON1_CLICKED, {key::LeftDown, key::LeftUp}},
      {BUTTON1_DOUBLE_CLICKED, {key::LeftDouble}},
      {BUTTON3_PRESSED, {key::RightDown}},
      {BUTTON3_RELEASED, {key::RightUp}},
      {BUTTON4_PRESSED, {key::WheelForward}},
      {BUTTON5_PRESSED, {key::WheelBack}},
      {REPORT_MOUSE_POSITION, {key::MouseMove}},
      {0, {}},
  };
  for (const auto& c : cases) {
    auto events = NcursesBackend::gpmEvents(c.bstate, 7, 33);
    std::vector<int> codes;
    for (const auto& e : events) {
      codes.push_back(e.code);
      EXPECT_EQ(e.row, 7);
      EXPECT_EQ(e.col, 33);
    }
    EXPECT_EQ(codes, c.codes) << c.bstate;
  }
}

}  // namespace
}  // namespace qv::term
