// The user sheet of a journal (INC_PFILA): one sheet or a range printed
// through the journal's sheet form (type journal + "FILA "), with its
// dialog (GET_PFILAP), the walk over the sheets (INC_PFILAS) and the
// print of one sheet (INC_PFILA2).
//
// Layer: cash, over inc (orders 1 and 5), the document types' print
// sections (TDOC_FRMEXISTS, TDOC_FRMPROCESS, SR_TDOC by name), the row's
// formula variables (INC_INCEPUT by name) and the print jobs of output/.
//
// The walk writes its report "FILES_" + station + ".TXT" in the temporary
// directory: "", "Listare [selectiva ]file utilizator:", "", then per sheet
// "    " + journal + "/" + sheet, "*   Nu are incasari/plati !" for a sheet
// holding only its balance row, and the faults of the print ("**  MVF  /"
// + number + " -factura INEXISTENTA !", "**  " + number + "Receptie
// INEXISTENTA !": that sheet stops). The report is shown when it has more
// than its header.
//
// Contents: sheetRangeError, SheetRange, sheetRange, walkSheets,
//           registerSheetPrint.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "platform/value/date.h"

namespace qv {
class Registry;
}

namespace qv::cash {

// The dialog's check of the two sheets: "Fila inexistenta!" for a sheet
// the journal lacks, "Fila de la nu este <= Fila pana la!"; "" when valid.
std::string sheetRangeError(table::Table& inc, const std::string& journal, const std::string& from,
                            const std::string& to);

// The sheets proposed: mode "S" the first and the last sheet of the
// current row's month (by date), otherwise the current sheet twice.
struct SheetRange {
  std::string from, to;
};
SheetRange sheetRange(table::Table& inc, const std::string& journal, bool month);

// The walk over the sheets from..to: the report's lines; `print` prints one
// sheet (its first and last date given) and answers the fault that
// stopped it ("" when printed).
using SheetPrinter = std::function<std::string(const std::string& sheet, Date first, Date last)>;
std::vector<std::string> walkSheets(table::Table& inc, const std::string& journal,
                                    const std::string& from, const std::string& to, bool range,
                                    const SheetPrinter& print);

// INC_PFILA, GET_PFILAP, INC_PFILAS, INC_PFILA2.
void registerSheetPrint(Registry& reg);

}  // namespace qv::cash
