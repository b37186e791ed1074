// The pick list of user commands.
#include "scripts/store/command_pick.h"

#include <algorithm>
#include <vector>

#include "core/columns/columns.h"
#include "core/interaction.h"
#include "platform/value/text.h"
#include "scripts/store/command_store.h"
#include "ui/list/listwin.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::scripts {

std::optional<std::string> pickCommand(Runtime& rt, const PickRequest& req) {
  auto* tk = ui::uiOf(rt);
  if (!tk) return std::nullopt;
  // Padding is used here for its upper-casing; the cut back to the prefix length drops the added
  // blanks, which would otherwise have to match. Prefix "ab" becomes "AB    " and then "AB", so
  // "AB1" is kept.
  std::string want = padCode(req.prefix);
  want = want.substr(0, req.prefix.size());
  std::vector<GcmdRecord> rows;
  for (auto& r : readCommands(rt))
    if (r.open && padCode(r.code).rfind(want, 0) == 0) rows.push_back(std::move(r));
  if (rows.empty()) return std::nullopt;
  // With prefix "AB" and field "c7" the start is "ABC"; an empty field adds nothing and the start
  // is the prefix itself.
  std::string start = want + padCode(req.field.substr(0, 1)).substr(0, req.field.empty() ? 0 : 1);
  // List rows count from 1. The rows come sorted by code, so the first one not below the start is
  // the nearest; when all are below it, the list opens on row 1.
  int current = 1;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (padCode(rows[i].code) >= start) {
      current = static_cast<int>(i) + 1;
      break;
    }
  // Each column as wide as its field (code 6, name 30): a column is as wide
  // as its heading.
  std::vector<ui::LColumn> cols;
  // The callbacks hold rows by reference and get a row number counted from 1, so rows must stay
  // alive and unchanged while the window is in use.
  cols.push_back(ui::newLColumn(Value::chr("Cod   "), [&rows](int row) {
    return Value::chr(padCode(rows[static_cast<std::size_t>(row - 1)].code));
  }));
  cols.push_back(ui::newLColumn(Value::chr(padRight("Denumire", 30)), [&rows](int row) {
    return Value::chr(rows[static_cast<std::size_t>(row - 1)].name);
  }));
  auto w =
      ui::newListWindow(*tk, "", req.top, req.left, req.bottom, std::nullopt, Value::chr(col::HELP),
                        std::move(cols), static_cast<int>(rows.size()), current);
  Value chosen = tk->popupWindow(w);
  auto row = ui::listChoice(*w);
  if (!chosen.logical() || !row) return std::nullopt;
  return trimBlanks(rows[static_cast<std::size_t>(*row - 1)].code);
}

bool hlpGcmd(Runtime& rt, const PickRequest& req, const Value& mode) {
  auto code = pickCommand(rt, req);
  if (!code) return false;
  if (mode.isLogical()) {
    // The prefix is taken to be in the field already: code "ABC1" with prefix "AB" types "C1". The
    // code is trimmed and can be shorter than a prefix ending in blanks; the min keeps substr from
    // throwing then.
    std::string typed = code->substr(std::min(code->size(), req.prefix.size()));
    std::vector<int> keys;
    if (mode.logical()) keys.push_back(kKeyCtrlY);
    // Going through unsigned char keeps characters above 127 positive as key codes.
    for (unsigned char c : typed) keys.push_back(c);
    if (auto& h = coreUiHooks(rt); h.stuffKeys)
      h.stuffKeys(keys);
    else if (auto* tk = ui::uiOf(rt))
      for (int k : keys) tk->term().stuff(k);
  }
  return true;
}

}  // namespace qv::scripts
