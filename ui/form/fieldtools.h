// Small helpers of browse columns and forms: the code-to-name cache of
// browse columns (H_CODENAME) and the one-value dialog (H_GETPARAM).
//
// Layer: ui, over form.
// Guarantees:
//   1. The cache never grows past its capacity: once full, new codes replace
//      the oldest slot in turn.
//   2. The dialog gives the value back only when the form ends with true.
//
// Contents: codeName, ParamDialog getParam.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/value/value.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {

// H_CODENAME over the caller's arrays: cache {capacity, next reuse slot,
// code, code, ...} and names parallel to it (1-based positions 3..capacity).
Value codeName(ArrayData& cache, ArrayData& names, const Value& code,
               const std::function<Value(const Value&)>& lookup);

// H_GETPARAM: asks one value in a small "GET" form.
struct ParamDialog {
  std::string title, label, picture;
  std::function<bool(const Value&)> valid;         // empty: always valid
  std::function<void(Toolkit&, class Get&)> help;  // F1; empty: none
  std::optional<int> top, left;
};
// True when the form ended with true; `value` then holds the answer (a
// value that is not text, number, date or logical starts as 20 blanks).
bool getParam(Toolkit& tk, Value& value, const ParamDialog& d);

}  // namespace qv::ui
