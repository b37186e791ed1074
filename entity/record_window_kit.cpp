// The windows over a table's rows: their shared parts (see record_window_kit.h).
#include "entity/record_window_kit.h"

#include "core/core_state.h"
#include "platform/term/keys.h"
#include "ui/browse/browse.h"

namespace qv::entity {

RowOperationFrame::RowOperationFrame(Runtime& rt, const std::string& frameName, char op,
                                     const char* alias, const std::function<void()>& declare)
    : rt_(rt), frame_(rt, frameName) {
  rt.declarePrivate("X_OPER", Value::chr(std::string(1, op)));
  if (declare) declare();
  auto& areas = coreState(rt).areas;
  caller_ = areas.current();
  if (int a = areas.areaOf(alias)) areas.select(a);
}

RowOperationFrame::~RowOperationFrame() {
  coreState(rt_).areas.select(caller_);
}

bool askYes(ui::Toolkit& tk, const std::string& question) {
  std::string answer = "D";
  return tk.mesQry(question, "DN", answer) && answer == "D";
}

std::uint32_t pageBrowse(ui::Toolkit& tk, ui::Window* browse, int key) {
  if (!browse || (key != key::PgDn && key != key::PgUp)) return 0;
  const std::uint32_t before = ui::browseInfo(*browse).record;
  if (key == key::PgDn)
    ui::hfDown(tk, *browse);
  else
    ui::hfUp(tk, *browse);
  ui::hfStabilize(tk, *browse, false);
  const std::uint32_t now = ui::browseInfo(*browse).record;
  return now == before ? 0 : now;
}

}  // namespace qv::entity
