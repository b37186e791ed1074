// The syntax check of a script, as the script editor runs it before saving.
//
// Layer: scripts, over the statement reader and the formula compiler.
//
// It reads the text with the interpreter's statement reader and reports the
// first of:
//   - "#WHILE" not closed by "#ENDDO", "#IF" not closed by "#ENDIF"
//     ("model, trebuia sa urmeze #ENDDO " / "#ENDIF " + the line text);
//   - a closing keyword without its opening one ("model, " + keyword +
//     " fara pereche, linia " + n + ": " + text);
//   - "#EXIT" or "#LOOP" outside any "#WHILE" body;
//   - an "#EXECUTA" expression that does not compile ("de sintaxa. Linia:" +
//     line in 4 positions + ", expresia:" + expression number in 4 positions);
//   - a condition of "#IF" / "#ELSEIF" / "#WHILE" that is empty or does not
//     compile (same text, expression number 1).
// Nothing is evaluated.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/formula/runtime.h"

namespace qv::scripts {

struct SyntaxError {
  std::string message;
  int line = 0;  // 1-based line of the statement
};

std::optional<SyntaxError> checkScriptSyntax(Runtime& rt, std::string_view text);
// TDOC_VFPSINTAX: shows "EROARE: " + message for the first error; true when
// the text is sound.
bool tdocVfpSintax(Runtime& rt, std::string_view text);

}  // namespace qv::scripts
