// What the toolkit asks of the application core, as replaceable hooks.
//
// Layer: ui. The core fills these at start-up; until then (and in tests)
// the defaults hold: the fatal end gives the terminal back, prints the text
// and exits with the level; the idle hook does nothing; memory variables
// live in a small map of the toolkit's own.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace qv::ui {

struct CoreHooks {
  // The core shutdown (H_END): never returns to the caller.
  std::function<void(int level, const std::string& text)> fatal;
  // H_IDLE: called with "<" before and ">" after every key wait.
  std::function<void(std::string_view)> idle;
  // Memory variables (H_MESWAIT, ApelBat, X_RET, H_DOCOPEL).
  std::function<bool(std::string_view)> hasVar;
  std::function<Value(std::string_view)> getVar;
  std::function<void(std::string_view, const Value&)> setVar;
  // The name of the calling routine and its line, for key actions.
  std::function<std::string()> routine;
  std::function<int()> line;
};

}  // namespace qv::ui
