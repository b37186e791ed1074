// The Windows console's key and mouse records as codes: built and run on
// every system (the records are plain numbers).
#include "platform/term/console_input.h"

#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "platform/term/keys_editing.h"

namespace qv::term {
namespace {

// Modifier sets shared by the key cases below; kAltGr is the pair of bits that the AltGr key
// produces.
constexpr unsigned kCtrl = ConsoleMods::LeftCtrl, kAlt = ConsoleMods::LeftAlt,
                   kShift = ConsoleMods::Shift,
                   kAltGr = ConsoleMods::RightAlt | ConsoleMods::LeftCtrl;

// Feeds raw virtual-key numbers to consoleKeyCode and compares the result with the key constants,
// so both input paths are held to one set of codes. Rows expecting 0 are keys that must give
// nothing.
TEST(ConsoleInput, KeysGiveTheTerminalsCodes) {
  struct Case {
    int vk;
    unsigned mods;
    // The character the console reports with the key. For named keys and Ctrl letters it has no
    // influence: Ctrl-V comes with 22, but the code is derived from 'V'.
    char32_t typed;
    int code;
  } cases[] = {
      {0x24, 0, 0, key::Home},
      {0x24, kCtrl, 0, key::CtrlHome},
      {0x22, kCtrl, 0, key::CtrlPgDn},
      {0x25, kCtrl, 0, key::CtrlLeft},
      {0x28, 0, 0, key::Down},
      {0x28, kAlt, 0, key::AltDown},
      {0x25, kAlt, 0, key::AltLeft},
      {0x2D, kCtrl, 0, key::CtrlIns},
      {0x2D, kAlt, 0, key::AltIns},
      {0x2E, kCtrl, 0, key::CtrlDel},
      {0x2D, 0, 0, key::Ins},
      {0x2E, 0, 0, key::Del},
      {0x08, 0, 8, key::Backspace},
      {0x09, kShift, 9, key::ShiftTab},
      {0x0D, 0, 13, key::Enter},
      {0x0D, kCtrl, 10, key::CtrlEnter},
      {0x0D, kAlt, 13, key::AltEnter},
      {0x1B, 0, 27, key::Esc},
      {0x70, 0, 0, key::F1},
      {0x78, 0, 0, key::F9},
      {0x78, kShift, 0, key::shiftF(9)},
      {0x70, kCtrl, 0, key::CtrlF1},
      {0x73, kAlt, 0, key::altF(4)},
      {0x7B, kCtrl, 0, -41},
      {'F', kAlt, 'f', key::alt('F')},
      {'3', kAlt, '3', key::altDigit('3')},
      {'V', kCtrl, 22, key::ctrl('V')},
      {'Y', kCtrl, 25, key::CtrlY},
      {'A', 0, 'a', 'a'},
      {'A', kShift, 'A', 'A'},
      {0xBA, 0, U'\u0103', 0xC7},      // a breve
      {'S', kAltGr, U'\u0219', 0xAD},  // s comma below folds to s cedilla
      {0x10, kShift, 0, 0},
      {'Q', 0, U'\u4E2D', 0},  // not in the code page
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the message
  // identifies the row.
  for (const Case& c : cases)
    EXPECT_EQ(consoleKeyCode(c.vk, c.mods, c.typed), c.code)
        << "vk " << c.vk << " mods " << c.mods << " typed " << static_cast<unsigned>(c.typed);
}

// The lines share one MouseState, so their order matters: each expectation depends on the buttons
// left by the record before.
TEST(ConsoleInput, MouseRecordsGiveButtonChangesMovesAndTheWheel) {
  MouseState s;
  EXPECT_EQ(consoleMouseCodes(s, 1, 0, 0), std::vector<int>{key::LeftDown});
  EXPECT_EQ(consoleMouseCodes(s, 1, 1, 0), std::vector<int>{key::MouseMove});
  EXPECT_EQ(consoleMouseCodes(s, 2, 0, 0), (std::vector<int>{key::LeftUp, key::RightDown}));
  EXPECT_EQ(consoleMouseCodes(s, 0, 0, 0), std::vector<int>{key::RightUp});
  EXPECT_EQ(consoleMouseCodes(s, 1, 2, 0), std::vector<int>{key::LeftDouble});
  EXPECT_EQ(consoleMouseCodes(s, 0, 4, 120), std::vector<int>{key::WheelForward});
  EXPECT_EQ(consoleMouseCodes(s, 0, 4, -120), std::vector<int>{key::WheelBack});
  // The left button is still held in the state from the double click, because the two wheel
  // records with no buttons did not change it.
  EXPECT_EQ(consoleMouseCodes(s, 0, 0, 0), std::vector<int>{key::LeftUp});
}

}  // namespace
}  // namespace qv::term
