// The installation's settings shared by the documents.
//
// Layer: business. See run_settings.h.
#include "business/run_settings.h"

#include <algorithm>

#include "core/by_name.h"
#include "core/params.h"
#include "core/station.h"
#include "platform/formula/registry.h"
#include "platform/value/text.h"

namespace qv::business {
namespace {

// The order matters: centreKind stores the kinds it reads at these positions and finds them again
// by the same index.
constexpr const char* kCentreKeys[] = {"R", "LR", "V", "LV", "I", "C"};

// Absent and blank-only text count alike as nothing remembered.
bool emptyItem(const std::optional<std::string>& s) {
  return !s || trimBlanks(*s).empty();
}

}  // namespace

BusinessRun& businessRun(Runtime& rt) {
  return rt.ext<BusinessRun>();
}

// A reload empties the cached kinds, which is also the mark for "not read yet", so the section is
// read again in the same call.
std::optional<std::string> centreKind(Runtime& rt, const std::string& key, bool reload) {
  BusinessRun& run = businessRun(rt);
  if (reload) run.centres.clear();
  if (run.centres.empty()) {
    ParamPairs pairs;
    for (const char* k : kCentreKeys)
      pairs.push_back({std::string("CENTRU_") + k, Value::chr("Centru")});
    (void)xparam_Sct(rt, kParamSubMemo, "CENTRE", pairs);
    // The read's own result is ignored. A value that is no text becomes "Centru", so a bad setting
    // still leaves an entry at its key's index.
    for (const ParamPair& p : pairs)
      run.centres.push_back(p.value.isText() ? p.value.str() : std::string("Centru"));
  }
  const std::string k = trimBlanks(key);
  for (std::size_t i = 0; i < std::size(kCentreKeys); ++i)
    if (k == kCentreKeys[i]) return padRight(run.centres[i], 12);
  return std::nullopt;
}

// Both halves are replaced together. A key or value that is no text clears its half, and
// centreKeyQuery then answers "" until both are set again.
void rememberCentre(Runtime& rt, const Value& key, const Value& value) {
  BusinessRun& run = businessRun(rt);
  run.centreKey = key.isText() ? std::optional<std::string>(key.str()) : std::nullopt;
  run.centreValue = value.isText() ? std::optional<std::string>(value.str()) : std::nullopt;
}

std::string centreKeyQuery(Runtime& rt, const Value& key, const Value& value) {
  const BusinessRun& run = businessRun(rt);
  if (emptyItem(run.centreKey) || emptyItem(run.centreValue)) return "";
  const bool noValue = !value.isText() || trimBlanks(value.str()).empty();
  // The remembered value is offered only while the caller has none of its own, and the key must
  // match exactly, blanks included.
  if (noValue && key.isText() && key.str() == *run.centreKey) return *run.centreValue;
  return "";
}

std::string fiscalReceiptType(Runtime& rt, bool reset) {
  BusinessRun& run = businessRun(rt);
  if (reset) {
    // Clearing only marks the type as unread: this call returns "", and the next one without reset
    // reads the parameter again.
    run.fiscalReceipt.clear();
    return run.fiscalReceipt;
  }
  if (run.fiscalReceipt.empty()) {
    Value v = xparam_Ev(rt, "CASEMARCAT", "TDOC", h_StatId(), Value::chr("BONF"));
    // Padding to 5 also keeps a blank setting from looking unread, since the cached text is then
    // never empty.
    run.fiscalReceipt = padRight(v.isText() ? v.str() : std::string("BONF"), 5);
  }
  return run.fiscalReceipt;
}

Allowed workstationAllows(Runtime& rt, Limit limit, const Value& code) {
  if (!callByNameTrue(rt, "X_FSIMPL")) return {};
  const std::string station = h_StatId();
  if (trimBlanks(station).empty()) return {};
  if (!code.isText() || rtrimBlanks(code.str()).empty()) return {false, ""};
  BusinessRun::Codes& c = businessRun(rt).limits[limit == Limit::Stores ? 0 : 1];
  if (!c.read) {
    const std::string name = (limit == Limit::Stores ? "GESTIUNI_" : "TDOC_") + station;
    ParamPairs pairs{{name, Value::array()}};
    const bool read = xparam_Sct(rt, kParamSubMemo, "QBRANO", pairs);
    const Value& v = pairs.front().value;
    // NIL and blank text count as an empty list, which allows everything. Other text, such as
    // "FAC" without braces, is no list and refuses.
    const bool list = v.isArray() || v.isNil() || (v.isText() && trimBlanks(v.str()).empty());
    if (!read || !list) return {false, "parametru QBRANO/" + name};
    c.codes.clear();
    if (v.isArray())
      for (const Value& e : v.arrayRef()->items)
        // An element that is no text matches nothing (but keeps the list a list).
        c.codes.push_back(e.isText() ? rtrimBlanks(e.str()) : std::string(1, '\0'));
    // Set only after a good read, so each refusal above leaves the cache unread and the next call
    // tries again.
    c.read = true;
  }
  if (c.codes.empty()) return {};
  const std::string wanted = rtrimBlanks(code.str());
  return {std::find(c.codes.begin(), c.codes.end(), wanted) != c.codes.end(), ""};
}

FirmVatStatus firmVatStatus(Runtime& rt, const Value& date) {
  BusinessRun& run = businessRun(rt);
  const Value& kept = run.firmStatus;
  // An empty status is not kept, so it is computed again even for the same date. An argument that
  // is no date never matches the kept one.
  const bool keep = kept.isText() && !kept.str().empty() &&
                    (kept.str() == "D" || kept.str() == "N" || kept.str() == " ") &&
                    date.isDate() && date.date() == run.firmStatusDate;
  if (!keep) {
    Value args[2] = {date, Value::chr("")};
    Value* refs[2] = {nullptr, &args[1]};
    Value message = Value::chr("");
    // The called function writes its message through this reference. The date has none, so it is
    // passed by value only.
    refs[1] = &message;
    Value status = Value::chr("");
    // If the function is not registered, the status stays "" and the next call looks for it again.
    if (const Registry::Entry* e = rt.registry().find("GET_TVAISOC")) {
      Args a(args, refs, 2);
      status = e->call(rt, a);
    }
    run.firmStatus = status;
    run.firmStatusDate = date.isDate() ? date.date() : Date();
    run.firmStatusMessage = message.isText() ? message.str() : "";
  }
  return {run.firmStatus, run.firmStatusMessage};
}

}  // namespace qv::business
