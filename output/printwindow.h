// The list output dialog window: list code, printer type, paper type, font,
// line density, page format, page range, summary choice, system printer and
// destination, read in one form and applied to the job on acceptance.
//
// Layer: output, over ui (form windows, pull-downs) and output/printsetup.
// Guarantees:
//  1. The job changes only when the user accepts and the dialog's values
//     fit the paper (X_VALPRINT); a refusal shows its message and keeps the
//     dialog open; Esc leaves the job as it was.
//  2. The printer and paper are chosen automatically when the dialog opens
//     (printsetup.h); the form then starts on the destination when both were.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "output/listdialog.h"
#include "output/printjob.h"
#include "output/printsetup.h"
#include "output/sysprinters.h"

namespace qv::ui {
class Toolkit;
}

namespace qv::output {

struct DialogTables {
  std::vector<PrinterType> printers;
  std::vector<PaperType> papers;
  std::vector<SystemPrinter> system;  // the workstation's system printers
  bool pdf = false;                   // a PDF destination can be offered
};

struct DialogResult {
  bool accepted = false;
  Destination destination;  // the destination applied
  bool pdf = false;         // "PDF": the list is written as a file and made a PDF
};

// X_PRINTWINDOW + its read + X_VALPRINT. `top`/`left` missing: centred.
DialogResult runPrintWindow(ui::Toolkit& tk, PrintJob& job, const DialogTables& tables,
                            const std::string& station, std::optional<int> top = {},
                            std::optional<int> left = {}, const std::string& listDir = {});

// The dialog's title: "Listare " + the name with its first letter lowered
// when the rest is lower case.
std::string dialogTitle(const std::string& listName);

}  // namespace qv::output
