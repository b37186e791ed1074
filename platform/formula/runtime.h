// The run-time state of the formula language behind one interface.
//
// Layer: platform/formula. A Runtime owns, for one program run:
//   - the memory variables (PUBLIC and PRIVATE, with private frames),
//   - the function registry (registry.h) with the built-in library,
//   - the work-area access the table engine installs (workarea.h),
//   - the error handler hook, recovery points and the call-frame stack,
//   - the cache of compiled texts, compile/eval and the type test,
//   - the run's settings (RunSettings), in use while its formula code runs,
//   - per-layer extensions (extensions.h): state that later layers attach
//     (window stack, keyboard buffer, the hooks they fill, ...) without this
//     layer knowing their types. A run's state belongs here, not in
//     statics, so two runtimes in one process do not share it (the
//     architecture notes list the extensions).
// The program is single-threaded; one Runtime is used by one thread.
//
// Contents
//   RunSettings           (platform/value/settings.h) EXACT, date format, epoch, decimals
//   Formula / FormulaRef  a compiled text: run it many times
//   Runtime
//     registry, work areas, settings
//     memory variables     getVar setVar hasVar declarePublic declarePrivate releaseVar varCell
//     frames               Frame (RAII: call frame + private frame), setLine, procName, procLine
//     compile and eval     compile tryCompile eval typeOf, callBlock, callFunction
//     errors               setErrorHandler raise handleError, RecoveryPoint, protect
//     extensions           ext<T>() findExt<T>() setExt<T>()
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/formula/error.h"
#include "platform/formula/extensions.h"
#include "platform/formula/registry.h"
#include "platform/formula/workarea.h"
#include "platform/value/settings.h"
#include "platform/value/value.h"

namespace qv {

namespace formula {
class Node;
struct Symbol;
}  // namespace formula

// Where a text comes from decides which functions it may call: stored
// formulas (document types, definable files, parameters, index keys) reach
// only functions allowed in formulas; scripts reach every function.
enum class Reach : std::uint8_t { Formula, Script };

// A compiled text. Immutable and shared; bound to the Runtime that compiled it.
class Formula : public std::enable_shared_from_this<Formula> {
 public:
  ~Formula();
  // Evaluates the text. Run-time errors go through the runtime's error route.
  Value run(Runtime& rt) const;
  const std::string& text() const { return text_; }
  Reach reach() const { return reach_; }

  // Internal: built by the compiler.
  Formula(std::string text, Reach reach, std::unique_ptr<formula::Node> root, int localCount);
  const formula::Node* root() const { return root_.get(); }

 private:
  std::string text_;
  Reach reach_;
  std::unique_ptr<formula::Node> root_;
  [[maybe_unused]] int localCount_;
};
using FormulaRef = std::shared_ptr<const Formula>;

// A syntax error of compile(): where (0-based offset into the text) and what.
struct CompileError {
  int position = 0;
  std::string message;
};

// One entry of the call-frame stack (PROCNAME, PROCLINE, PCOUNT, error log).
struct CallFrame {
  std::string name;    // procedure or function name, upper case
  int line = 0;        // current line, set by the script interpreter
  int argCount = 0;    // PCOUNT() of the frame
  std::string module;  // source module of the procedure ("" when unknown)
};

class Runtime {
 public:
  Runtime();  // registers the built-in library
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // ---- Registry, work areas, settings --------------------------------
  Registry& registry() { return registry_; }
  const Registry& registry() const { return registry_; }
  // The table engine installs itself here (null: no tables, names are variables).
  void setWorkAreas(WorkAreaAccess* wa) { workAreas_ = wa; }
  WorkAreaAccess* workAreas() const { return workAreas_; }
  // The run's settings (EXACT, date format and epoch, decimals); the value
  // layer's formatting (STR, DTOC, CTOD, comparisons) reads them through
  // runSettings() while this runtime runs or is the newest alive.
  RunSettings& settings() { return settings_; }

  // ---- Memory variables ------------------------------------------------
  // Names are case-insensitive. A private lives until the frame that
  // declared it ends; a callee sees its callers' privates and all publics.
  bool hasVar(std::string_view name) const;
  Value getVar(std::string_view name) const;  // NIL when it does not exist
  // Assigns the visible variable; creates a private in the current frame
  // when none exists (as ":=" does in a formula).
  void setVar(std::string_view name, Value v);
  // PUBLIC: creates it (.F.) unless a public of that name exists already.
  void declarePublic(std::string_view name);
  void declarePublic(std::string_view name, Value init);
  // PRIVATE: a new variable in the current frame that hides any other of
  // the same name until the frame ends.
  void declarePrivate(std::string_view name, Value init = Value());
  // RELEASE: a private of the current frame disappears (the hidden one is
  // visible again); another visible variable becomes NIL.
  void releaseVar(std::string_view name);
  // The storage of the visible variable, for "@var" arguments and fast
  // access from C++; null when it does not exist. Valid until the variable's
  // frame ends or the variable is released.
  Value* varCell(std::string_view name);

  // ---- Frames ------------------------------------------------------------
  // RAII: a call frame (PROCNAME/PROCLINE) and a private-variable frame.
  // Unwinding (errors, BREAK) pops them in order.
  class Frame {
   public:
    Frame(Runtime& rt, std::string_view procName, int argCount = 0, int line = 0);
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

   private:
    Runtime& rt_;
    std::size_t undoMark_;
  };
  void setLine(int line);                     // of the innermost frame
  void setModule(std::string_view module);    // of the innermost frame
  std::string procName(int level = 0) const;  // 0 = innermost; "" past the outermost
  int procLine(int level = 0) const;
  int pcount() const;  // of the innermost frame
  const std::vector<CallFrame>& callStack() const { return calls_; }

  // ---- Compile and evaluate --------------------------------------------
  // Compiles once; the same text (and reach) returns the cached formula.
  // A syntax error returns null and fills *err when given.
  FormulaRef compile(std::string_view text, Reach reach = Reach::Formula,
                     CompileError* err = nullptr);
  // Compiles and runs; a syntax error is raised as an ErrorKind::Syntax
  // error (through the handler; its substitute or NIL is the result).
  Value eval(std::string_view text, Reach reach = Reach::Formula);
  // The type test: "C" "N" "D" "L" "M" "A" "H" "B" "O", "U" for an unknown
  // name (or NIL), "UE" for a text that is no valid expression, "UI" when
  // the value needs a function call. It never calls a function and never
  // assigns a variable.
  std::string typeOf(std::string_view text);
  // Calls a code block with arguments (EVAL).
  Value callBlock(const Value& block, std::vector<Value>& args);
  Value callBlock(const Value& block, std::initializer_list<Value> args);
  // Calls a registered function by name (an unknown name raises NoFunction).
  Value callFunction(std::string_view name, std::vector<Value>& args);
  // The same with the arguments at positions byRef passed as "@var" does:
  // what the function hands back through them is in args afterwards.
  Value callFunction(std::string_view name, std::vector<Value>& args,
                     std::initializer_list<std::size_t> byRef);
  // Forgets the compiled texts (after functions are re-registered).
  void clearCache();

  // ---- Errors ------------------------------------------------------------
  // The handler receives every run-time error and answers with an
  // ErrorAction, or unwinds by throwing (FormulaError, BreakSignal, or the
  // program's end). Returns the previous handler. An empty handler means
  // the default one: a zero divisor yields 0, anything else unwinds as a
  // FormulaError.
  using ErrorHandler = std::function<ErrorAction(Runtime&, Error&)>;
  ErrorHandler setErrorHandler(ErrorHandler h);
  const ErrorHandler& errorHandler() const { return handler_; }
  // Routes an error: inside a recovery point, unwinds to it (a zero divisor
  // still yields its default); otherwise asks the handler. Returns the
  // handler's answer for the caller to act on (Retry only when canRetry).
  ErrorAction handleError(Error& e);
  // For operations without a retry: the substitute value, or the error's
  // default value for Default/Fail/Retry.
  Value raise(Error e);
  // Builds and raises a simple error.
  Value raise(ErrorKind kind, int subcode, std::string description, std::string operation,
              std::vector<Value> args = {});

  // RAII: a recovery point. While one is active, errors other than a zero
  // divisor unwind to it as FormulaError instead of reaching the handler.
  class RecoveryPoint {
   public:
    explicit RecoveryPoint(Runtime& rt);
    ~RecoveryPoint();
    RecoveryPoint(const RecoveryPoint&) = delete;
    RecoveryPoint& operator=(const RecoveryPoint&) = delete;

   private:
    Runtime& rt_;
  };
  // Runs body inside a recovery point. ok: it finished; otherwise error is
  // set (a run-time error) or breakValue holds BREAK's value.
  struct Outcome {
    bool ok = true;
    Value value;                 // body's result when ok
    std::optional<Error> error;  // the error that unwound
    bool broke = false;          // BREAK(value) unwound
    Value breakValue;
  };
  template <class F>
  Outcome protect(F&& body);

  // ---- Extensions ----------------------------------------------------
  // State of a later layer, one object per type, created on first use.
  template <class T>
  T& ext() {
    return exts_.ext<T>();
  }
  template <class T>
  T* findExt() const {
    return exts_.findExt<T>();
  }
  template <class T>
  void setExt(std::shared_ptr<T> obj) {
    exts_.setExt<T>(std::move(obj));
  }

  // ---- Internal (used by the compiler and the evaluator) --------------
  formula::Symbol* symbol(std::string_view name);  // interned, never freed
  formula::Symbol* findSymbol(std::string_view name) const;
  void definePrivate(formula::Symbol* s, Value v);  // private in the current frame
  int recoveryDepth() const { return recoveryDepth_; }
  int& nesting() { return nesting_; }  // nested block calls and macros in progress

 private:
  struct Undo;  // one saved variable state, restored when a frame ends
  struct SymbolTable;
  void popTo(std::size_t undoMark);

  Registry registry_;
  RunSettings settings_;
  AdoptSettings adopted_{settings_};
  WorkAreaAccess* workAreas_ = nullptr;
  ErrorHandler handler_;
  int recoveryDepth_ = 0;
  int nesting_ = 0;
  std::vector<CallFrame> calls_;
  std::unique_ptr<SymbolTable> symbols_;
  std::vector<Undo> undo_;
  std::unordered_map<std::string, FormulaRef> cache_;
  Extensions exts_;
};

template <class F>
Runtime::Outcome Runtime::protect(F&& body) {
  Outcome out;
  try {
    RecoveryPoint rp(*this);
    if constexpr (std::is_void_v<decltype(body())>) {
      body();
    } else {
      out.value = body();
    }
  } catch (const FormulaError& e) {
    out.ok = false;
    out.error = e.error();
  } catch (const BreakSignal& b) {
    out.ok = false;
    out.broke = true;
    out.breakValue = b.value();
  }
  return out;
}

}  // namespace qv
