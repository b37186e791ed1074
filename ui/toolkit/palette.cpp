// Palette selection from the colour table's rows (see palette.h).
#include "ui/toolkit/palette.h"

#include <algorithm>

#include "platform/value/text.h"

namespace qv::ui {
// Turns the colour table's rows into palettes: where VGA-COLOR rows exist, a VGA-COLOR1 row is
// active and linuxWp is off, every VGA-COLOR row is taken and every VGA-COLOR1 row dropped;
// otherwise a row's active flag decides.
std::vector<Palette> selectPalettes(const std::vector<ColourRow>& rows, bool linuxWp) {
  bool vga = false, vga1Active = false;
  // A whole pass comes first because the deciding row may stand after those it affects.
  for (const auto& r : rows) {
    std::string g = upperTrimmed(r.group);
    if (g == "VGA-COLOR") vga = true;
    if (g == "VGA-COLOR1" && r.active) vga1Active = true;
  }
  bool groupRule = !linuxWp && vga && vga1Active;
  std::vector<Palette> out;
  for (const auto& r : rows) {
    std::string g = upperTrimmed(r.group);
    bool take = r.active;
    if (groupRule) {
      if (g == "VGA-COLOR")
        take = true;
      else if (g == "VGA-COLOR1")
        take = false;
    }
    if (!take) continue;
    Palette p;
    p.name = upperTrimmed(r.palette);
    for (std::size_t i = 0; i < 12; ++i) p.colour[i] = trimBlanks(r.colour[i]);
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace qv::ui
