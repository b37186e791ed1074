// The listing of general commands (GCMD_PRINT): boxed columns " Cod  ",
// "           Denumire           ", "Aplicatii ", the four explanation lines
// one under the other, and "Desch?", through the list driver (left margins
// 10, no summary choice).
//
// Layer: scripts, over output's print job and list driver.
//
// Guarantees:
//  1. Deleted commands are not listed; in the browser only those its
//     filters show ("Listare selectiva"); the table is back on the record it
//     was on afterwards.
//  2. Without the printer tables nothing is printed (the list driver's rule).
#pragma once

#include <functional>

#include "output/listdriver.h"
#include "output/printjob.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "ui/toolkit/toolkit.h"

namespace qv::scripts {

// Puts the table on the first (true) or the next (false) command to list;
// false when there is none. None: every live record in the table's order.
using CommandWalk = std::function<bool(bool first)>;

// The job of the listing over `gcmd`, walked by `walk` once positioned.
output::PrintJob commandListJob(table::Table& gcmd, CommandWalk walk = {});

// The listing through the dialog of the list driver with `host`.
bool listCommands(ui::Toolkit& tk, output::OutputHost& host, table::Table& gcmd,
                  CommandWalk walk = {});
// The same with the run's host (output::hostFromRuntime unless the hook
// gives another one: tests).
bool listCommands(Runtime& rt, ui::Toolkit& tk, table::Table& gcmd, CommandWalk walk = {});
struct CommandListHooks {
  std::function<output::OutputHost()> host;
};
CommandListHooks& commandListHooks(Runtime& rt);

inline constexpr const char* kCommandListCode = "GCMD";
inline constexpr const char* kCommandListName = "Comenzi si utilitare";

}  // namespace qv::scripts
