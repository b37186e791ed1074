// The desk calculator (kind c): four operations, percent, a memory, reading
// a number off the screen, and handing the result back into the field under
// the cursor (Ctrl-Y, then the value).
//
// Layer: ui. CalcEngine is the arithmetic, free of the screen; the window
// exists once per run and keeps its state and position between uses.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ui/toolkit.h"

namespace qv::ui {

class CalcEngine {
 public:
  enum class Result { Ok, Beep, DivisionByZero };
  // Digits . , Backspace C W(MS) M(MR) P(M+) S(M-) + - * / % Enter =.
  Result key(int k);
  void setAccumulator(double v);
  std::optional<double> accumulator() const { return acc_; }
  char pending() const { return op_; }
  const std::string& typed() const { return typed_; }
  double memory() const { return memory_; }
  void setTyped(std::string t) { typed_ = std::move(t); }

 private:
  double typedValue() const;
  std::optional<double> acc_;
  char op_ = 0;
  std::string typed_;
  double memory_ = 0;
};

inline constexpr char kDivisionByZero[] = "  Impartire cu 0 !!! ";

// How the value goes back into the active field: the text typed after
// Ctrl-Y (formatted with the field's picture), or nothing when the active
// window takes no number. Supplied by the form, browse and touch kinds.
using NumberTarget = std::function<std::optional<std::function<std::string(double)>>(Toolkit&)>;
void setCalculatorTarget(NumberTarget target);

// H_CALCULATOR: opens the calculator; the accumulator takes `value` when
// given. Returns the accumulator. A second call while it is open beeps.
double calculator(Toolkit& tk, std::optional<double> value = std::nullopt);
// The calculator's state as the next call will find it.
CalcEngine& calculatorEngine();
// Installs F9 as the global hot key of the calculator.
void installCalculatorKey(Toolkit& tk);

}  // namespace qv::ui
