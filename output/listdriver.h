// The list driver: the output dialog, then the job opened, printed (by the
// caller's body or the report engine) and closed, then the screen and text
// destinations shown or handed on. Also the printing services a program
// installs: the memo editor's and the viewer's print key.
//
// Layer: output, over ui, the print engine and the dialog window.
// Guarantees:
//  1. Without the printer tables there is no dialog and nothing is printed.
//  2. A list the user abandons (Esc in the dialog, Esc while printing, a
//     printer abandoned) is closed normally; its output file stays as far
//     as it was written.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "output/printer.h"
#include "output/printjob.h"
#include "output/printwindow.h"

namespace qv {
class Runtime;
}
namespace qv::ui {
class Toolkit;
struct Window;
using WindowRef = std::shared_ptr<Window>;
}  // namespace qv::ui

namespace qv::output {

// What a list needs from the run.
struct OutputHost {
  PrintContext context;  // catalogue paths, workstation, clock, messages
  std::string station;
  // The printer and paper tables with the system printers; nothing when the
  // tables cannot be opened.
  std::function<std::optional<DialogTables>()> tables;
  std::function<void(const std::string& file, const std::string& title, int width,
                     int pageLength)>
      view;                                              // the screen destination
  std::function<void(const std::string& file)> runText;  // TEXTn: X_1 and RUND
};

// The caller's body (given the engine and the open job); none: H_REPORT
// with the job's summary choice.
using ListBody = std::function<bool(Printer&, PrintJob&)>;

struct ListOutcome {
  bool printed = false;
};
// `printer`: the engine to print with (the run's own, when the body writes
// through formulas); none: one made from the host's context. `dialog`: the
// caller's dialog window (X_PRINTWINDOW's, or a form of its own that applies
// itself to the job); none: the standard dialog. The list prints while the
// dialog is still on the screen; a job without a monitor gets X_PRINTMONIT.
ListOutcome runList(ui::Toolkit& tk, OutputHost& host, PrintJob& job, ListBody body = {},
                    std::optional<int> top = {}, std::optional<int> left = {},
                    Printer* printer = nullptr, ui::WindowRef dialog = nullptr);

// The host of a run: catalogue entries lst, prn, prts, paps and tmp,
// the workstation, TEST_LPT1, the toolkit's Esc key, the viewer and RUND.
OutputHost hostFromRuntime(Runtime& rt);

// The job of the viewer's Alt-L: "LISTA_" + workstation, titled with the
// viewer's title and the company, the viewer's line width + 2 at 10 cpi.
PrintJob viewerListJob(const std::string& station, const std::string& title,
                       const std::string& company, int lineWidth);

// Installs the print key (Alt-L) of the memo editor and of the text viewer,
// printing through the dialog. Called once by a program after attachUi.
void installPrintHooks(Runtime& rt);

}  // namespace qv::output
