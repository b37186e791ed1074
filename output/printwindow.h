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
//  3. The page numbers are display only while the destination is a disc
//     file; another destination makes them editable and checks them again.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/listdialog.h"
#include "output/printjob.h"
#include "output/printsetup.h"
#include "output/sysprinters.h"

namespace qv::ui {
class Toolkit;
struct Window;
using WindowRef = std::shared_ptr<Window>;
}  // namespace qv::ui

namespace qv::output {

struct DialogTables {
  std::vector<PrinterType> printers;
  std::vector<PaperType> papers;
  std::vector<SystemPrinter> system;  // the workstation's system printers
};

struct DialogResult {
  bool accepted = false;
  Destination destination;  // the destination applied
};

// X_PRINTWINDOW: the dialog window of the job, not yet shown, with the
// printer and paper chosen automatically. `top`/`left` missing: centred.
// The job must outlive the window; `keep` is held by the window for that.
ui::WindowRef newPrintWindow(ui::Toolkit& tk, PrintJob& job, DialogTables tables,
                             const std::string& station, std::optional<int> top = {},
                             std::optional<int> left = {}, const std::string& listDir = {},
                             std::shared_ptr<void> keep = {});
bool isPrintWindow(const ui::Window& w);
PrintJob* printWindowJob(const ui::Window& w);
// Shows and reads a dialog window until it is accepted (X_VALPRINT agrees)
// or left with Esc. After acceptance `whileOpen` runs (the list prints)
// with the dialog still on the screen; then the dialog closes.
DialogResult readPrintWindow(ui::Toolkit& tk, const ui::WindowRef& w,
                             const std::function<void()>& whileOpen = {});
// newPrintWindow + readPrintWindow.
DialogResult runPrintWindow(ui::Toolkit& tk, PrintJob& job, const DialogTables& tables,
                            const std::string& station, std::optional<int> top = {},
                            std::optional<int> left = {}, const std::string& listDir = {});

// The dialog's rules on a dialog window, as formulas call them:
//   X_VALPRINT  the dialog applied to the job (the message shown when the
//               page does not fit; the job then stays as it was)
//   X_VALPRTS   the printer type applied to the dialog
//   X_VALDEST   the destination checked (a wrong one opens the menu)
//   X_HLPDEST   the destination menu
// Each is false (or does nothing) on a window that is not a dialog.
bool valPrint(ui::Toolkit& tk, ui::Window& w);
bool valPrinterType(ui::Window& w);
bool valDestination(ui::Window& w);
void destinationHelp(ui::Toolkit& tk, ui::Window& w);
// F1 on a line density: the page-format help text "FORMAT.HLP" of the list
// directory (ending in its separator), or "Fisier negasit: " + its path.
void pageFormatHelp(ui::Toolkit& tk, const std::string& listDir);
// X_PRINTMONIT: the dialog showing `job` redisplays its page length, width
// and page numbers, so that it shows the page being printed.
void printMonitor(ui::Toolkit& tk, const PrintJob& job);

// The dialog's title: "Listare " + the name with its first letter lowered
// when the rest is lower case.
std::string dialogTitle(const std::string& listName);

}  // namespace qv::output
