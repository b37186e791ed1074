// Printing a free text through a print job: a memo (H_PRINTMEMO) or a text
// file (H_PRINTTEXT), page by page with a header line, the job's titles and
// page-number footers.
//
// Layer: output, over the print engine (printer.h). The job must have been
// opened with Printer::begin; the caller ends it with Printer::end.
// Guarantees: pages before the job's first page go to the null device,
// printing stops after its last page, and Esc stops it with
// "Listare intrerupta !" on the output and as a warning.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output/printer.h"
#include "output/printjob.h"

namespace qv::output {

// The text cut into printed lines: soft line breaks made hard, tabs
// expanded, lines longer than `width` cut there, trailing empty lines gone.
std::vector<std::string> memoLines(std::string_view text, int tabSize, int width);

// H_PRINTMEMO (width: 254 when 0, negative or above 2048; tab size 4 when
// below 0). False when the printing was stopped.
bool printMemo(Printer& printer, PrintJob& job, std::string_view text, int tabSize = 4,
               bool noPageNumber = false, int width = 254);

// H_PRINTTEXT over a file: "Fisier inexistent: <name> !" when it is missing,
// "Eroare deschidere fisier: <name>" when it cannot be opened. (An open
// handle is read through the run's file functions: register_output.cpp.)
bool printTextFile(Printer& printer, PrintJob& job, const std::string& file, std::string* error,
                   int tabSize = 4, bool noPageNumber = false, int width = 254);

}  // namespace qv::output
