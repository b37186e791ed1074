// Run-time errors of formulas and of every function they call.
//
// Layer: platform/formula. An Error is the error object the installed error
// handler receives (kind, subsystem, subcode, description, operation,
// arguments, file, OS code, what the handler may answer). It travels in one of
// two ways:
//   - Runtime::raise() hands it to the handler, which answers with an
//     ErrorAction (default result, retry, substitute value, fail);
//   - when the handler (or a recovery point) unwinds, it is thrown as a
//     FormulaError and caught by the nearest recovery point (Runtime::protect).
// BREAK(value) throws a BreakSignal to the nearest recovery point.
// Everything between the throw and the catch is released by RAII guards
// (call frames, private-variable frames, selected work areas).
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/value/value.h"

namespace qv {

// The general kind of a run-time error; the handler decides by it.
enum class ErrorKind : std::uint8_t {
  Unknown,
  Argument,    // wrong argument type or count
  Bound,       // array index out of range
  Overflow,    // numeric or string overflow
  ZeroDiv,     // division or modulus by zero
  Syntax,      // a text that is no valid expression (macros, eval)
  NoFunction,  // call of an unknown function (or one not allowed in formulas)
  NoVariable,  // read of a memory variable that does not exist
  NoAlias,     // alias->field with an alias that is not open
  NoField,     // alias->field / FIELD->name with an unknown field
  ReadOnly,    // assignment to something that cannot be assigned
  Open,        // file and table errors (file name and OS code set)
  Create,
  Close,
  Read,
  Write,
  Print,
  AppendLock,  // append refused: another workstation holds the lock
  Lock,        // record or file lock refused
  User,        // raised by system code for its own conditions
};

// The error object.
struct Error {
  ErrorKind kind = ErrorKind::Unknown;
  std::string subsystem = "BASE";  // "BASE", "DBFNTX", "TERM", ...
  int subcode = 0;                 // number within the subsystem
  std::string description;         // "Argument error", "Zero divisor", ...
  std::string operation;           // the operator or function: "/", "SUBSTR"
  std::vector<Value> args;         // the operands or arguments
  std::string fileName;            // for file errors
  int osCode = 0;                  // errno / DOS-style code of file errors
  int tries = 0;                   // how many times the operation was retried
  bool canRetry = false;           // the handler may answer Retry
  bool canDefault = false;         // the handler may answer Default / Fail
  bool canSubstitute = false;      // the handler may answer Substitute
  Value defaultValue;              // what Default yields (0 for a zero divisor)
  int position = -1;               // syntax errors: 0-based offset in the text
  std::string text;                // syntax errors: the text that failed

  // One line for logs and messages: " BASE/1340  Zero divisor: /".
  std::string message() const;
};

// The handler's answer.
struct ErrorAction {
  enum class Kind : std::uint8_t { Default, Retry, Substitute, Fail };
  Kind kind = Kind::Default;
  Value value;  // for Substitute

  static ErrorAction useDefault() { return {}; }
  static ErrorAction retry() { return {Kind::Retry, {}}; }
  static ErrorAction fail() { return {Kind::Fail, {}}; }
  static ErrorAction substitute(Value v) { return {Kind::Substitute, std::move(v)}; }
};

// An error as a value of formulas and scripts (the object a recovery hands
// over, LOGERROR's first argument).
class ErrorObject : public ObjectData {
 public:
  explicit ErrorObject(Error e) : error(std::move(e)) {}
  std::string_view className() const override { return "ERROR"; }
  Error error;
};
Value errorValue(Error e);
// The error held by v; null when v is no error object.
const Error* errorOf(const Value& v);

// Thrown to unwind an error to the nearest recovery point.
class FormulaError : public std::exception {
 public:
  explicit FormulaError(Error e);
  const Error& error() const { return error_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  Error error_;
  std::string what_;
};

// Thrown by BREAK(value); caught by the nearest recovery point.
class BreakSignal : public std::exception {
 public:
  explicit BreakSignal(Value v) : value_(std::move(v)) {}
  const Value& value() const { return value_; }
  const char* what() const noexcept override { return "BREAK"; }

 private:
  Value value_;
};

}  // namespace qv
