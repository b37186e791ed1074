// The core's run state (see core_state.h).
#include "core/core_state.h"

#include <cstdio>
#include <cstdlib>

#include "platform/value/text.h"

namespace qv {
// Ties the core's state to a Runtime and gives the layers above their way to the environment,
// table settings, registry slots and batch flag. The first coreState call joins the work areas to
// the runtime, and later calls return the same object. The registry vector is the master copy:
// setSlot and publishRegistry copy from C++ into public variables, and slotOf checks such a
// variable against the vector.
CoreState& coreState(Runtime& rt) {
  CoreState& s = rt.ext<CoreState>();
  // A null rt marks a state just created, so the binding is made once and hooks replaced later
  // survive further calls.
  if (!s.rt) {
    s.rt = &rt;
    s.binding = std::make_unique<table::TableBinding>(rt, s.areas);
    s.endHook = [](int level) { std::exit(level); };
    s.console = [](const std::string& line) {
      std::fputs(line.c_str(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    };
  }
  return s;
}

Env& runEnv(Runtime& rt) {
  // The work areas the runtime is bound to (the core's, once it exists);
  // a runtime without tables has only the process's own.
  if (table::TableBinding* b = table::TableBinding::of(rt)) return b->areas().env();
  return Env::posix();
}

table::TableSettings& runTableSettings(Runtime& rt) {
  if (table::TableBinding* b = table::TableBinding::of(rt)) return b->areas().settings();
  // With no binding yet, this creates the core state, whereas runEnv falls back without creating
  // one.
  return coreState(rt).areas.settings();
}

void useEnv(Runtime& rt, Env& env) {
  coreState(rt).areas.setEnv(env);
}

// With 5 registered entries, a stored 5 gives 5, while 6 or 0 gives -1; 0 is kept for a variable
// that is not numeric.
int slotOf(Runtime& rt, std::string_view alias) {
  Value v = rt.getVar("FIL_" + upperTrimmed(alias));
  if (!v.isNum()) return 0;
  int n = static_cast<int>(v.num());
  int size = static_cast<int>(coreState(rt).registry.size());
  return n >= 1 && n <= size ? n : -1;
}

void setSlot(Runtime& rt, std::string_view alias, int index) {
  std::string name = "FIL_" + upperTrimmed(alias);
  Value v = index > 0 ? Value::num(index) : Value();
  if (!rt.hasVar(name))
    rt.declarePublic(name, v);
  else
    rt.setVar(name, v);
}

void publishRegistry(Runtime& rt) {
  CoreState& s = coreState(rt);
  std::vector<Value> paths, names, users, indexes, keys, modes, logKeys;
  for (const auto& e : s.registry) {
    if (e.removed) {
      // A removed entry still fills its place in all seven arrays; skipping it would shift later
      // entries away from their registry index.
      for (auto* v : {&paths, &names, &users, &indexes, &keys, &modes, &logKeys}) v->emplace_back();
      continue;
    }
    paths.push_back(Value::chr(e.dir));
    names.push_back(Value::chr(e.file));
    users.push_back(Value::chr(e.title));
    std::vector<Value> idx;
    for (const auto& i : e.indexes) idx.push_back(Value::chr(i));
    indexes.push_back(Value::array(std::move(idx)));
    keys.push_back(Value::chr(e.key));
    modes.push_back(Value::chr(e.access));
    logKeys.push_back(e.logKey);
  }
  auto put = [&](const char* n, std::vector<Value> v) {
    if (!rt.hasVar(n)) rt.declarePublic(n);
    rt.setVar(n, Value::array(std::move(v)));
  };
  put("H_FILEPATHES", std::move(paths));
  put("H_FILENAMES", std::move(names));
  put("H_USERNAMES", std::move(users));
  put("H_INDEXFILES", std::move(indexes));
  put("H_FILEKEY", std::move(keys));
  put("H_ACCESMODE", std::move(modes));
  put("H_LOGKEY", std::move(logKeys));
}

bool batchMode(Runtime& rt) {
  Value v = rt.getVar("APELBAT");
  return v.isLogical() && v.logical();
}

}  // namespace qv
