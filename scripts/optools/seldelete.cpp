// Deleting a browse's selection (see seldelete.h).
#include "scripts/optools/seldelete.h"

#include "core/access.h"
#include "core/core_state.h"
#include "core/locks.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "platform/term/keys.h"
#include "ui/browse/browse.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::scripts {

namespace {

ui::WindowRef selectionBrowse(Runtime& rt, ui::Toolkit& tk) {
  ui::WindowRef w = ui::windowOf(rt.getVar("X_WFILE"));
  if (w && w->has('f')) return w;
  w = tk.activeWindow();
  return w && w->has('f') ? w : nullptr;
}

bool escWaiting(ui::Toolkit& tk) {
  return tk.term().keysWaiting() && tk.hbInkey(1) == key::Esc;
}

// One record under the log protocol; false stops the walk.
bool deleteLogged(Runtime& rt, table::Table& t) {
  return loggedChange(runLog(rt), logContext(rt),
                      [&t] { return t.deleteRecord().ok() && t.commit(false).ok(); });
}

// The browse re-read after a deletion: it moves on to the next record of its
// selection (the deleted one is hidden from the skip).
void stepOff(ui::Toolkit& tk, ui::Window& browse, table::Table& t) {
  (void)t.skip(1);
  ui::hfRefrPos(tk, browse, t.recNo());
}

}  // namespace

bool xMesQry(ui::Toolkit& tk, const std::string& text, const std::string& letters,
             std::string& answer) {
  int row = tk.maxRow();
  std::string saved = tk.term().save(row, 0, row, tk.maxCol());
  bool ok = tk.mesQry(text, letters, answer);
  tk.term().restore(row, 0, row, tk.maxCol(), saved);
  return ok;
}

bool xSelDelete(Runtime& rt) {
  Runtime::Frame frame(rt, "X_SELDELETE");
  rt.declarePrivate("X_OPER", Value::chr("D"));
  if (!x_AccesTest(rt, "D")) return true;
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return true;
  ui::WindowRef browse = selectionBrowse(rt, *tk);
  table::Table* t = coreState(rt).areas.table();
  if (!browse || !t) return true;
  std::string answer = "N";
  if (!xMesQry(*tk, kDeleteAllQuestion, "DN", answer) || answer != "D") return true;
  if (!h_FilLock(rt)) return true;
  std::uint32_t last = 0;
  for (;;) {
    std::uint32_t rec = ui::browseInfo(*browse).record;
    if (rec == 0 || rec == last) break;  // empty, or the browse did not move on
    if (!t->goTo(rec).ok() || !deleteLogged(rt, *t)) break;
    last = rec;
    stepOff(*tk, *browse, *t);
    if (escWaiting(*tk)) break;
  }
  (void)t->unlockAll();
  return true;
}

}  // namespace qv::scripts
