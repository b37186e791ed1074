// F1 of a browse column of codes. See codes_help.h.
//
// Layer: entity.
#include "entity/codes_help.h"

#include <algorithm>
#include <optional>

#include "ui/browse/browse.h"
#include "ui/list/listwin.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::entity {

// Makes the F1 handler that shows lines in a popup list and hands back the code of the chosen one.
// This overload cuts each code from the start of its line, then passes both lists to the other,
// which pairs them by index. The codes are copied out before the lines are moved; a line shorter
// than codeWidth is its own code.
std::function<void(Runtime&, int, int, int)> codesOffered(std::vector<std::string> lines,
                                                          std::size_t codeWidth,
                                                          std::string title) {
  std::vector<std::string> codes;
  for (const std::string& l : lines) codes.push_back(l.substr(0, codeWidth));
  return codesOffered(std::move(lines), std::move(codes), std::move(title));
}

std::function<void(Runtime&, int, int, int)> codesOffered(std::vector<std::string> lines,
                                                          std::vector<std::string> codes,
                                                          std::string title) {
  // The handler owns copies of the lists, so it can run long after the caller's are gone.
  return [lines, codes, title](Runtime& rt, int top, int left, int) {
    ui::Toolkit* tk = ui::uiOf(rt);
    if (!tk) return;
    // As wide as the longest line, and the title too (a title is never cut).
    std::size_t width = title.size();
    for (const std::string& l : lines) width = std::max(width, l.size());
    std::vector<ui::LColumn> cols{
        ui::newLColumn(Value::num(static_cast<double>(width)), [lines](int n) {
          return Value::chr(n >= 1 && n <= static_cast<int>(lines.size())
                                ? lines[static_cast<std::size_t>(n - 1)]
                                : std::string());
        })};
    const int rows = static_cast<int>(lines.size());
    ui::WindowRef w =
        ui::newListWindow(*tk, "", top, left, top + rows + 1 + (title.empty() ? 0 : 2),
                          title.empty() ? std::nullopt : std::optional<std::string>(title),
                          Value::chr("POPUP"), std::move(cols), rows);
    const Value chosen = tk->popupWindow(w);
    const std::optional<int> row = ui::listChoice(*w);
    // The type is tested before the value is read as a logical; any other outcome hands nothing
    // back.
    if (chosen.isLogical() && chosen.logical() && row && *row >= 1 && *row <= rows)
      ui::handBack(*tk, codes.at(static_cast<std::size_t>(*row - 1)), false);
  };
}

}  // namespace qv::entity
