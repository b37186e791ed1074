// No automation objects outside Windows (see automation.h).
#include "platform/automation/automation.h"

namespace qv::automation {
namespace {

// Stands in for automation on systems without it: creating, calling, reading and writing all
// return the one refusal built here, and results are set to NIL first.
Status refuse() {
  return Status(StatusCode::Invalid, "no automation objects on this system");
}

}  // namespace

bool available() {
  return false;
}

Status create(const std::string&, Value* object) {
  *object = Value();
  return refuse();
}

const AutomationError& lastError() {
  // Static because callers receive a reference; its code stays 0 even after a refusal.
  static const AutomationError none;
  return none;
}

void clearLastError() {}

Status call(const Value&, const std::string&, const std::vector<Value>&, Value* result) {
  // The result is optional here, while get always writes through its pointer.
  if (result) *result = Value();
  return refuse();
}

Status get(const Value&, const std::string&, const std::vector<Value>&, Value* result) {
  *result = Value();
  return refuse();
}

Status put(const Value&, const std::string&, const std::vector<Value>&, const Value&) {
  return refuse();
}

bool isAutomationObject(const Value&) {
  return false;
}

}  // namespace qv::automation
