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

#include "ui/toolkit/toolkit.h"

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
  void setPending(char op) { op_ = op; }
  void setMemory(double m) { memory_ = m; }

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
void setCalculatorTarget(Toolkit& tk, NumberTarget target);

// H_NEWCALCULATOR: the calculator's window (kind c, 22 rows by 27 columns)
// over the one engine; top defaults to 0, left to the right edge, palette to
// "CALCULATOR". With handBack, Enter ("=", a double click, the "Enter"
// button) ends the run with true. Moving keys end it with true too; the
// key that ended it is in slot 25, the engine's state in slot 13.
WindowRef newCalculator(Toolkit& tk, std::string flags, std::optional<int> top,
                        std::optional<int> left, std::optional<std::string> title, Value palette,
                        bool handBack);

// H_CALCULATOR: opens the calculator; the accumulator takes `value` when
// given. Returns the accumulator. A second call while it is open beeps.
double calculator(Toolkit& tk, std::optional<double> value = std::nullopt);
// The calculator's state as the next call will find it.
CalcEngine& calculatorEngine(Toolkit& tk);
// Installs F9 as the global hot key of the calculator.
void installCalculatorKey(Toolkit& tk);

}  // namespace qv::ui
