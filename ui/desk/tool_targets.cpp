// The hand-back targets of the calculator and the calendar (see
// tool_targets.h).
//
// Layer: ui. Reads the form's active field and the browse's active column
// through their public views; changes neither.
#include "ui/desk/tool_targets.h"

#include <vector>

#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "ui/browse/browse.h"
#include "ui/desk/calculator.h"
#include "ui/form/field_input.h"
#include "ui/form/form.h"

namespace qv::ui {
namespace {

using NumberTargetFn = std::function<std::optional<NumberFormat>(Toolkit&)>;

// The targets other kinds added, in a toolkit's store.
struct AddedTargets {
  std::vector<NumberTargetFn> all;
};
std::vector<NumberTargetFn>& added(Toolkit& tk) {
  return tk.ext<AddedTargets>().all;
}

// The form field being edited, when the active window is that form.
Get* formField(Toolkit& tk) {
  WindowRef w = tk.activeWindow();
  if (!w || !w->has('g')) return nullptr;
  return getActive(tk);
}

}  // namespace

std::optional<NumberFormat> activeNumberTarget(Toolkit& tk) {
  if (Get* g = formField(tk); g && g->type() == 'N') {
    std::string picture = g->pictureText();
    return NumberFormat([picture](double v) { return transform(Value::num(v), picture); });
  }
  WindowRef w = tk.activeWindow();
  if (w && w->has('f')) {
    auto* cols = browseColumns(*w);
    int active = browseInfo(*w).activeColumn;
    if (cols && active >= 1 && active <= static_cast<int>(cols->size())) {
      const FColumn& c = (*cols)[static_cast<std::size_t>(active - 1)];
      if (c.data && c.data().isNum()) {
        std::string picture = c.picture;
        return NumberFormat(
            [picture](double v) { return trimBlanks(transform(Value::num(v), picture)); });
      }
    }
  }
  for (const auto& t : added(tk))
    if (auto f = t(tk)) return f;
  return std::nullopt;
}

std::optional<DateField> activeDateTarget(Toolkit& tk) {
  Get* g = formField(tk);
  if (!g || g->type() != 'D') return std::nullopt;
  DateField f;
  f.format = [](Date d) { return dtoc(d); };
  Value v = g->bufferValue();
  if (v.isDate() && !v.date().empty()) f.value = v.date();
  return f;
}

void addNumberTarget(Toolkit& tk, std::function<std::optional<NumberFormat>(Toolkit&)> target) {
  added(tk).push_back(std::move(target));
}

void installFormCalculator(Toolkit& tk) {
  // The calculator starts from the number in the field.
  setFormCalculator(tk, [](Toolkit& t, Get& g) {
    Value v = g.bufferValue();
    calculator(t, v.isNum() ? std::optional<double>(v.num()) : std::nullopt);
  });
}

}  // namespace qv::ui
