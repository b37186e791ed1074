// The start both definable-file benchmarks share: a run over the data
// folder with the formula functions of the definable files, and one file
// of the catalogue chosen as the field editor and the passes choose it.
//
// Layer: bench/definable (its two programs only).
// Contents: startDefinableRun.
#pragma once

#include <string>

#include "bench/support/run_start.h"
#include "core/register_core.h"
#include "core/register_dates.h"
#include "definable/layout.h"
#include "definable/register_definable.h"
#include "definable/registry.h"
#include "platform/table/formula/formula_binding.h"

namespace qv::bench {

// Throws RunEnded when the run does not start or the file `code` (its data
// file made when missing) cannot be chosen.
inline void startDefinableRun(Runtime& rt, const std::string& data, const std::string& code) {
  startRun(rt, data);
  registerCoreFunctions(rt.registry());
  table::registerTableFunctions(rt.registry());
  registerDateFunctions(rt.registry());
  definable::registerDefinableFunctions(rt.registry());
  rt.declarePublic("X_FISIERE",
                   Value::array({Value::array({Value::chr(code), Value::chr(""), Value::chr(""),
                                               Value(), Value::num(0)})}));
  rt.declarePublic("X_INDEX", Value::num(0));
  rt.declarePublic("X_FIL", Value::num(0));
  rt.declarePublic("APELBAT", Value::logical(true));
  if (!rt.eval("SAL_GETNAMEXFIS()", Reach::Script).logical()) throw RunEnded{"names"};
  definable::x_SetFis(rt, 1);
  if (!definable::ensureDataFile(rt, code)) throw RunEnded{code};
}

}  // namespace qv::bench
