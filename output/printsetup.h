// Printer set-up: the printer-type and paper-type tables read into their
// records, the automatic choice of a printer and paper that fit a list, and
// a printer type applied to the dialog's state (font name, line density,
// the system printer its routing prefix names).
//
// Layer: output, over platform/table and output/listdialog. Pure choices
// over the rows read; the dialog window (printwindow.h) shows them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/printer_codes.h"
#include "output/listdialog.h"
#include "output/sysprinters.h"
#include "platform/table/table.h"

namespace qv::output {

// The usable rows (USED contains "U", not deleted), in record order.
std::vector<PrinterType> readPrinterTypes(table::Table& prts);
std::vector<PaperType> readPaperTypes(table::Table& paps);
// The row whose trimmed code equals the trimmed `code`, or null.
const PrinterType* findPrinterType(const std::vector<PrinterType>& v, std::string_view code);
const PaperType* findPaperType(const std::vector<PaperType>& v, std::string_view code);

// The automatic choice when the dialog opens.
struct AutoChoice {
  const PrinterType* printer = nullptr;  // null: still to be chosen
  const PaperType* paper = nullptr;
  std::optional<int> lpi;  // the line density of the class chosen (both automatic)
  bool bothAutomatic = false;
  bool proposed = false;  // proposeChoice's usual pair
};
AutoChoice autoChoose(const PrintJob& job, const std::vector<PrinterType>& printers,
                      const std::vector<PaperType>& papers);
// What the dialog opens with: the automatic choice; when it leaves both the
// printer and the paper to be chosen (a job with a page length and no
// printer of class "U0", an invoice's), the workstation's usual pair is
// proposed instead: the first class from "U1" whose printer and paper hold
// the page, else the first printer with a paper of its class. A proposal
// is not automatic: the dialog still starts on the printer.
AutoChoice proposeChoice(const PrintJob& job, const std::vector<PrinterType>& printers,
                         const std::vector<PaperType>& papers);

// The paper lines at a line density on a printer: a density the printer has
// no sequence for falls back to the other one.
int paperLinesFor(const PrinterType& prt, const PaperType& pap, int lpi);

// X_VALPRTS: a printer type applied to the dialog.
struct PrinterSetup {
  std::string fontName;  // the printer's name of the current font
  int lpi = 6;
  SeqRoute route;  // the routing prefix of the initialisation sequence
  bool canChooseSystem = false;
  std::string systemPrinter;  // trimmed; "" = none
};
PrinterSetup applyPrinterType(const PrinterType* prt, int font, int lpi,
                              const std::vector<SystemPrinter>& system,
                              std::string_view destination);
// The printer type with its initialisation sequence rebuilt around the
// system printer the user chose.
PrinterType withSystemPrinter(const PrinterType& prt, const std::string& systemPrinter);

}  // namespace qv::output
