// Frame strings and tee sets of the window frames (code page 852 boxes).
//
// Layer: ui. A frame string lists top-left, top, top-right, right,
// bottom-right, bottom, bottom-left, left; a tee set lists the top, right,
// bottom and left tees.
#pragma once

namespace qv::ui::frames {

inline constexpr char kSingle[] = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";
inline constexpr char kTees[] = "\xC2\xB4\xC1\xC3";
inline constexpr char kTeesSD[] = "\xD2\xB5\xD0\xC6";
inline constexpr char kHorizontal = '\xC4';
inline constexpr char kLightShade = '\xB0';

}  // namespace qv::ui::frames
