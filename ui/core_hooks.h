// The windows of the core's records layer: the access refusal "ACCES
// INTERZIS", the masked password prompt, warnings and errors on the message
// line, the question box and the memo window of the parameter editor.
//
// Layer: ui, over the toolkit and the core (register_records.h). Called once
// by the program's start-up after the toolkit exists; the core's general
// hooks (message, keys, month chooser, wait window) are installed with the
// toolkit itself (ui_runtime.h).
//
// Guarantees:
//  1. The password prompt paints its field blind: the typed characters never
//     reach a screen cell or a saved image of the terminal, and the entry's
//     buffer is blanked as soon as it has been handed to the gate.
#pragma once

#include <optional>
#include <string>

#include "core/access.h"

namespace qv {
class Runtime;
}

namespace qv::ui {

class Toolkit;

// Fills the core's records-layer hooks of rt with windows of tk.
void installCoreUiHooks(Runtime& rt, Toolkit& tk);

// The password prompt on its own: nullopt for Esc.
std::optional<std::string> passwordPrompt(Toolkit& tk, const PasswordPrompt& p);

}  // namespace qv::ui
