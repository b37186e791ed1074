// Everything the core asks of the screen, filled by the toolkit for every
// edition: the screen interface (option windows, alerts, the message line,
// key waits, the start screen kept for the shutdown and H_SCREENBUF, the
// screen dump of the error log), the splash, the palette loader
// (H_LOADCOLORS), the screen-demo hook, and the windows of
// the core's records layer (the access refusal "ACCES INTERZIS", the masked
// password prompt, warnings, the question box and the memo window of the
// parameter editor).
//
// Layer: ui, over the toolkit and the core. Every program calls
// installCoreUiHooks() once, right after attachUi(); the core's general hooks
// (message, keys, month chooser) are installed with the toolkit itself
// (ui_runtime.h).
//
// Guarantees:
//  1. The password prompt paints its field blind: the typed characters never
//     reach a screen cell or a saved image of the terminal, and the entry's
//     buffer is blanked as soon as it has been handed to the gate.
//  2. The screen dump of the error log is read from the cells, which a blind
//     field never writes, so no hidden entry reaches the log.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/access.h"
#include "core/register_records.h"

namespace qv {
class Runtime;
}

namespace qv::ui {

class Toolkit;

// Fills every hook of the core for rt with the screen and windows of tk.
void installCoreUiHooks(Runtime& rt, Toolkit& tk);

// The screen rows as text (one string of code-page-852 bytes per row), as
// the error log dumps them.
std::vector<std::string> screenRows(Toolkit& tk);
// The splash of the start-up: the title lines of the run (product, version,
// maker) centred on rows 7 to 13 and the lines in a single box from row 18,
// column 15 to row 23, column 64.
void showSplash(Runtime& rt, Toolkit& tk, const std::vector<std::string>& lines);

// HLP_APL: the browse of the applications table; outside colour mode the
// chosen code is handed back into the calling field. The chosen code (the
// colour set in colour mode), nil when abandoned.
Value pickApplication(Runtime& rt, Toolkit& tk, const ApplicationPick& p);

// The records layer's save question ("Salvati ? [D/N] : ") on the message
// line, letters D and N with D proposed: true when D is the answer.
bool saveQuestion(Toolkit& tk, const std::string& question);

// The password prompt on its own: nullopt for Esc.
std::optional<std::string> passwordPrompt(Toolkit& tk, const PasswordPrompt& p);

}  // namespace qv::ui
