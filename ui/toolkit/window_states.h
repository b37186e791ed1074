// State a window kind keeps beside its windows (browse, form), found by window.
//
// Layer: ui. Entries hold the state weakly: one whose owner is gone is dropped
// the next time the list is searched, so the list never outgrows the open windows.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace qv::ui {

struct Window;

template <class State>
class WindowStates {
 public:
  void add(const Window* w, const std::shared_ptr<State>& s) { all_.push_back({w, s}); }
  std::shared_ptr<State> find(const Window* w) {
    for (auto it = all_.begin(); it != all_.end();) {
      auto sp = it->second.lock();
      if (!sp) {
        it = all_.erase(it);
        continue;
      }
      if (it->first == w) return sp;
      ++it;
    }
    return nullptr;
  }

 private:
  std::vector<std::pair<const Window*, std::weak_ptr<State>>> all_;
};

}  // namespace qv::ui
