// The firm check key.
//
// Layer: parties. See firm_check.h.
#include "parties/vatstatus/firm_check.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "platform/table/table.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/store/hooks.h"

namespace qv::parties {

// The key works on the current row of the "firm" area and passes the code through a run variable,
// as the command takes no arguments here.
entity::BrowseKey firmCheckKey() {
  entity::BrowseKey k;
  k.key = key::F3;
  k.help = kFirmCheckHelp;
  k.inPickList = true;
  k.run = [](Runtime& rt, ui::Window&) {
    if (!rt.hasVar("HCIF_CIF") || !rt.hasVar("HCIF_DATA")) return false;
    auto& areas = coreState(rt).areas;
    table::Table* t = areas.table(areas.areaOf("firm"));
    // At end of file, as with an empty list, there is no current firm whose code could be handed
    // over.
    if (!t || t->eof()) return false;
    rt.setVar("HCIF_CIF", Value::chr(trimBlanks(t->get(t->fieldPos(col::COD1)).str())));
    (void)scripts::runHook(rt, scripts::kHookHcif);
    // Reached whatever the command returned, since its result is discarded above.
    rt.setVar("HCIF_CIF", Value::chr(""));
    return true;
  };
  return k;
}

}  // namespace qv::parties
