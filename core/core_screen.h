// What the core's start-up, shutdown, retries and error log ask of the screen.
//
// Layer: core. The toolkit (ui/) sits above the core, so it fills these hooks
// when it starts; until then the defaults hold and never wait for a person:
// messages go nowhere, option windows and alerts answer their last button
// (" Abandon ", " Continuare "), key waits only sleep, and no screen can be
// saved or dumped. In batch mode (memory variable ApelBat) the core never
// calls a hook that waits for a person; a key wait there only lets its time
// pass (0 seconds answers Esc at once).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/columns/columns.h"

namespace qv {

class Runtime;

struct OptionRequest {
  std::string kind = "OE";  // window kind
  std::string palette = "ERROR";
  std::string title;
  std::vector<std::string> lines;
  std::vector<std::string> buttons;
  int defaultButton = 1;  // 1-based
};

struct CoreScreen {
  // Option window; the chosen 1-based button, 0 for Esc.
  std::function<int(const OptionRequest&)> optionWindow;
  // The plain alert used before the core has started (colour "w+/n");
  // texts separated by ";" make lines. The chosen button, 0 for Esc.
  std::function<int(const std::string& text, const std::vector<std::string>& buttons)> alert;
  // The message line (bottom row): shows a text; "" clears it.
  std::function<void(std::string_view text)> messageLine;
  // Saves / restores the bottom screen row (nested pairs).
  std::function<void()> saveBottomRow;
  std::function<void()> restoreBottomRow;
  // Waits up to seconds for a key (the idle hook runs around the wait); the
  // key code, 0 when none came. 0 seconds waits until a key comes.
  std::function<int(double seconds)> keyWait;
  // A box left on the screen while the run waits for another workstation
  // (its lines, centred): called again it replaces the box; with no lines it
  // takes the box away and gives the screen back.
  std::function<void(const std::vector<std::string>& lines)> waitBox;
  std::function<void()> errorTone;
  // The screen state saved by the start-up and given back by the shutdown.
  std::function<void()> saveStartScreen;
  std::function<void()> restoreStartScreen;
  // The screen contents saved at start (H_SCREENBUF): 2-byte cells
  // (character, attribute) row by row; empty when nothing was saved.
  std::function<std::string()> startScreen;
  // Gives the terminal to a program started by the system, and takes it back.
  std::function<void()> suspend;
  std::function<void()> resume;
  // The screen rows as text for the error log, hidden (password) fields
  // blanked; empty when no screen is available.
  std::function<std::vector<std::string>()> screenRows;
};

// Installs the run's hooks (an extension of its runtime); unset members
// keep the defaults.
void setCoreScreen(Runtime& rt, CoreScreen s);
// The run's hooks in force (every member set).
const CoreScreen& coreScreen(Runtime& rt);

}  // namespace qv
