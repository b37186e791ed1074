// Registration of the form and browse functions.
//
// Layer: ui. See register_forms.h. Validation helpers without a value take
// the active field's value, as post-validation callbacks call them.
#include "ui/register_forms.h"

#include <optional>

#include "ui/browse.h"
#include "ui/form.h"

namespace qv::ui {
namespace {

// A value passed in wins over the active field. With neither, the check receives nil, so it can be
// called when no field is being edited.
Value activeValue(const std::optional<Value>& v) {
  if (v) return *v;
  Get* g = getActive();
  return g ? g->bufferValue() : Value();
}

bool hValidFn(bool condition, std::string message) {
  return hValid(condition, message);
}
bool hValDate(std::optional<Value> v) {
  return valDate(activeValue(v));
}
// This check has no parameter for the value: it tests what the active field's buffer holds,
// between the two bounds given.
bool hValRange(Value low, Value high) {
  return valRange(low, high, activeValue(std::nullopt));
}
bool hValName(std::optional<Value> v) {
  return valName(activeValue(v));
}
Value identity(Value v) {
  return v;
}
bool updatedFn() {
  return updated();
}
// The optional is passed on unchanged, so a call without an argument stays distinct from one with
// false.
bool readExitFn(std::optional<bool> on) {
  return readExit(on);
}
bool readInsertFn(std::optional<bool> on) {
  return readInsert(on);
}
void killReadFn() {
  killRead();
}
std::string nextStrFn(std::string c) {
  return nextStr(c);
}

// The match function is a template argument, so each instance is a separate plain function whose
// address the registry can take, with by-value parameters in front of the reference ones.
template <bool (*F)(const Value&, const std::string&)>
bool match(Value v, std::string f) {
  return F(v, f);
}

}  // namespace

void registerFormFunctions(Registry& reg) {
  reg.add("H_VALID", &hValidFn);
  reg.add("H_VALDATE", &hValDate);
  reg.add("H_VALRANGE", &hValRange);
  reg.add("H_VALNAME", &hValName);
  reg.add("H__", &identity);
  reg.add("UPDATED", &updatedFn);
  reg.add("READEXIT", &readExitFn);
  reg.add("READINSERT", &readInsertFn);
  reg.add("__KILLREAD", &killReadFn);
  reg.add("H_NEXTSTR", &nextStrFn);
  reg.add("H_FDOT", &match<hFdot>);
  reg.add("H_FCAR", &match<hFcar>);
  reg.add("H_FDATE", &match<hFdate>);
  reg.add("H_FNUM", &match<hFnum>);
  reg.add("H_FEQNE", &match<hFeqne>);
  reg.add("H_FNAME", &match<hFname>);
}

}  // namespace qv::ui
