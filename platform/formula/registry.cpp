// The function registry (see registry.h).
#include "platform/formula/registry.h"

#include "platform/formula/runtime.h"
#include "platform/value/text.h"

namespace qv {

// Keeps functions under upper-case names, so that look-ups ignore case. The add functions go
// through slot(), which creates an entry or reuses the one of that name and allows it in formulas
// again; they then fill in the callable and its argument counts.
Registry::Entry& Registry::slot(std::string_view name, const std::source_location& where) {
  std::string key = upperAscii(name);
  Entry& e = entries_[key];
  e.name = std::move(key);
  e.inFormulas = true;
  e.file = where.file_name();
  e.line = where.line();
  return e;
}

Registry::Entry& Registry::add(std::string_view name, RawFn fn, int minArgs, int maxArgs,
                               std::source_location where) {
  Entry& e = slot(name, where);
  // Drops the callable an earlier addCallable() may have left under this name.
  e.state.reset();
  e.target = reinterpret_cast<void (*)()>(fn);
  // The pointer must be cast back to the exact type it was registered with before it is called.
  e.invoke = [](const Entry& self, Runtime& rt, Args& a) {
    return reinterpret_cast<RawFn>(self.target)(rt, a);
  };
  e.minArgs = minArgs;
  e.maxArgs = maxArgs;
  return e;
}

const Registry::Entry* Registry::find(std::string_view name) const {
  char buf[64];
  // Names of up to 63 characters are folded on the stack; both paths must fold as slot() does.
  if (name.size() < sizeof buf) {
    for (std::size_t i = 0; i < name.size(); ++i) {
      char c = name[i];
      buf[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    auto it = entries_.find(std::string(buf, name.size()));
    return it == entries_.end() ? nullptr : &it->second;
  }
  auto it = entries_.find(upperAscii(name));
  return it == entries_.end() ? nullptr : &it->second;
}

namespace detail {

Value argumentError(Runtime& rt, const Registry::Entry& e, const Args& a, int index) {
  Error err;
  err.kind = ErrorKind::Argument;
  err.subcode = 1099;
  err.description = "Argument error";
  err.operation = e.name;
  err.args.assign(a.begin(), a.end());
  err.canSubstitute = true;
  (void)index;
  // Whatever the error handler substitutes becomes the result of the failed call.
  return rt.raise(std::move(err));
}

}  // namespace detail

}  // namespace qv
