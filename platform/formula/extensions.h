// Extensions: state of later layers hung on an object of a lower one, one
// object per type, without the lower layer knowing the types.
//
// Layer: platform/formula. The Runtime holds one set: the run's state (the
// toolkit, the core's state, the hooks each layer fills). An object is
// created on first use with its default constructor and lives as long as
// its holder; a holder is never shared between runs, so neither is its
// state.
//
// Contents
//   Extensions   ext<T>() findExt<T>() setExt<T>() clear()
#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace qv {

class Extensions {
 public:
  // The object of type T, created on first use.
  template <class T>
  T& ext() {
    auto& slot = all_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }
  // The object of type T; null when none was made or set.
  template <class T>
  T* findExt() const {
    auto it = all_.find(std::type_index(typeid(T)));
    return it == all_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  // Puts obj in T's place (null takes it away).
  template <class T>
  void setExt(std::shared_ptr<T> obj) {
    all_[std::type_index(typeid(T))] = std::move(obj);
  }
  void clear() { all_.clear(); }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> all_;
};

}  // namespace qv
