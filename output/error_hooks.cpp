// The printer hooks of the error handler: see error_hooks.h.
//
// Layer: output.
#include "output/error_hooks.h"

#include <string>

#include "core/core_state.h"
#include "core/error_handler.h"
#include "output/printer.h"
#include "output/register_output.h"
#include "platform/formula/runtime.h"

namespace qv::output {

void installPrinterErrorHooks(Runtime& rt) {
  Runtime* r = &rt;
  ErrorHandlerHooks& h = errorHandlerHooks(rt);
  h.printTest = [r] {
    Printer& p = runPrinter(*r);
    PrintJob blank;
    std::string device = p.deviceName(p.current() ? *p.current() : blank, ">");
    return p.printTest(device, false);
  };
  h.printerReturn = [r] {
    try {
      runPrinter(*r).carriageReturn();
    } catch (const PrintAbandoned&) {
      // The printer failed again: the handler abandons the output anyway.
    }
  };
  h.printerStatus = [r](int status) { runPrinter(*r).setStatus(status); };
  coreState(rt).stopPrinter = [r] {
    Printer& p = runPrinter(*r);
    if (PrintJob* job = p.current()) p.end(*job, false);
  };
}

}  // namespace qv::output
