// Memory variables of the Runtime: PUBLIC, PRIVATE and their frames.
//
// Layer: platform/formula. Invariants:
//   1. A name has one Symbol per Runtime, never freed (compiled formulas
//      point at it).
//   2. Declaring a private (or creating one by assignment) when the name is
//      visible from an outer frame pushes the hidden state on undo_; ending
//      the frame pops undo_ back to the frame's mark and restores it.
//   3. A private of the current frame is reused, not stacked again.
#include <algorithm>
#include <unordered_map>

#include "platform/formula/runtime.h"
#include "platform/formula/runtime_internal.h"
#include "platform/formula/symbol.h"
#include "platform/value/text.h"

namespace qv {

using formula::Symbol;

Symbol* Runtime::symbol(std::string_view name) {
  std::string key = upperAscii(name);
  auto& slot = symbols_->map[key];
  if (!slot) {
    slot = std::make_unique<Symbol>();
    slot->name = std::move(key);
  }
  return slot.get();
}

Symbol* Runtime::findSymbol(std::string_view name) const {
  auto it = symbols_->map.find(upperAscii(name));
  return it == symbols_->map.end() ? nullptr : it->second.get();
}

void Runtime::definePrivate(Symbol* s, Value v) {
  int level = static_cast<int>(calls_.size());
  if (s->state == Symbol::State::Private && s->level == level) {
    s->value = std::move(v);
    return;
  }
  undo_.push_back(Undo{s, std::move(s->value), s->state, s->level});
  s->state = Symbol::State::Private;
  s->level = level;
  s->value = std::move(v);
}

void Runtime::popTo(std::size_t mark) {
  while (undo_.size() > mark) {
    Undo& u = undo_.back();
    if (u.sym) {
      u.sym->value = std::move(u.value);
      u.sym->state = u.state;
      u.sym->level = u.level;
    }
    undo_.pop_back();
  }
}

bool Runtime::hasVar(std::string_view name) const {
  const Symbol* s = findSymbol(name);
  return s && s->defined();
}

Value Runtime::getVar(std::string_view name) const {
  const Symbol* s = findSymbol(name);
  return s && s->defined() ? s->value : Value();
}

void Runtime::setVar(std::string_view name, Value v) {
  Symbol* s = symbol(name);
  if (s->defined())
    s->value = std::move(v);
  else
    definePrivate(s, std::move(v));
}

void Runtime::declarePublic(std::string_view name) {
  declarePublic(name, Value::logical(false));
}

void Runtime::declarePublic(std::string_view name, Value init) {
  Symbol* s = symbol(name);
  if (s->state == Symbol::State::Public) return;
  if (s->state == Symbol::State::Private) return;  // a visible private keeps the name
  s->state = Symbol::State::Public;
  s->level = 0;
  s->value = std::move(init);
}

void Runtime::declarePrivate(std::string_view name, Value init) {
  definePrivate(symbol(name), std::move(init));
}

void Runtime::releaseVar(std::string_view name) {
  Symbol* s = findSymbol(name);
  if (!s || !s->defined()) return;
  int level = static_cast<int>(calls_.size());
  if (s->state == Symbol::State::Private && s->level == level) {
    // Restore what the declaration hid and neutralise its undo record.
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
      if (it->sym == s) {
        s->value = std::move(it->value);
        s->state = it->state;
        s->level = it->level;
        it->sym = nullptr;
        return;
      }
    }
  }
  s->value = Value();
}

Value* Runtime::varCell(std::string_view name) {
  Symbol* s = findSymbol(name);
  return s && s->defined() ? &s->value : nullptr;
}

}  // namespace qv
