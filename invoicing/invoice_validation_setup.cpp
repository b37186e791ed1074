// The type's hooks around an add or edit. See invoice_validation_setup.h.
//
// Layer: invoicing.
#include "invoicing/invoice_validation_setup.h"

#include <functional>
#include <string>

#include "core/by_name.h"
#include "core/core_state.h"
#include "entity/record/run_tables.h"
#include "entity/record/run_vars.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

// The lotm filter that FAC_LOTMFILT replaced, until FAC_TERMINARE.
struct LotFilterRun {
  // Tells a saved state from none: an empty function in saved can also mean that lotm had no
  // filter.
  bool applied = false;
  std::function<bool()> saved;
  std::string savedText;
};

using rundata::varText;

}  // namespace

// The key has fixed widths, 5 + 5 + 1: FAC_NRJUR "MVF", FAC_TIP "FTVA" and FAC_MODEL "A" give "MVF
// FTVA A".
bool facInitialize(Runtime& rt) {
  const std::string key = padRight(varText(rt, "FAC_NRJUR"), 5) +
                          padRight(varText(rt, "FAC_TIP"), 5) +
                          padRight(varText(rt, "FAC_MODEL"), 1);
  if (!callByNameRequired(rt, "SR_TDOC", {Value::chr(key)}).logical()) {
    rundata::sayError(rt, "Tip document inexistent ! Validare/anulare interzisa");
    return false;
  }
  rt.setVar("XF_LOPTVA", Value::chr(""));
  const bool ok = callByNameRequired(rt, "TDOC_INIPROCESS", {Value::chr(key)}).logical();
  // Copied before the result is returned, so XF_LOPTVA0 is set even when the section reports
  // failure.
  rt.setVar("XF_LOPTVA0", rt.getVar("XF_LOPTVA"));
  return ok;
}

bool facLotFilter(Runtime& rt) {
  table::Table* lots = rundata::area(rt, "lotm");
  const std::string text = trimBlanks(varText(rt, "XF_FILTLOT"));
  if (!lots || text.empty()) return false;
  CompileError err;
  FormulaRef f = rt.compile(text, Reach::Formula, &err);
  if (!f) return false;
  LotFilterRun& run = rt.ext<LotFilterRun>();
  // A second call before facTerminate keeps the first saved filter; saving again would store this
  // hook's own filter as the one to restore.
  if (!run.applied) {
    run.saved = lots->filter();
    run.savedText = lots->filterText();
    run.applied = true;
  }
  rt.setVar("XF_FILTLOT0", Value::chr(run.savedText));
  // The text names the lot's fields: it runs with lotm selected.
  Runtime* r = &rt;
  // The filter holds a plain pointer to rt, so rt must outlive it on lotm.
  lots->setFilter(
      [r, f] {
        // A record may be tested while another area is selected, so each call switches to lotm and
        // puts the selection back.
        auto& areas = coreState(*r).areas;
        const int caller = areas.current();
        areas.select(areas.areaOf("lotm"));
        const Value v = f->run(*r);
        areas.select(caller);
        return v.isLogical() && v.logical();
      },
      text);
  return true;
}

// Succeeds when nothing was saved, so it may follow an add that set no filter. The saved state is
// dropped even if lotm is no longer open.
bool facTerminate(Runtime& rt) {
  LotFilterRun* run = rt.findExt<LotFilterRun>();
  if (!run || !run->applied) return true;
  if (table::Table* lots = rundata::area(rt, "lotm")) {
    if (run->saved)
      lots->setFilter(run->saved, run->savedText);
    else
      lots->clearFilter();
  }
  *run = LotFilterRun{};
  return true;
}

}  // namespace qv::invoicing
