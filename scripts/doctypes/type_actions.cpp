// The browse actions of a document type.
//
// Layer: scripts/doctypes. See type_actions.h.
#include "scripts/doctypes/type_actions.h"

#include "core/columns/columns.h"
#include "entity/record/buffer.h"
#include "entity/record/record_protocol.h"
#include "entity/record/table_scope.h"
#include "scripts/doctypes/journals.h"
#include "scripts/doctypes/process.h"
#include "scripts/store/command_store.h"
#include "scripts/store/hooks.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::doctypes {

// Guards and runs the browse actions on the current document type. A type counts as this
// application's when tdoc is open, stands on a record and that record's journal applies; actsHere
// adds the beep, and toggleOpen asks it before touching the record. The table commands run without
// that test.
bool typeOfThisApplication(Runtime& rt) {
  entity::TableScope ts(rt, "tdoc");
  table::Table* t = ts.table();
  return t && !t->eof() && journalApplies(rt, t->get(t->fieldPos(col::NRJUR)).str());
}

bool actsHere(Runtime& rt) {
  if (typeOfThisApplication(rt)) return true;
  if (ui::Toolkit* tk = ui::uiOf(rt)) tk->beepErr();
  return false;
}

bool toggleOpen(Runtime& rt, const entity::EntityDef& def) {
  if (!actsHere(rt)) return false;
  Runtime::Frame frame(rt, "TDOC_DESCHINCH");
  rt.declarePrivate("X_OPER", Value::chr("E"));
  // The buffer variables must exist before readBuffer fills them and TDOC_DESCH is read below.
  entity::declareBuffer(rt, def);
  if (!entity::readBuffer(rt, def)) return false;
  const Value was = rt.getVar("TDOC_DESCH");
  // A value that is not logical counts as closed, so the first toggle opens the type.
  const bool opens = !(was.isLogical() && was.logical());
  rt.setVar("TDOC_DESCH", Value::logical(opens));
  entity::Result r = entity::saveEdit(rt, def, opens ? "Deschidere" : "Inchidere");
  // A refusal without a message stays silent; the caller still gets false.
  if (!r.ok() && !r.message.empty()) tell(rt, r.message);
  return r.ok();
}

bool runTableCommand(Runtime& rt, bool import) {
  return scripts::gcmdExec(rt, std::string(import ? scripts::kHookTdocDi : scripts::kHookTdocDe));
}

}  // namespace qv::doctypes
