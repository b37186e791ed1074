// Palette selection from the colour table's rows (see palette.h).
#include "ui/toolkit/palette.h"

#include <algorithm>
#include <cctype>

namespace qv::ui {
namespace {

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::vector<Palette> selectPalettes(const std::vector<ColourRow>& rows, bool linuxWp) {
  bool vga = false, vga1Active = false;
  for (const auto& r : rows) {
    std::string g = upper(trim(r.group));
    if (g == "VGA-COLOR") vga = true;
    if (g == "VGA-COLOR1" && r.active) vga1Active = true;
  }
  bool groupRule = !linuxWp && vga && vga1Active;
  std::vector<Palette> out;
  for (const auto& r : rows) {
    std::string g = upper(trim(r.group));
    bool take = r.active;
    if (groupRule) {
      if (g == "VGA-COLOR")
        take = true;
      else if (g == "VGA-COLOR1")
        take = false;
    }
    if (!take) continue;
    Palette p;
    p.name = upper(trim(r.palette));
    for (std::size_t i = 0; i < 12; ++i) p.colour[i] = trim(r.colour[i]);
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace qv::ui
