// The function registry: every function that formulas and scripts can call.
//
// Layer: platform/formula. One Registry per Runtime (Runtime::registry()).
// Functions are found by their upper-case name; each entry carries its C++
// callable, its argument counts and whether stored formulas may reach it.
//
// Contents
//   Args          the arguments of one call: values, count (PCOUNT), @var write-back
//   Registry      add() typed C++ functions, raw functions or callables; find()
//   detail::      the thin adapters between Values and typed C++ parameters
//
// How a layer registers its functions (one registration function per layer,
// in a file of its own, called once by the program's start-up):
//
//   // core/register_dates.cpp
//   #include "platform/formula/registry.h"
//   namespace qv {
//   std::string h_dtoc(Date d, std::string picture);          // typed
//   Value h_repartn(Runtime& rt, Args& a);                     // raw, variadic
//   bool h_decode(std::string s);
//   void registerDateFunctions(Registry& reg) {
//     reg.add("H_DTOC", &h_dtoc);
//     reg.add("H_REPARTN", &h_repartn, 2, 4);
//     reg.add("H_DECODE", &h_decode).scriptsOnly();   // never from stored formulas
//   }
//   }  // namespace qv
//
// Typed parameters: double, float, any integer (truncated), bool, std::string,
// std::string_view, const std::string&, Date, Value / const Value&, ArrayRef,
// HashRef, BlockRef, std::optional<T> of those (NIL gives nullopt); a first
// parameter `Runtime&` receives the runtime. A missing or NIL argument arrives
// as the default-constructed parameter (0, "", empty date, .F.); an argument
// of another type raises an argument error through the error handler (whose
// substitute value becomes the call's result).
// Typed results: void (NIL), bool, numbers, std::string, std::string_view,
// const char*, Date, Value, ArrayRef, HashRef, BlockRef, std::optional<T>.
//
// Raw functions `Value fn(Runtime&, Args&)` see the arguments as passed: their
// count, NIL for missing ones, and @var references they may write back.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "platform/value/value.h"

namespace qv {

class Runtime;

// ---- Args --------------------------------------------------------------
// The arguments of one call. Index 0 is the first argument; an index at or
// past count() reads NIL. refs[i] is the variable behind "@var", or null.
class Args {
 public:
  Args(Value* values, Value* const* refs, int count)
      : values_(values), refs_(refs), count_(count) {}

  int count() const { return count_; }  // arguments written in the call
  const Value& operator[](int i) const { return i >= 0 && i < count_ ? values_[i] : nil_(); }
  // Mutable access to a passed argument (REQUIRES 0 <= i < count()).
  Value& at(int i) { return values_[i]; }
  bool isRef(int i) const { return refs_ && i >= 0 && i < count_ && refs_[i]; }
  Value* ref(int i) const { return isRef(i) ? refs_[i] : nullptr; }
  // Hands a result back through "@var"; does nothing for a value argument.
  void setRef(int i, Value v) const {
    if (Value* r = ref(i)) *r = std::move(v);
  }
  const Value* begin() const { return values_; }
  const Value* end() const { return values_ + count_; }

 private:
  static const Value& nil_() {
    static const Value none;
    return none;
  }
  Value* values_;
  Value* const* refs_;
  int count_;
};

// ---- Registry ----------------------------------------------------------
class Registry {
 public:
  static constexpr int kVariadic = 255;
  using RawFn = Value (*)(Runtime&, Args&);

  struct Entry {
    std::string name;  // upper case
    Value (*invoke)(const Entry&, Runtime&, Args&) = nullptr;
    void (*target)() = nullptr;   // the registered C++ function, type-erased
    std::shared_ptr<void> state;  // the callable of addCallable()
    int minArgs = 0;
    int maxArgs = kVariadic;
    bool inFormulas = true;  // false: scripts only (shell, password codes, deletes)
    // Where it was registered: the source file (as the compiler named it) and
    // line of the add() call; `qvnames NAME` lists them.
    const char* file = "";
    unsigned line = 0;

    Value call(Runtime& rt, Args& a) const { return invoke(*this, rt, a); }
    Entry& scriptsOnly() {
      inFormulas = false;
      return *this;
    }
    Entry& argCount(int min, int max) {
      minArgs = min;
      maxArgs = max;
      return *this;
    }
  };

  // A raw function, with its argument counts.
  Entry& add(std::string_view name, RawFn fn, int minArgs = 0, int maxArgs = kVariadic,
             std::source_location where = std::source_location::current());
  // A typed C++ function through the adapter (see the top of this file).
  template <class R, class... P>
  Entry& add(std::string_view name, R (*fn)(P...),
             std::source_location where = std::source_location::current());
  // Any callable (a lambda with captures, a std::function) with a typed or
  // raw signature.
  template <class F>
  Entry& addCallable(std::string_view name, F f,
                     std::source_location where = std::source_location::current());

  // Case-insensitive look-up; null when the name is not registered. Entries
  // never move: compiled formulas keep the pointer. Adding a name again
  // replaces the function in place.
  const Entry* find(std::string_view name) const;
  std::size_t size() const { return entries_.size(); }
  template <class Fn>
  void forEach(Fn&& fn) const {
    for (const auto& [name, e] : entries_) fn(e);
  }

 private:
  Entry& slot(std::string_view name, const std::source_location& where);
  std::unordered_map<std::string, Entry> entries_;
};

// ---- Adapters ------------------------------------------------------------
namespace detail {

// Thrown by a conversion when an argument has the wrong type; the invoker
// turns it into an argument error through the runtime's error handler.
struct ArgMismatch {
  int index;
};
Value argumentError(Runtime& rt, const Registry::Entry& e, const Args& a, int index);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct FromValue {
  static decltype(auto) get(const Value& v, int i) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, Value>) {
      return static_cast<const Value&>(v);
    } else if constexpr (IsOptional<U>::value) {
      if (v.isNil()) return U{};
      return U{FromValue<typename U::value_type>::get(v, i)};
    } else if constexpr (std::is_same_v<U, bool>) {
      if (v.isNil()) return false;
      if (!v.isLogical()) throw ArgMismatch{i};
      return v.logical();
    } else if constexpr (std::is_floating_point_v<U>) {
      if (v.isNil()) return U{};
      if (!v.isNum()) throw ArgMismatch{i};
      return static_cast<U>(v.num());
    } else if constexpr (std::is_integral_v<U>) {
      if (v.isNil()) return U{};
      if (!v.isNum()) throw ArgMismatch{i};
      double d = std::trunc(v.num());
      if (!(d >= static_cast<double>(std::numeric_limits<U>::min())))
        return std::numeric_limits<U>::min();
      if (!(d <= static_cast<double>(std::numeric_limits<U>::max())))
        return std::numeric_limits<U>::max();
      return static_cast<U>(d);
    } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
      if (!v.isNil() && !v.isText()) throw ArgMismatch{i};
      return static_cast<const std::string&>(v.str());
    } else if constexpr (std::is_same_v<U, Date>) {
      if (v.isNil()) return Date{};
      if (!v.isDate()) throw ArgMismatch{i};
      return v.date();
    } else if constexpr (std::is_same_v<U, ArrayRef>) {
      if (!v.isNil() && !v.isArray()) throw ArgMismatch{i};
      return static_cast<const ArrayRef&>(v.arrayRef());
    } else if constexpr (std::is_same_v<U, HashRef>) {
      if (!v.isNil() && !v.isHash()) throw ArgMismatch{i};
      return static_cast<const HashRef&>(v.hashRef());
    } else if constexpr (std::is_same_v<U, BlockRef>) {
      if (!v.isNil() && !v.isBlock()) throw ArgMismatch{i};
      return static_cast<const BlockRef&>(v.blockRef());
    } else {
      static_assert(sizeof(U) == 0, "parameter type not supported by the registry adapter");
    }
  }
};

template <class R>
Value toValue(R&& r) {
  using U = std::remove_cvref_t<R>;
  if constexpr (std::is_same_v<U, Value>) {
    return std::forward<R>(r);
  } else if constexpr (IsOptional<U>::value) {
    return r ? toValue(*std::forward<R>(r)) : Value();
  } else if constexpr (std::is_same_v<U, bool>) {
    return Value::logical(r);
  } else if constexpr (std::is_arithmetic_v<U>) {
    return Value::num(static_cast<double>(r));
  } else if constexpr (std::is_same_v<U, std::string>) {
    return Value::chr(std::string(std::forward<R>(r)));
  } else if constexpr (std::is_same_v<U, std::string_view> || std::is_same_v<U, const char*> ||
                       std::is_same_v<U, char*>) {
    return Value::chr(std::string_view(r));
  } else if constexpr (std::is_same_v<U, Date>) {
    return Value::date(r);
  } else if constexpr (std::is_same_v<U, ArrayRef>) {
    return r ? Value::array(r) : Value();
  } else if constexpr (std::is_same_v<U, HashRef>) {
    return r ? Value::hash(r) : Value();
  } else if constexpr (std::is_same_v<U, BlockRef>) {
    return r ? Value::block(r) : Value();
  } else {
    static_assert(sizeof(U) == 0, "result type not supported by the registry adapter");
  }
}

template <class... P>
struct TakesRuntime : std::false_type {};
template <class First, class... Rest>
struct TakesRuntime<First, Rest...> : std::is_same<First, Runtime&> {};

template <class F, class R, class... P, std::size_t... K>
Value callTyped(F& fn, Runtime& rt, Args& a, std::index_sequence<K...>) {
  constexpr int skip = TakesRuntime<P...>::value ? 1 : 0;
  auto arg = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) -> decltype(auto) {
    using T = std::tuple_element_t<I, std::tuple<P...>>;
    if constexpr (I == 0 && skip == 1) {
      return static_cast<Runtime&>(rt);
    } else {
      return FromValue<T>::get(a[static_cast<int>(I) - skip], static_cast<int>(I) - skip);
    }
  };
  if constexpr (std::is_void_v<R>) {
    fn(arg(std::integral_constant<std::size_t, K>{})...);
    return Value();
  } else {
    return toValue(fn(arg(std::integral_constant<std::size_t, K>{})...));
  }
}

template <class R, class... P>
constexpr int typedArity() {
  return static_cast<int>(sizeof...(P)) - (TakesRuntime<P...>::value ? 1 : 0);
}

template <class R, class... P>
Value invokeFnPtr(const Registry::Entry& e, Runtime& rt, Args& a) {
  auto fn = reinterpret_cast<R (*)(P...)>(e.target);
  try {
    return callTyped<decltype(fn), R, P...>(fn, rt, a, std::index_sequence_for<P...>{});
  } catch (const ArgMismatch& m) {
    return argumentError(rt, e, a, m.index);
  }
}

template <class F, class R, class... P>
Value invokeCallable(const Registry::Entry& e, Runtime& rt, Args& a) {
  F& fn = *static_cast<F*>(e.state.get());
  if constexpr (std::is_same_v<std::tuple<P...>, std::tuple<Runtime&, Args&>> &&
                std::is_same_v<R, Value>) {
    return fn(rt, a);
  } else {
    try {
      return callTyped<F, R, P...>(fn, rt, a, std::index_sequence_for<P...>{});
    } catch (const ArgMismatch& m) {
      return argumentError(rt, e, a, m.index);
    }
  }
}

template <class F>
struct CallSig;
template <class C, class R, class... P>
struct CallSig<R (C::*)(P...) const> {
  template <class F>
  static void fill(Registry::Entry& e) {
    e.invoke = &invokeCallable<F, R, P...>;
    if constexpr (!std::is_same_v<std::tuple<P...>, std::tuple<Runtime&, Args&>>)
      e.minArgs = 0, e.maxArgs = typedArity<R, P...>();
  }
};
template <class C, class R, class... P>
struct CallSig<R (C::*)(P...)> : CallSig<R (C::*)(P...) const> {};

}  // namespace detail

template <class R, class... P>
Registry::Entry& Registry::add(std::string_view name, R (*fn)(P...), std::source_location where) {
  Entry& e = slot(name, where);
  e.state.reset();
  e.target = reinterpret_cast<void (*)()>(fn);
  e.invoke = &detail::invokeFnPtr<R, P...>;
  e.minArgs = 0;
  e.maxArgs = detail::typedArity<R, P...>();
  return e;
}

template <class F>
Registry::Entry& Registry::addCallable(std::string_view name, F f, std::source_location where) {
  Entry& e = slot(name, where);
  e.target = nullptr;
  e.state = std::make_shared<F>(std::move(f));
  e.minArgs = 0;
  e.maxArgs = kVariadic;
  detail::CallSig<decltype(&F::operator())>::template fill<F>(e);
  return e;
}

}  // namespace qv
