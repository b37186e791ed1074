// The screens of the maintenance utility's corrections: the common frame of
// COR_IES and COR_CODECH (title, description, the question "Executati?",
// the operations-log records, the end or interruption line), the recoding
// form "MODIFICARI CODURI NOMENCLATOR ARTICOLE" with the two items side by
// side (TRA_NOMM), and the form "MODIFICARI NUMERE RECEPTII !" (TRA_NRTRAN).
//
// Layer: maintenance utility (screens), over corrections.h.
//
// Contents: corIes, corCodEch, traNomm, traNrtran, correctionCommand.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::utility {

// COR_IES(cWhat): "PUCONT" or "GRUPA"; another value does nothing.
bool corIes(Runtime& rt, const std::string& what);
// COR_CODECH.
bool corCodEch(Runtime& rt);
// TRA_NOMM.
bool traNomm(Runtime& rt);
// TRA_NRTRAN.
bool traNrtran(Runtime& rt);
// COR_DIFSTOC, DELREC, TRA_FIRM: the user command of that code (the
// command executor tells a missing one).
bool correctionCommand(Runtime& rt, const std::string& code);

}  // namespace qv::utility
