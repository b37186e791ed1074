// The error handler's printer hooks acting on the run's print engine.
#include "output/error_hooks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/core_state.h"
#include "core/error_handler.h"
#include "output/register_output.h"
#include "platform/formula/runtime.h"

namespace qv::output {
namespace {

namespace fs = std::filesystem;

TEST(PrinterErrorHooks, ReadyTestStatusAndCarriageReturnReachTheRunPrinter) {
  fs::path dir = fs::temp_directory_path() / ("qv_errhooks_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Runtime rt;
  registerOutputFunctions(rt.registry());
  bool ready = false;
  PrintContext c;
  c.listDir = dir.string() + "/";
  c.printerReady = [&] { return ready; };
  setPrintContext(rt, c);
  installPrinterErrorHooks(rt);
  ErrorHandlerHooks& h = errorHandlerHooks(rt);
  ASSERT_TRUE(h.printTest && h.printerReturn && h.printerStatus);

  // The default printer "PRN" is tested: not ready, then ready.
  EXPECT_FALSE(h.printTest());
  ready = true;
  EXPECT_TRUE(h.printTest());

  h.printerStatus(10);
  EXPECT_EQ(rt.eval("H_PRNSTATUS()").num(), 10);

  // The head returns to column 0; the next text goes back to column 3.
  Printer& p = runPrinter(rt);
  PrintJob job;
  job.flags = "D";
  job.code = "ERR";
  p.setStatus(0);
  ASSERT_TRUE(p.begin(job));
  p.devOut("ABC", {}, true);
  h.printerReturn();
  EXPECT_EQ(p.col(), 3);
  p.devOut("D", {}, true);
  // The shutdown stops the printer: the job is closed.
  ASSERT_TRUE(coreState(rt).stopPrinter);
  coreState(rt).stopPrinter();
  EXPECT_EQ(p.current(), nullptr);
  std::ifstream in(dir / "ERR.LST", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_NE(ss.str().find("ABC\r   D"), std::string::npos) << ss.str();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv::output
