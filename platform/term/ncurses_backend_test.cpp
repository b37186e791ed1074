// The ncursesw backend writing into a file: glyphs, never raw control bytes.
#include "platform/term/ncurses_backend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/term/terminal.h"

namespace qv::term {
namespace {

TEST(NcursesBackend, ControlBytesAndCodePageShowAsGlyphs) {
  std::FILE* out = std::tmpfile();
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  NcursesOptions opt;
  opt.out = out;
  opt.inFd = in[0];
  opt.termName = "xterm-256color";
  opt.rows = 25;
  opt.cols = 80;
  opt.mouse = false;
  opt.signals = false;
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
  std::fflush(out);
  std::rewind(out);
  std::string bytes;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) bytes.append(buf, n);
  std::fclose(out);
  close(in[0]);
  close(in[1]);
  EXPECT_NE(bytes.find("☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂"), std::string::npos);
  EXPECT_NE(bytes.find("Stoc ăâîşţ ┌─┐"), std::string::npos);
  for (char c : {'\x00', '\x0e', '\x10', '\x7f'})
    EXPECT_EQ(bytes.find(c), std::string::npos) << int(c);
}

}  // namespace
}  // namespace qv::term
