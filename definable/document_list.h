// A list of kind "D": the records of a definable file printed through a
// document type's print form (MODEL / FORMULE), found on the journal type
// of the running application.
//
// Layer: definable (subsystem 13), over the document types' print sections
// (TDOC_FRMEXISTS, TDOC_FRMPROCESS by name) and the print jobs of output/.
//
// The type key is the journal + the model code: the file code + list number
// padded to 5 (blanks as "_") + "A" (list 03 of N6 on journal "M": "M    "
// + "N603_" + "A"). The form's "#INCEPUT" prints once, "#RIND" once per
// record (its field variables read), "#INCEPUTGRUPA" / "#SFIRSITGRUPA"
// around the records of one value of the first group field, "#SFIRSIT"
// last; page header and footer sections as the document subsystems use
// them.
//
// Guarantees:
//   1. Without TDOC_MODE true nothing is printed and the answer is true.
//   2. An application that no journal type lists gets "Aplicatia nu are
//      tip jurnal asociat !" and nothing is printed.
//   3. The data file stays on the record it was on.
//
// Contents: sal_CodJrn, documentModel, documentJob, printDocumentRecords,
// sal_PrintD.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "definable/definition_row.h"
#include "output/printer.h"
#include "output/printjob.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::definable {

// SAL_CODJRN: the first journal type (order 1) whose applications include
// H_APPLCODE, remembered for the run after it was found; nullopt when none.
std::optional<std::string> sal_CodJrn(Runtime& rt);

// The model code of list `number` of file `code`: "N6" "03" -> "N603_A".
std::string documentModel(const std::string& code, const std::string& number);

// The job of the document (list code: the working letter MANEVRA + the
// model code), the page format of the type `key` (journal + model code).
output::PrintJob documentJob(Runtime& rt, const Definition& def, const std::string& key);
// The records (in their order) through the type's print form onto an open
// job, as many copies as the page format asks; t stays on its record.
bool printDocumentRecords(Runtime& rt, output::Printer& p, output::PrintJob& job,
                          const std::string& key, const Definition& def, table::Table& t,
                          const std::vector<std::uint32_t>& recnos);

// SAL_PRINTD over the records given (in their order) of t.
bool sal_PrintD(Runtime& rt, const Definition& def, table::Table& t,
                const std::vector<std::uint32_t>& recnos);

}  // namespace qv::definable
