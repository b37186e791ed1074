// Option boxes (kind o): a few lines of text and a row of buttons.
//
// Layer: ui. The chosen button is slot 13 (kindInOut {n}) after the run; the
// run is true on Enter or a click on a button, false on Esc or the close box.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/toolkit/toolkit.h"

namespace qv::ui {

// H_NEWOPTIONS: centred when top or left are missing.
WindowRef newOptions(Toolkit& tk, std::string flags, std::optional<int> top,
                     std::optional<int> left, std::optional<std::string> title, Value palette,
                     std::vector<std::string> lines, std::vector<std::string> buttons,
                     int chosen = 1);
int optionsChoice(const Window& w);

}  // namespace qv::ui
