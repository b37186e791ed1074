// The print layer's side of the run-time error handler: the printer-ready
// test, the carriage return after an abandoned indirect output, the printer
// status, and the printer stopped by the shutdown.
//
// Layer: output, over core's error handler and the run's print engine.
// Guarantees: the hooks act on the print engine of the run they were
// installed for; none of them lets a print abandon escape into the handler.
#pragma once

namespace qv {
class Runtime;
}

namespace qv::output {

// Fills errorHandlerHooks(rt) (printTest, printerReturn, printerStatus) and the
// core state's stopPrinter for `rt`. Called by installPrintHooks.
void installPrinterErrorHooks(Runtime& rt);

}  // namespace qv::output
