// Where the calculator and the calendar hand their results back: the active
// field of a form, the active column of a browse, or a target that another
// window kind adds (touch windows).
//
// Layer: ui. The calculator and the calendar ask these when they open and
// no target of their own was set; the value goes back through the keyboard
// buffer as Ctrl-Y and the text that the functions here format.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/value/date.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {

using NumberFormat = std::function<std::string(double)>;

// A date field under the cursor: how to type a date into it and the date it
// holds now (nothing when empty).
struct DateField {
  std::function<std::string(Date)> format;
  std::optional<Date> value;
};

// A form whose active field is numeric: the accumulator formatted with the
// field's picture. A browse whose active column shows a number: formatted
// with the column's picture and trimmed. Then the added targets, in order.
std::optional<NumberFormat> activeNumberTarget(Toolkit& tk);
// A form whose active field is a date: the date in the current format.
std::optional<DateField> activeDateTarget(Toolkit& tk);

// Another kind's target (a touch window's edit field), asked after the form
// and the browse.
void addNumberTarget(Toolkit& tk, std::function<std::optional<NumberFormat>(Toolkit&)> target);

// Plugs the calculator into the forms' F1 on numeric fields without help
// of tk's run.
void installFormCalculator(Toolkit& tk);

}  // namespace qv::ui
