// Further key codes of the same integer space as keys.h: Ctrl and Alt with
// Ins, Del and the arrows, which the screen editors use (the demo
// recorder's text window). Kept apart so the many users of keys.h need not
// change with them.
//
// Layer: platform/term.
#pragma once

namespace qv::key {

inline constexpr int CtrlIns = 402, CtrlDel = 403, AltIns = 418;
inline constexpr int AltUp = 408, AltLeft = 411, AltRight = 413, AltDown = 416;

}  // namespace qv::key
