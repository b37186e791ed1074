// The account pick list HLP_CONT: F1 of every account field and column, and
// the chart entry of the formula help. A browse of the accounting product's
// chart from which Enter types the chosen account into the caller.
//
// Layer: accounting, over the toolkit's browse and form windows and the
// chart routines (qkald_chart.h). The chart is only read.
// Guarantees:
//  1. The list starts where the caller stands: on the account that the
//     caller's field or column holds, or, in a text field, on the text
//     between the quotes around the cursor (an account written inside a
//     formula's quoted argument).
//  2. What is typed back follows lEnter: false clears the field and types
//     the code trimmed; true clears it, types the code whole and Enter, and
//     from a form over a chart with units types the chosen row's unit into
//     the next field the same way; not given types the code at the cursor.
//  3. Esc, or an empty list, types nothing and answers false.
//  4. The chart's record and the caller's work area come back.
//
// Contents: quotedStart, hlpCont.
#pragma once

#include <optional>
#include <string>

#include "platform/formula/runtime.h"

namespace qv::accounting {

// The text between the quote pair around `cursor` (0-based) in `text`:
// double and single quotes each give the last opening quote at or before
// the cursor and the first closing quote after it; the first kind found
// stands unless the other kind's pair lies strictly inside it. nullopt
// when neither kind has a pair around the cursor.
std::optional<std::string> quotedStart(const std::string& text, int cursor);

// HLP_CONT(nTop, nLeft, nBottom, lEnter): enter nullopt = lEnter not given.
bool hlpCont(Runtime& rt, int top, std::optional<int> left, std::optional<int> bottom,
             std::optional<bool> enter);

}  // namespace qv::accounting
