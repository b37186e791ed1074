// Formula bindings of the VAT status.
//
// Layer: parties. See register_vatstatus.h.
#include "parties/vatstatus/register_vatstatus.h"

#include "parties/vatstatus/anaf_service.h"
#include "parties/vatstatus/anaf_text.h"

namespace qv::parties {
namespace {

using namespace vatstatus;

bool nonEmptyText(const Value& v) {
  return v.isText() && !v.str().empty();
}

bool nonEmptyDate(const Value& v) {
  return v.isDate() && !v.date().empty();
}

// GET_ANAFWS(@aRequests, [lDelete], , @cMessage): each request {code, date[,
// answer]} gets its answer in slot 3.
Value getAnafWsFn(Runtime& rt, Args& a) {
  const char* wrong = "Functia get_ANAFWS() argument eronat";
  auto fail = [&](const std::string& m) {
    a.setRef(3, Value::chr(m));
    return Value::logical(false);
  };
  if (!a[0].isArray() || a[0].arrayRef()->items.empty()) return fail(wrong);
  std::vector<AnafRequest> requests;
  for (const Value& r : a[0].arrayRef()->items) {
    if (!r.isArray() || r.arrayRef()->items.size() < 2) return fail(wrong);
    const auto& slot = r.arrayRef()->items;
    if (!nonEmptyText(slot[0]) || !nonEmptyDate(slot[1])) return fail(wrong);
    requests.push_back({slot[0].str(), slot[1].date(), Value::nil()});
  }
  for (const AnafRequest& r : requests)
    if (checkedCui(r.code) < 0) return fail("Functia get_ANAFWS() exista CIF-uri incorecte");
  std::string message;
  bool keep = a[1].isLogical() && !a[1].logical();
  bool ok = getAnafWs(rt, requests, keep, &message);
  auto& items = a[0].arrayRef()->items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto& slot = items[i].arrayRef()->items;
    if (slot.size() < 3) slot.resize(3);
    slot[2] = requests[i].answer;
  }
  a.setRef(3, Value::chr(message));
  return Value::logical(ok);
}

// GET_CIFANAFWS(cCode, dDate, @answer, @cMessage)
Value getCifAnafWsFn(Runtime& rt, Args& a) {
  auto fail = [&](const std::string& m) {
    a.setRef(3, Value::chr(m));
    return Value::logical(false);
  };
  if (!nonEmptyText(a[0]) || !nonEmptyDate(a[1]))
    return fail("Functia get_CIFANAFWS() argument eronat");
  if (checkedCui(a[0].str()) < 0) return fail("CIF " + a[0].str() + " incorect!");
  Value answer;
  std::string message;
  bool ok = getCifAnafWs(rt, a[0].str(), a[1].date(), &answer, &message);
  a.setRef(2, answer);
  a.setRef(3, Value::chr(message));
  return Value::logical(ok);
}

// GET_ANAFWSTEXT(answer, @cMessage)
Value getAnafWsTextFn(Runtime&, Args& a) {
  if (a[0].isNil() || a[0].empty()) {
    a.setRef(1, Value::chr("Functia get_ANAFWSText() argument eronat"));
    return Value::chr("");
  }
  std::string message;
  std::string text = anafText(a[0], &message);
  a.setRef(1, Value::chr(message));
  return Value::chr(text);
}

}  // namespace

void registerVatStatusFunctions(Registry& reg) {
  reg.add("GET_ANAFWS", &getAnafWsFn, 1, 4);
  reg.add("GET_CIFANAFWS", &getCifAnafWsFn, 2, 4);
  reg.add("GET_ANAFWSTEXT", &getAnafWsTextFn, 0, 2);
}

}  // namespace qv::parties
