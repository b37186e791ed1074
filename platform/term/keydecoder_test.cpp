// Byte sequences from xterm, tmux and the Linux console to key codes.
#include "platform/term/keydecoder.h"

#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "platform/term/keys_editing.h"

namespace qv::term {
namespace {

// Feeds the bytes in one piece and collects the events, first as if more input might follow and
// then as if the Esc delay had run out. The second loop resolves what the first left waiting, such
// as a lone ESC.
std::vector<Event> decodeAll(KeyDecoder& d, std::string_view bytes) {
  d.feed(bytes);
  std::vector<Event> out;
  while (auto e = d.pop(false)) out.push_back(*e);
  while (auto e = d.pop(true)) out.push_back(*e);  // the Esc delay passed
  return out;
}

// A byte string that must give exactly one event; the flavour matters only where the Linux console
// differs.
struct Case {
  const char* bytes;
  int code;
  KeyDecoder::Flavour flavour = KeyDecoder::Flavour::Xterm;
};

// Covers control bytes, Alt forms, cursor and function keys, and typed letters. ESC [ 23 ~ appears
// twice: F11 for xterm, Shift-F1 for the Linux console.
TEST(KeyDecoder, SequencesToCodes) {
  using F = KeyDecoder::Flavour;
  const Case cases[] = {
      {"\r", key::Enter},
      {"\t", key::Tab},
      {"\n", key::CtrlEnter},
      {"\x7f", key::Backspace},
      {"\x08", key::Backspace},
      {"\x11", key::ctrl('Q')},
      {"\x13", key::ctrl('S')},
      {"\x1a", key::ctrl('Z')},
      {"\x19", key::CtrlY},
      {"\x1b", key::Esc},
      {"\x1bl", key::alt('L')},
      {"\x1bT", key::alt('T')},
      {"\x1b\r", key::AltEnter},
      {"\x1b"
       "1",
       key::altDigit('1')},
      // cursor keys: normal and application mode, tmux and xterm modifiers
      {"\x1b[A", key::Up},
      {"\x1bOB", key::Down},
      {"\x1b[C", key::Right},
      {"\x1bOD", key::Left},
      {"\x1b[1;5A", key::CtrlUp},
      {"\x1b[1;5B", key::CtrlDown},
      {"\x1b[1;5C", key::CtrlRight},
      {"\x1b[1;5D", key::CtrlLeft},
      {"\x1b[1;3A", key::AltUp},
      {"\x1b[1;3B", key::AltDown},
      {"\x1b[1;3C", key::AltRight},
      {"\x1b[1;3D", key::AltLeft},
      {"\x1b[H", key::Home},
      {"\x1b[F", key::End},
      {"\x1b[1~", key::Home},
      {"\x1b[4~", key::End},
      {"\x1b[1;5H", key::CtrlHome},
      {"\x1b[1;5F", key::CtrlEnd},
      {"\x1b[2~", key::Ins},
      {"\x1b[3~", key::Del},
      {"\x1b[2;5~", key::CtrlIns},
      {"\x1b[3;5~", key::CtrlDel},
      {"\x1b[2;3~", key::AltIns},
      {"\x1b[5~", key::PgUp},
      {"\x1b[6~", key::PgDn},
      {"\x1b[5;5~", key::CtrlPgUp},
      {"\x1b[6;5~", key::CtrlPgDn},
      {"\x1b[Z", key::ShiftTab},
      // function keys
      {"\x1bOP", key::F1},
      {"\x1bOQ", key::F2},
      {"\x1b[15~", key::fkey(5)},
      {"\x1b[21~", key::F10},
      {"\x1b[1;2P", key::ShiftF1},
      {"\x1b[1;5P", key::CtrlF1},
      {"\x1b[15;2~", key::shiftF(5)},
      {"\x1b[21;5~", key::ctrlF(10)},
      {"\x1b[1;3R", key::altF(3)},
      {"\x1b[23~", key::fkey(11)},
      {"\x1b[25~", key::shiftF(3)},
      // Linux console
      {"\x1b[[A", key::F1, F::LinuxConsole},
      {"\x1b[[E", key::fkey(5), F::LinuxConsole},
      {"\x1b[23~", key::ShiftF1, F::LinuxConsole},
      {"\x1b[34~", key::shiftF(10), F::LinuxConsole},
      // typed Romanian letters arrive as code page 852
      {"\xc4\x83", 199},
      {"\xc3\xa2", 131},
      {"\xc3\xae", 140},
      {"\xc8\x99", 173},
      {"\xc5\x9f", 173},
      {"\xc8\x9b", 238},
      {"\xc8\x9a", 221},
      {"\xc4\x82", 198},
      {"a", 'a'},
  };
  for (const auto& c : cases) {
    // A new decoder for each row keeps leftover bytes from reaching the next one.
    KeyDecoder d(c.flavour);
    auto ev = decodeAll(d, c.bytes);
    // ASSERT, because the next line reads ev[0] and must not run on an empty list.
    ASSERT_EQ(ev.size(), 1u) << "bytes " << ::testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(ev[0].code, c.code) << ::testing::PrintToString(std::string(c.bytes));
  }
}

// Six SGR reports in one feed must split into six events. Positions count from 1 on the wire and
// from 0 in the event: 80;25 becomes row 24, column 79. Button value 35 is 32 + 3, motion with no
// button held.
TEST(KeyDecoder, MouseReports) {
  KeyDecoder d;
  auto ev = decodeAll(
      d, "\x1b[<0;11;6M\x1b[<0;11;6m\x1b[<2;1;1M\x1b[<35;80;25M\x1b[<64;5;5M\x1b[<65;5;5M");
  std::vector<Event> want = {{key::LeftDown, 5, 10},    {key::LeftUp, 5, 10},
                             {key::RightDown, 0, 0},    {key::MouseMove, 24, 79},
                             {key::WheelForward, 4, 4}, {key::WheelBack, 4, 4}};
  EXPECT_EQ(ev, want);
  KeyDecoder legacy;
  // The legacy bytes are built by hand: 32 is the left button with no flags, then column 3 and row
  // 2, each offset by 33.
  ev = decodeAll(legacy, std::string("\x1b[M") + char(32) + char(33 + 3) + char(33 + 2));
  EXPECT_EQ(ev, (std::vector<Event>{{key::LeftDown, 2, 3}}));
}

// One decoder runs through all the steps, so each must leave the buffer empty for the next.
TEST(KeyDecoder, EscapeWaitsForTheRestOfASequence) {
  KeyDecoder d;
  d.feed("\x1b");
  EXPECT_FALSE(d.pop(false));  // may still become a sequence
  d.feed("[1;5");
  // The parameters are there but the final byte is not, so nothing may come out yet.
  EXPECT_FALSE(d.pop(false));
  d.feed("C");
  EXPECT_EQ(d.pop(false)->code, key::CtrlRight);
  // Esc typed and then a letter after the delay: two keys.
  d.feed("\x1b");
  EXPECT_EQ(d.pop(true)->code, key::Esc);
  // The Esc was already taken, so x is a plain letter and not Alt-X.
  d.feed("x");
  EXPECT_EQ(d.pop(false)->code, 'x');
  // Unknown sequences are dropped whole, the keys after them survive.
  auto ev = decodeAll(d, "\x1b[99~q");
  // The code 99 is unknown, yet its sequence is consumed up to the '~' and only q remains.
  EXPECT_EQ(ev, (std::vector<Event>{{'q'}}));
  // A split UTF-8 letter waits for its second byte.
  d.feed("\xc4");
  // C4 announces a two-byte character, so it has to stay in the buffer.
  EXPECT_FALSE(d.pop(false));
  d.feed("\x83");
  EXPECT_EQ(d.pop(false)->code, 199);
}

TEST(KeyDecoder, LearntSequencesComeFirst) {
  KeyDecoder d;
  // By the general rules '^' would end an unknown sequence, which is dropped; the learnt entry is
  // what gives it a code.
  d.addSequence("\x1b[11^", key::CtrlF1);  // an rxvt-style sequence
  EXPECT_EQ(decodeAll(d, "\x1b[11^")[0].code, key::CtrlF1);
}

}  // namespace
}  // namespace qv::term
