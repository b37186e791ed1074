// The Windows console's input records as key and mouse codes (see
// console_input.h).
#include "platform/term/console_input.h"

#include "platform/term/cp852.h"
#include "platform/term/keys.h"
#include "platform/term/keys_editing.h"

namespace qv::term {
namespace {

// Virtual-key codes of the console (fixed by the system).
enum Vk {
  Back = 0x08,
  TabKey = 0x09,
  Return = 0x0D,
  Escape = 0x1B,
  Prior = 0x21,
  Next = 0x22,
  EndKey = 0x23,
  HomeKey = 0x24,
  LeftKey = 0x25,
  UpKey = 0x26,
  RightKey = 0x27,
  DownKey = 0x28,
  Insert = 0x2D,
  Delete = 0x2E,
  F1Key = 0x70,
  F12Key = 0x7B,
};

// Mouse record flags.
constexpr unsigned kMoved = 0x1, kDoubleClick = 0x2, kWheeled = 0x4;

// Ctrl wins over Shift and Shift over Alt, the same order as in the terminal decoder. F11 and F12
// have no modified codes, so Ctrl-F12 gives the plain F12 code.
int functionKey(int n, bool ctrl, bool shift, bool alt) {
  if (n <= 10) {
    if (ctrl) return key::ctrlF(n);
    if (shift) return key::shiftF(n);
    if (alt) return key::altF(n);
  }
  return key::fkey(n);
}

}  // namespace

int consoleKeyCode(int vk, unsigned mods, char32_t typed) {
  bool ctrl = mods & (ConsoleMods::LeftCtrl | ConsoleMods::RightCtrl);
  bool alt = mods & (ConsoleMods::LeftAlt | ConsoleMods::RightAlt);
  bool shift = mods & ConsoleMods::Shift;
  // AltGr arrives as right Alt plus left Ctrl, so this must come before the Alt and Ctrl letter
  // tests, or AltGr-S typing U+0219 would become Alt-S instead of 0xAD. Without a printable
  // character the keys below decide.
  if (ctrl && alt && typed >= 32) {  // AltGr types a character
    int b = cp852::fromUnicode(typed);
    return b >= 32 ? b : 0;
  }
  switch (vk) {
    case HomeKey:
      return ctrl ? key::CtrlHome : key::Home;
    case EndKey:
      return ctrl ? key::CtrlEnd : key::End;
    case Prior:
      return ctrl ? key::CtrlPgUp : key::PgUp;
    case Next:
      return ctrl ? key::CtrlPgDn : key::PgDn;
    case LeftKey:
      return ctrl ? key::CtrlLeft : alt ? key::AltLeft : key::Left;
    case RightKey:
      return ctrl ? key::CtrlRight : alt ? key::AltRight : key::Right;
    case UpKey:
      return ctrl ? key::CtrlUp : alt ? key::AltUp : key::Up;
    case DownKey:
      return ctrl ? key::CtrlDown : alt ? key::AltDown : key::Down;
    case Insert:
      return ctrl ? key::CtrlIns : alt ? key::AltIns : key::Ins;
    case Delete:
      return ctrl ? key::CtrlDel : key::Del;
    case Back:
      return key::Backspace;
    case TabKey:
      return shift ? key::ShiftTab : key::Tab;
    case Return:
      // Here Alt wins over Ctrl, the reverse of the cursor keys above.
      return alt ? key::AltEnter : ctrl ? key::CtrlEnter : key::Enter;
    case Escape:
      return key::Esc;
    default:
      break;
  }
  if (vk >= F1Key && vk <= F12Key) return functionKey(vk - F1Key + 1, ctrl, shift, alt);
  // Virtual-key codes of letters and digits equal their upper-case ASCII codes, whatever Shift
  // does to the typed character.
  bool letter = vk >= 'A' && vk <= 'Z', digit = vk >= '0' && vk <= '9';
  if (alt && letter) return key::alt(static_cast<char>(vk));
  if (alt && digit) return key::altDigit(static_cast<char>(vk));
  if (ctrl && letter) return key::ctrl(static_cast<char>(vk));
  // A lone modifier or dead key types nothing printable and ends here with 0.
  if (typed < 32) return 0;
  int b = cp852::fromUnicode(typed);
  return b >= 32 ? b : 0;
}

std::vector<int> consoleMouseCodes(MouseState& state, unsigned buttons, unsigned flags, int wheel) {
  std::vector<int> out;
  // A wheel record returns before the button state is touched, so a button held meanwhile still
  // gives its release later. Only the sign of wheel counts, not its size.
  if (flags & kWheeled) {
    if (wheel != 0) out.push_back(wheel > 0 ? key::WheelForward : key::WheelBack);
    return out;
  }
  unsigned was = state.buttons;
  buttons &= 0x3;
  state.buttons = buttons;
  // The state is already updated, so the release after a double click is still seen as a change.
  if (flags & kDoubleClick) {
    if (buttons & 1) out.push_back(key::LeftDouble);
    if (buttons & 2) out.push_back(key::RightDouble);
    return out;
  }
  // One record can give several codes: from left held (1) to right held (2) it gives LeftUp, then
  // RightDown. A move is reported only when no button changed.
  if ((buttons & 1) && !(was & 1)) out.push_back(key::LeftDown);
  if (!(buttons & 1) && (was & 1)) out.push_back(key::LeftUp);
  if ((buttons & 2) && !(was & 2)) out.push_back(key::RightDown);
  if (!(buttons & 2) && (was & 2)) out.push_back(key::RightUp);
  if (out.empty() && (flags & kMoved)) out.push_back(key::MouseMove);
  return out;
}

}  // namespace qv::term
