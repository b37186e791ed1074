// The windows over a table's rows: their shared parts (see record_window_kit.h).
#include "entity/record_window_kit.h"

#include <algorithm>
#include <utility>

#include "core/core_state.h"
#include "entity/record/run_tables.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"

namespace qv::entity {

// Runs an operation on a table's rows with that table's area selected, and keeps a browse on the
// record the operation or a paging key reached. The frame sets X_OPER first, which rowOffer reads
// back to choose what a rows window allows. The caller's area is noted just before the switch, so
// an area that declare selects is the one restored.
RowOperationFrame::RowOperationFrame(Runtime& rt, const std::string& frameName, char op,
                                     const char* alias, const std::function<void()>& declare)
    : rt_(rt), frame_(rt, frameName) {
  rt.declarePrivate("X_OPER", Value::chr(std::string(1, op)));
  if (declare) declare();
  auto& areas = coreState(rt).areas;
  caller_ = areas.current();
  // When areaOf answers 0 the selection stays as it was.
  if (int a = areas.areaOf(alias)) areas.select(a);
}

// This body runs before frame_ is destroyed, so the area is selected back while the operation's
// frame still exists.
RowOperationFrame::~RowOperationFrame() {
  coreState(rt_).areas.select(caller_);
}

bool askYes(ui::Toolkit& tk, const std::string& question) {
  std::string answer = "D";
  // The answer starts as "D", so mesQry's own result must be tested too: when it is false, the
  // proposed answer does not count as a yes.
  return tk.mesQry(question, "DN", answer) && answer == "D";
}

std::uint32_t pageBrowse(ui::Toolkit& tk, ui::Window* browse, int key) {
  if (!browse || (key != key::PgDn && key != key::PgUp)) return 0;
  const std::uint32_t before = ui::browseInfo(*browse).record;
  if (key == key::PgDn)
    ui::hfDown(tk, *browse);
  else
    ui::hfUp(tk, *browse);
  // The record is read again only after this. Moving from record 12 to 15 answers 15; still
  // standing on 12 answers 0.
  ui::hfStabilize(tk, *browse, false);
  const std::uint32_t now = ui::browseInfo(*browse).record;
  return now == before ? 0 : now;
}

RowOffer rowOffer(Runtime& rt, bool open, bool editable) {
  const Value op = rt.getVar("X_OPER");
  const std::string o = op.isText() ? trimBlanks(op.str()) : "";
  if (o == "A" || (o == "E" && open)) return RowOffer::All;
  if (o == "E" && editable) return RowOffer::ViewEdit;
  return RowOffer::View;
}

ui::WindowRef rowsWindow(ui::Toolkit& tk, int firstRow, const std::string& title,
                         std::vector<ui::FColumn> cols, table::Table& t, int order,
                         const std::string& tabHelp, const std::string& shiftTabHelp) {
  // With maxRow 24, a firstRow of 22 becomes 20. The inner max keeps the upper bound from falling
  // below 1, which std::clamp requires.
  const int top = std::clamp(firstRow, 1, std::max(1, tk.maxRow() - 4));
  auto w = ui::newFileWindow(tk, "", top, 0, tk.maxRow() - 1, tk.maxCol(), title, Value(),
                             std::move(cols), t, order);
  ui::Window* bw = w.get();
  auto leave = [](bool value) {
    return [value](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(value); };
  };
  tk.setExitKey(bw, ui::Key{key::Enter, "Enter      - Revenire", leave(false)});
  tk.setExitKey(bw, ui::Key{key::Esc, "Esc        - Revenire", leave(false)});
  tk.setExitKey(bw, ui::Key{key::Tab, tabHelp, leave(true)});
  tk.setExitKey(bw, ui::Key{key::ShiftTab, shiftTabHelp, leave(true)});
  return w;
}

ui::KeyAction rowOperation(Runtime& rt, ui::Window* w, const char* alias, bool onRow,
                           std::function<std::string()> scope, std::function<std::uint32_t()> act) {
  // The action keeps rt by reference and w and alias as bare pointers, so all three must outlive
  // the key.
  return [&rt, w, alias, onRow, scope = std::move(scope), act = std::move(act)](
             ui::Toolkit& k, const ui::KeyCall&) {
    table::Table* t = rundata::area(rt, alias);
    const std::uint32_t rec = ui::browseInfo(*w).record;
    if (!t || (onRow && (!rec || !t->goTo(rec).ok()))) {
      k.beepErr();
      return Value();
    }
    (*ui::browseColumns(*w))[0].filter = scope();
    std::uint32_t reached = rec;
    if (const std::uint32_t other = act()) reached = other;
    // A deleted or unreachable record has no row to stand on, so the whole window is drawn again.
    if (reached && t->goTo(reached).ok() && !t->deleted())
      ui::hfRefrPos(k, *w, reached);
    else
      ui::hfRefrAll(k, *w);
    return Value();
  };
}

}  // namespace qv::entity
