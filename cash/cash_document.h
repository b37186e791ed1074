// The print of one cash row through its type's print form: INC_PMODEL (the
// checks, then at once with mode "D" or through the general command
// "DOC_PR"), INC_PRINTD (the job and its copies) and INC_2STR (the text of
// one copy).
//
// Layer: cash, over the document types' print sections (TDOC_FRMEXISTS,
// TDOC_FRMPROCESS by name), the row's formula variables (INC_INCEPUT,
// INC_SFIRSIT by name) and the print jobs of output/.
//
// Refusals, each told and nothing printed: a collection's invoice missing
// ("Factura INEXISTENTA !"), a payment's receipt missing ("Receptie
// INEXISTENTA !"), an incomplete row ("Document inc/plata incomplet. Nu
// poate fi listat !"), a type without its print form ("Tip document: " +
// key + " INEXISTENT !").
//
// Contents: documentRefusal, renderDocument, registerCashDocument.
#pragma once

#include <string>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv {
class Registry;
}

namespace qv::cash {

// Why the current row of inc cannot be printed ("" when it can).
std::string documentRefusal(Runtime& rt, table::Table& inc);

// INC_2STR: the text of one copy of the current row; *ok false when the
// print form failed.
std::string renderDocument(Runtime& rt, bool* ok);

// INC_PMODEL, INC_PRINTD, INC_PRINTOINC, INC_2STR.
void registerCashDocument(Registry& reg);

}  // namespace qv::cash
