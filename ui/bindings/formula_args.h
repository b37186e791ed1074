// Reading the arguments of window functions called from formulas: optional
// numbers and texts, the items of an array argument, one item by index, and
// the refusal when no screen is attached.
//
// Layer: ui. Shared by the registration files of the window functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::ui::args {

inline Value noUi(Runtime& rt, const char* name) {
  return rt.raise(ErrorKind::User, 1, "Ecranul nu este initializat", name);
}
inline std::optional<int> optInt(const Value& v) {
  return v.isNum() ? std::optional<int>(static_cast<int>(v.num())) : std::nullopt;
}
inline std::optional<std::string> optText(const Value& v) {
  return v.isText() ? std::optional<std::string>(v.str()) : std::nullopt;
}
inline std::string textOf(const Value& v) {
  return v.isText() ? v.str() : std::string();
}
inline const std::vector<Value>& itemsOf(const Value& v) {
  static const std::vector<Value> none;
  return v.isArray() ? v.arrayRef()->items : none;
}
inline Value at(const Value& v, std::size_t i) {
  const auto& items = itemsOf(v);
  return i < items.size() ? items[i] : Value();
}
inline bool truthy(const Value& v) {
  return v.isLogical() && v.logical();
}

}  // namespace qv::ui::args

// Registers a window function whose body runs with the run's toolkit as `tk`
// and its arguments as `a`; without a screen it refuses with noUi. The file
// that uses it includes ui/toolkit/ui_runtime.h.
#define QV_TOOLKIT_FUNCTION(NAME, ...)                             \
  reg.add(                                                         \
      NAME, +[](::qv::Runtime& rt, ::qv::Args& a) -> ::qv::Value { \
        ::qv::ui::Toolkit* tkp = ::qv::ui::uiOf(rt);               \
        if (!tkp) return ::qv::ui::args::noUi(rt, NAME);           \
        ::qv::ui::Toolkit& tk = *tkp;                              \
        (void)a;                                                   \
        __VA_ARGS__                                                \
      })
