// The error object's message and the unwinding exception (see error.h).
#include "platform/formula/error.h"

#include <memory>

namespace qv {

std::string Error::message() const {
  std::string m;
  if (!subsystem.empty()) m += " " + subsystem + "/" + std::to_string(subcode);
  if (!description.empty()) m += "  " + description;
  if (!operation.empty()) m += ": " + operation;
  if (!fileName.empty()) {
    std::string up = fileName;
    for (char& c : up)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    m += ": " + up;
  }
  if (kind == ErrorKind::Open || kind == ErrorKind::Create)
    m += "  (Eroare DOS " + std::to_string(osCode) + ")";
  // The stored offset counts from 0 and is printed from 1, so position 0 reads "(pozitia 1)"; the
  // default of -1 means no known place and prints nothing.
  if (kind == ErrorKind::Syntax && position >= 0)
    m += " (pozitia " + std::to_string(position + 1) + ")";
  return m;
}

Value errorValue(Error e) {
  return Value::object(std::make_shared<ErrorObject>(std::move(e)));
}

// Looks inside the value without copying the error, so the pointer is good only while that error
// object lives. Both a non-object and an object of another class give null, so callers must test
// the result.
const Error* errorOf(const Value& v) {
  if (!v.isObject()) return nullptr;
  auto* o = dynamic_cast<const ErrorObject*>(v.objectRef().get());
  return o ? &o->error : nullptr;
}

FormulaError::FormulaError(Error e) : error_(std::move(e)), what_(error_.message()) {}

}  // namespace qv
