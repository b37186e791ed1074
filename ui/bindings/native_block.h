// A C++ callable seen from formulas as a code block, for the functions
// that hand formulas a callback of their own (a field's variable, a column's
// data, a touch object's action).
//
// Layer: ui (registration helpers; header only).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::ui {

// A C++ callable seen from formulas as a code block.
class NativeBlock : public BlockData {
 public:
  using Fn = std::function<Value(Runtime&, std::vector<Value>&)>;
  NativeBlock(Fn fn, std::string text) : fn_(std::move(fn)), text_(std::move(text)) {}
  Value call(Runtime& rt, std::vector<Value>& args) override { return fn_(rt, args); }
  std::string_view text() const override { return text_; }

 private:
  Fn fn_;
  std::string text_;
};
inline Value nativeBlock(NativeBlock::Fn fn, std::string text) {
  return Value::block(std::make_shared<NativeBlock>(std::move(fn), std::move(text)));
}
inline Value argOf(const std::vector<Value>& a, std::size_t i) {
  return i < a.size() ? a[i] : Value();
}

}  // namespace qv::ui
