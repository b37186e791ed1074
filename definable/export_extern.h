// The external export of a definable file (X_EXTERN): the current file's
// records, limited to the fields of a list, written to its outside file
// (catalogue entry code + "x") as fixed-width text ("TXT"), a table
// ("DBF"), delimited text ("DEL..." with its section "EXPORT_" + format,
// export_delimited.h), an XML spreadsheet ("XLSXML", through the
// project's writer output/xlsxml.h) or, in the edition with the Windows
// services (core/register_windows.h), a workbook ("XLS", export_xls.h);
// elsewhere "XLS..." shows "Utilizati program qVELTO varianta Windows".
//
// Layer: definable (subsystem 13), over the field descriptors, the
// operation's field filter, the table engine and the spreadsheet writer.
//
// Target: no name gives the outside file's name + "." + extension ("TXT"
// for "DEL...", "XML" for "XLSXML...", "XLSX" for "XLS", else the format);
// a name without a directory goes to the outside file's directory, a name
// without an extension gets it.
//
// Guarantees:
//   1. A target that resolves to a file of a catalogued table (its data,
//      memo or index files; the outside file itself excepted) is refused
//      with "Parametrul nume fisier export eronat in OpExport() !".
//   2. The delimited form is checked whole before the target is erased.
//   3. Table column names keep to A-Z, 0-9 and "_", at most 10 long and
//      unique (a cut name that repeats one ends in a number).
//   4. The current file's work area, order and record come back on every
//      path.
//
// Contents: inEList, dbfColumnNames, dExtExp, sPerioada, x_Extern.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::definable {

// INELIST: the field of descriptor d belongs to list n (0: every list).
bool inEList(const Value& d, int n);

// Table column names from field names: upper case, A-Z 0-9 "_" (others and
// blanks "_"), a leading non-letter gets "C", cut to 10, repeats numbered.
// An empty name gives "" in its place.
std::vector<std::string> dbfColumnNames(const std::vector<std::string>& names);

// DEXTEXP: the export's date line of the current file.
std::string dExtExp(Runtime& rt);
// SPERIOADA: the period text of the current file.
std::string sPerioada(Runtime& rt);

// X_EXTERN(format, file name, list): false after the refusal's message.
bool x_Extern(Runtime& rt, const std::string& format, const Value& fileName, const Value& list);

}  // namespace qv::definable
