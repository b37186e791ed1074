// The key and mouse codes: one integer space for every key and mouse event.
//
// Layer: platform/term. Every layer above compares against these names; the
// values are fixed (scripts and stored key tables hold them as numbers).
// Typed characters are their code-page-852 byte, 32..255.
#pragma once

namespace qv::key {

inline constexpr int None = 0;
inline constexpr int Home = 1, CtrlRight = 2, PgDn = 3, Right = 4, Up = 5, End = 6, Del = 7;
inline constexpr int Backspace = 8, Tab = 9, CtrlEnter = 10, Enter = 13;
inline constexpr int PgUp = 18, Left = 19, Ins = 22, CtrlEnd = 23, Down = 24;
inline constexpr int CtrlLeft = 26, Esc = 27, F1 = 28, CtrlHome = 29, CtrlPgDn = 30, CtrlPgUp = 31;
inline constexpr int ShiftTab = 271, AltEnter = 284;
inline constexpr int CtrlUp = 397, CtrlDown = 401;

// F2..F10 are -1..-9; Shift-F1..F10 -10..-19; Ctrl-F1..F10 -20..-29;
// Alt-F1..F10 -30..-39; F11, F12 -40, -41.
constexpr int fkey(int n) {
  return n == 1 ? F1 : n == 11 ? -40 : n == 12 ? -41 : -(n - 1);
}
constexpr int shiftF(int n) {
  return -(9 + n);
}
constexpr int ctrlF(int n) {
  return -(19 + n);
}
constexpr int altF(int n) {
  return -(29 + n);
}
inline constexpr int F2 = -1, F3 = -2, F4 = -3, F5 = -4, F6 = -5, F7 = -6, F8 = -7, F9 = -8,
                     F10 = -9, ShiftF1 = -10, CtrlF1 = -20;

// Ctrl-letter: 512 + the letter's position (Ctrl-A 513 .. Ctrl-Z 538).
constexpr int ctrl(char letter) {
  return 512 + ((letter >= 'a' ? letter - 'a' : letter - 'A') + 1);
}
inline constexpr int CtrlY = 537;

// Alt-letter: the console's scan code of the letter + 256; 0 when not a letter.
constexpr int alt(char letter) {
  constexpr int scan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                            49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  char c = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 32) : letter;
  return c >= 'A' && c <= 'Z' ? 256 + scan[c - 'A'] : 0;
}
// Alt-1..Alt-9, Alt-0: 376..385.
constexpr int altDigit(char d) {
  return d == '0' ? 385 : 375 + (d - '0');
}

// Mouse events.
inline constexpr int MouseMove = 1001, LeftDown = 1002, LeftUp = 1003, RightDown = 1004,
                     RightUp = 1005, LeftDouble = 1006, RightDouble = 1007;
inline constexpr int WheelForward = 1014, WheelBack = 1015;
constexpr bool isMouse(int code) {
  return code >= 1001 && code <= 1015;
}
// H_MEVENT: a pointer event proper (move, buttons, double clicks).
constexpr bool isMouseEvent(int code) {
  return code >= 1001 && code <= 1007;
}

// Event-mask bits that select the mouse events reported.
inline constexpr int MaskMove = 1, MaskLeftDown = 2, MaskLeftUp = 4, MaskRightDown = 8,
                     MaskRightUp = 16, MaskWheel = 32, MaskMiddle = 64, MaskKeyboard = 128;
inline constexpr int MaskAll = 255, MaskNoMove = 238;

}  // namespace qv::key
