// The printing and export functions that formulas and scripts call.
//
// Layer: output. One registration function, called once by the program's
// start-up after the lower layers registered theirs.
//   XTR           the text of a group key
//   H_STRLINE     the next word-wrapped line of a text (@text keeps the rest)
//   H_NULPRN      "NUL"
//   X_CVSECV      a printer sequence text decoded to its bytes
//   H_EXPXLSXML   one phase of the spreadsheet XML export (@error)
//   H_DBF2XLSXML  a whole table as a spreadsheet (@error)
//   H_NEWPRINT H_NEWPCOLUMN H_NEWGROUP    the print job, its columns and groups
//                 as objects whose slots read and write as job[n]
//   H_BEGPRINT H_REPORT PRLINE H_ENDPRINT H_NEWPG H_EJECT H_PDEVOUT H_PGOFFSET
//   H_PRINISEQ H_PRINTTEST H_PRNSTATUS H_STESCSECV H_ESCSECV H_PDEVICE
//                 the print engine on the job
//   H_PRINTMEMO H_PRINTTEXT  a text or a text file printed through a job
//   PROW PCOL SETPRC         the print head
//   X_LIST X_HFLIST X_SELLIST X_HFSELLIST  a list through the output dialog
//                 (over the browse window given, or X_WFILE for the SEL forms;
//                 they declare X_OPRINT X_WFILE X_WPRINT X_FILT X_PRINTFILT and,
//                 for X_LIST, H_DOCOPEL)
//   X_PRINTWINDOW X_VALPRINT X_VALPRTS X_VALDEST X_HLPDEST  the output dialog
//                 of X_OPRINT and its rules, on X_WPRINT by default
//   X_PRINTMONIT  the dialog shows the page being printed
//   X_PRINTTITLE  the browse's selection in the list's code, name and titles
//   X_REPO        the user lists of a family of report forms
//   H_PRINT       the print utility of stored lists
//   X_CHEADER X_LHEADERI     the default page header
//   X_MAXWIDTH    the widest line of the usable printers and papers
#pragma once

#include "output/printer.h"

namespace qv {
class Registry;
class Runtime;
void registerOutputFunctions(Registry& reg);
// The print engine of a run with an outside world of the caller's (tests,
// unattended runs); otherwise it is made from the catalogue when a job
// first opens.
void setPrintContext(Runtime& rt, output::PrintContext ctx);
// The print engine of a run (made from the catalogue on first use).
output::Printer& runPrinter(Runtime& rt);
// X_CHEADER's lines for a list `width` characters wide: the company's name,
// and with the header info its locality and fiscal code.
std::vector<std::string> defaultHeader(Runtime& rt, int width);
}  // namespace qv
