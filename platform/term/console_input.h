// The Windows console's input records as key and mouse codes.
//
// Layer: platform/term. Pure functions over the fields of a console input
// record (virtual-key code, modifier state, typed character; mouse buttons,
// flags and wheel), so the Windows console backend and the tests on any
// system read them alike. The codes are those the terminal decoder gives
// for the same keys (keys.h): Ctrl and Alt change the keys that have
// Ctrl or Alt forms there; Alt with Ctrl (AltGr) types its character.
//
// Contents: ConsoleMods, consoleKeyCode, MouseState, consoleMouseCodes.
#pragma once

#include <vector>

namespace qv::term {

// The modifier bits of a console key or mouse record.
struct ConsoleMods {
  static constexpr unsigned RightAlt = 0x01, LeftAlt = 0x02, RightCtrl = 0x04, LeftCtrl = 0x08,
                            Shift = 0x10;
};

// The code of a key-down record; 0 when the key means nothing alone (a
// modifier, a dead key) or the character is not in code page 852.
int consoleKeyCode(int virtualKey, unsigned mods, char32_t typed);

// The mouse's buttons as the previous record left them.
struct MouseState {
  unsigned buttons = 0;  // bit 0 left, bit 1 right
};

// The codes of one mouse record: a button pressed or released, a double
// click, a move, a turn of the wheel (wheel > 0 away from the user).
std::vector<int> consoleMouseCodes(MouseState& state, unsigned buttons, unsigned flags, int wheel);

}  // namespace qv::term
