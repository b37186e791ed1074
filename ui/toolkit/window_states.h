// State a window kind keeps beside its windows (browse, form, menu bar,
// list, viewer, chooser, touch, print dialog), found by window.
//
// Layer: ui. The state rides on the window itself (Window::kindStates), one
// per kind, so it belongs to the run whose toolkit made the window: two runs
// in one process never see each other's, and nothing is kept past the
// window. The window holds it weakly: the window's own hooks own it, and a
// state they no longer hold is not found.
//
// Contents
//   setKindState(w, state)   kindState<State>(w)
#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>

#include "ui/toolkit/window.h"

namespace qv::ui {

// Gives window w its kind's state (replacing one of the same kind).
template <class State>
void setKindState(Window& w, const std::shared_ptr<State>& s) {
  const std::type_index kind(typeid(State));
  for (auto& [k, state] : w.kindStates)
    if (k == kind) {
      state = s;
      return;
    }
  w.kindStates.emplace_back(kind, s);
}

// Window w's state of kind State; null for no window, a window of another
// kind, or a state its hooks no longer hold.
template <class State>
std::shared_ptr<State> kindState(const Window* w) {
  if (!w) return nullptr;
  const std::type_index kind(typeid(State));
  for (const auto& [k, state] : w->kindStates)
    if (k == kind) return std::static_pointer_cast<State>(state.lock());
  return nullptr;
}

}  // namespace qv::ui
