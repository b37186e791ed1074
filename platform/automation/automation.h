// Automation objects of other programs (OLE automation, late bound): the
// layer under H_CREATEOBJECT and the messages formulas send to its objects
// (H_OLEEXEC), the spreadsheet export "XLS" through the
// spreadsheet application and mail through the system's message object.
//
// Layer: platform/automation. Real in the Windows build (COM's IDispatch);
// elsewhere there are no such objects: available() is false and create()
// refuses. Values cross as the formula language's: texts (code page 852,
// Unicode on the other side), numbers, logicals, dates, NIL and other
// automation objects.
//
// Guarantees:
//   1. Every failure comes back as a Status whose detail is the automation
//      error text (the object's own description when it gives one); nothing
//      throws, and lastError() keeps the code and text of the last failure
//      of this thread (0 and "" after a success).
//   2. An object is released when the last Value holding it goes.
//
// Contents: available, create, AutomationError, lastError, clearLastError,
// call, get, put, isAutomationObject.
#pragma once

#include <string>
#include <vector>

#include "platform/os/status.h"
#include "platform/value/value.h"

namespace qv::automation {

bool available();

// A new object of the programmatic identifier ("Excel.Application").
Status create(const std::string& progId, Value* object);

struct AutomationError {
  long code = 0;  // the system's error code (HRESULT), 0 none
  std::string text;
};
const AutomationError& lastError();
// Forgets the last failure (lastError() gives 0 and "" until the next one).
void clearLastError();

// object.name(args...) into *result (NIL when the method gives nothing).
Status call(const Value& object, const std::string& name, const std::vector<Value>& args,
            Value* result = nullptr);
// object.name or object.name(args...) read as a property.
Status get(const Value& object, const std::string& name, const std::vector<Value>& args,
           Value* result);
// object.name(args...) := value.
Status put(const Value& object, const std::string& name, const std::vector<Value>& args,
           const Value& value);

bool isAutomationObject(const Value& v);

}  // namespace qv::automation
