// The Runtime: frames, error routing, recovery points, the compile cache
// and the entry points (see runtime.h).
//
// Layer: platform/formula. Every entry point from C++ (eval, callBlock,
// callFunction) is where formula code starts; errors raised inside travel
// as C++ exceptions to the nearest recovery point, and the RAII guards on
// the way (Frame, RecoveryPoint, work-area selections) restore the state.
#include "platform/formula/runtime.h"

#include "platform/formula/code.h"
#include "platform/formula/runtime_internal.h"

namespace qv {

// Compiles formula texts once and runs them many times: eval and typeOf both go through compile,
// which keeps its results in cache_. eval, callBlock and callFunction put this runtime's settings
// in use before running anything and report their own failures through raise. raise asks
// handleError, which either throws or returns an answer that fits the error's flags, and turns
// that answer into a value. A Frame pairs an entry on calls_ with a mark into undo_, so frames
// must end in the reverse order of their start.
Runtime::Runtime() : symbols_(std::make_unique<SymbolTable>()) {
  registerTextFunctions(registry_);
  registerNumericFunctions(registry_);
  registerDateTimeFunctions(registry_);
  registerArrayFunctions(registry_);
  registerFileFunctions(registry_);
  registerRuntimeFunctions(registry_);
}

Runtime::~Runtime() {
  // Drop compiled formulas and variable values before the symbols they
  // point at (blocks held in variables keep formulas alive).
  cache_.clear();
  undo_.clear();
  // The symbols stay in the map and lose only their values, so a formula freed by one of these
  // assignments still finds its symbols in place.
  for (auto& [name, s] : symbols_->map) s->value = Value();
  exts_.clear();
}

// ---- Frames -------------------------------------------------------------

Runtime::Frame::Frame(Runtime& rt, std::string_view procName, int argCount, int line)
    : rt_(rt), undoMark_(rt.undo_.size()) {
  CallFrame f;
  f.name.assign(procName);
  // Only ASCII letters change, whatever the locale: "h_calc" becomes "H_CALC" and bytes above 127
  // stay as they are.
  for (char& c : f.name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  f.line = line;
  f.argCount = argCount;
  rt.calls_.push_back(std::move(f));
}

// The mark is the undo_ size at construction, so only variable changes recorded since then are
// rolled back. This also runs while an exception unwinds.
Runtime::Frame::~Frame() {
  rt_.popTo(undoMark_);
  if (!rt_.calls_.empty()) rt_.calls_.pop_back();
}

void Runtime::setLine(int line) {
  if (!calls_.empty()) calls_.back().line = line;
}

void Runtime::setModule(std::string_view module) {
  if (!calls_.empty()) calls_.back().module.assign(module);
}

std::string Runtime::procName(int level) const {
  if (level < 0 || level >= static_cast<int>(calls_.size())) return "";
  // Level counts back from the end of the stack: with two frames, level 0 reads index 1 and level
  // 1 reads index 0.
  return calls_[calls_.size() - 1 - static_cast<std::size_t>(level)].name;
}

int Runtime::procLine(int level) const {
  if (level < 0 || level >= static_cast<int>(calls_.size())) return 0;
  return calls_[calls_.size() - 1 - static_cast<std::size_t>(level)].line;
}

int Runtime::pcount() const {
  return calls_.empty() ? 0 : calls_.back().argCount;
}

// ---- Errors -------------------------------------------------------------

Runtime::ErrorHandler Runtime::setErrorHandler(ErrorHandler h) {
  // After the swap h holds the previous handler, so a caller can keep it and install it again
  // later.
  std::swap(h, handler_);
  return h;
}

ErrorAction Runtime::handleError(Error& e) {
  // A zero divisor passes this test, so an installed handler is still asked about it inside a
  // recovery point.
  if (recoveryDepth_ > 0 && e.kind != ErrorKind::ZeroDiv) throw FormulaError(e);
  ErrorAction a;
  if (handler_) {
    a = handler_(*this, e);
  } else if (e.kind == ErrorKind::ZeroDiv) {
    a = ErrorAction::useDefault();
  } else {
    throw FormulaError(e);
  }
  switch (a.kind) {
    case ErrorAction::Kind::Retry:
      // A Retry answer is returned only to callers that can repeat the operation; otherwise the
      // error unwinds.
      if (!e.canRetry) throw FormulaError(e);
      break;
    case ErrorAction::Kind::Substitute:
      if (!e.canSubstitute && !e.canDefault) throw FormulaError(e);
      break;
    case ErrorAction::Kind::Default:
    case ErrorAction::Kind::Fail:
      if (!e.canDefault && !e.canSubstitute) throw FormulaError(e);
      break;
  }
  return a;
}

Value Runtime::raise(Error e) {
  ErrorAction a = handleError(e);
  if (a.kind == ErrorAction::Kind::Substitute) return std::move(a.value);
  return e.defaultValue;
}

Value Runtime::raise(ErrorKind kind, int subcode, std::string description, std::string operation,
                     std::vector<Value> args) {
  Error e;
  e.kind = kind;
  e.subcode = subcode;
  e.description = std::move(description);
  e.operation = std::move(operation);
  e.args = std::move(args);
  e.canSubstitute = true;
  return raise(std::move(e));
}

Runtime::RecoveryPoint::RecoveryPoint(Runtime& rt) : rt_(rt) {
  ++rt.recoveryDepth_;
}

Runtime::RecoveryPoint::~RecoveryPoint() {
  --rt_.recoveryDepth_;
}

// ---- Compile and evaluate -----------------------------------------------

FormulaRef Runtime::compile(std::string_view text, Reach reach, CompileError* err) {
  std::string key;
  key.reserve(text.size() + 1);
  // The first character separates the two reaches, so a text compiled for scripts is never handed
  // to a stored formula: "1+2" is kept as "F1+2" or "S1+2".
  key.push_back(reach == Reach::Formula ? 'F' : 'S');
  key.append(text);
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  CompileError local;
  FormulaRef f = formula::compileText(*this, text, reach, err ? *err : local);
  // Failures are not cached, so a bad text is compiled again on each request and fills the error
  // each time.
  if (!f) return nullptr;
  // Macros built at run time can produce any number of texts: bound the cache.
  if (cache_.size() >= 8192) cache_.clear();
  cache_.emplace(std::move(key), f);
  return f;
}

Value Runtime::eval(std::string_view text, Reach reach) {
  SettingsInUse use(settings_);
  CompileError ce;
  FormulaRef f = compile(text, reach, &ce);
  if (!f) {
    Error e;
    e.kind = ErrorKind::Syntax;
    e.subcode = 1449;
    e.description = "Syntax error: " + ce.message;
    e.operation = "&";
    e.position = ce.position;
    e.text.assign(text);
    e.canSubstitute = true;
    return raise(std::move(e));
  }
  // The local f keeps the formula alive while it runs, even if a nested compile or clearCache
  // empties the cache.
  return f->run(*this);
}

std::string Runtime::typeOf(std::string_view text) {
  CompileError ce;
  FormulaRef f = compile(text, Reach::Script, &ce);
  if (!f) return "UE";
  return formula::probeType(*this, *f);
}

Value Runtime::callBlock(const Value& block, std::vector<Value>& args) {
  if (!block.isBlock()) {
    std::vector<Value> ea{block};
    return raise(ErrorKind::Argument, 1004, "No exported method", "EVAL", std::move(ea));
  }
  SettingsInUse use(settings_);
  return block.blockRef()->call(*this, args);
}

Value Runtime::callBlock(const Value& block, std::initializer_list<Value> args) {
  std::vector<Value> v(args);
  return callBlock(block, v);
}

Value Runtime::callFunction(std::string_view name, std::vector<Value>& args) {
  return callFunction(name, args, {});
}

Value Runtime::callFunction(std::string_view name, std::vector<Value>& args,
                            std::initializer_list<std::size_t> byRef) {
  const Registry::Entry* e = registry_.find(name);
  if (!e) {
    Error err;
    err.kind = ErrorKind::NoFunction;
    err.subcode = 1001;
    err.description = "Undefined function";
    err.operation.assign(name);
    err.args = args;
    err.canSubstitute = true;
    return raise(std::move(err));
  }
  SettingsInUse use(settings_);
  // One slot per argument; null marks an argument passed by value.
  std::vector<Value*> refs(args.size(), nullptr);
  // The pointers lead straight into args, which is how results reach the caller. Positions past
  // the end are ignored.
  for (std::size_t i : byRef)
    if (i < args.size()) refs[i] = &args[i];
  Args a(args.data(), byRef.size() ? refs.data() : nullptr, static_cast<int>(args.size()));
  return e->call(*this, a);
}

void Runtime::clearCache() {
  cache_.clear();
}

}  // namespace qv
