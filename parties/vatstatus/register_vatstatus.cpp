// Formula bindings of the VAT status.
//
// Layer: parties. See register_vatstatus.h.
#include "parties/vatstatus/register_vatstatus.h"

#include "parties/vatstatus/anaf_service.h"
#include "parties/vatstatus/anaf_status.h"
#include "parties/vatstatus/anaf_text.h"
#include "parties/vatstatus/rtvai.h"
#include "parties/vatstatus/tvaisoc.h"

namespace qv::parties::vatstatus {
namespace {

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
  // The requests are copied and checked in full before anything is sent, so one malformed entry
  // refuses the whole batch and leaves the caller's array as it was.
  for (const Value& r : a[0].arrayRef()->items) {
    if (!r.isArray() || r.arrayRef()->items.size() < 2) return fail(wrong);
    const auto& slot = r.arrayRef()->items;
    if (!nonEmptyText(slot[0]) || !nonEmptyDate(slot[1])) return fail(wrong);
    requests.push_back({slot[0].str(), slot[1].date(), Value::nil()});
  }
  // A separate pass, so a malformed entry anywhere is reported ahead of a wrong code, even one
  // that stands earlier in the list.
  for (const AnafRequest& r : requests)
    if (checkedCui(r.code) < 0) return fail("Functia get_ANAFWS() exista CIF-uri incorecte");
  std::string message;
  // Only an explicit .F. keeps the answer file; .T. or an omitted argument does not.
  bool keep = a[1].isLogical() && !a[1].logical();
  bool ok = getAnafWs(rt, requests, keep, &message);
  auto& items = a[0].arrayRef()->items;
  // Answers return by position: requests has one entry for each item, in the same order, and the
  // loop relies on that.
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto& slot = items[i].arrayRef()->items;
    // A request of two slots grows to three; a longer one keeps its further slots.
    if (slot.size() < 3) slot.resize(3);
    // Written after a failed query as well, so an answer left from an earlier call is replaced.
    slot[2] = requests[i].answer;
  }
  a.setRef(3, Value::chr(message));
  return Value::logical(ok);
}

// GET_CIFANAFWS(cCode, dDate, @answer, @cMessage)
Value getCifAnafWsFn(Runtime& rt, Args& a) {
  // A refusal sets only the message; the caller's answer variable keeps its earlier value.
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
  // From here on the answer is handed over whether or not the query succeeded.
  a.setRef(2, answer);
  a.setRef(3, Value::chr(message));
  return Value::logical(ok);
}

// GET_ANAFWSTEXT(answer, @cMessage)
Value getAnafWsTextFn(Runtime&, Args& a) {
  // A NIL answer, which a successful query can also give, is reported as a wrong argument.
  if (a[0].isNil() || a[0].empty()) {
    a.setRef(1, Value::chr("Functia get_ANAFWSText() argument eronat"));
    return Value::chr("");
  }
  std::string message;
  std::string text = anafText(a[0], &message);
  a.setRef(1, Value::chr(message));
  return Value::chr(text);
}

// GET_ANAFWSSTATUS(cPartner, dDate, @cActive, @cPayer, @cOnReceipt,
//                  @cMessage, @lByService)
Value getAnafWsStatusFn(Runtime& rt, Args& a) {
  // With wrong arguments the caller still gets the defaults of PartnerStatus, "D", "N" and "N",
  // next to the message and a false result.
  PartnerStatus s;
  if (!nonEmptyText(a[0]) || !nonEmptyDate(a[1]))
    s.message = "Functia get_ANAFWSStatus() argument eronat";
  else
    s = partnerStatus(rt, a[0].str(), a[1].date());
  a.setRef(2, Value::chr(s.active));
  a.setRef(3, Value::chr(s.payer));
  a.setRef(4, Value::chr(s.onReceipt));
  a.setRef(5, Value::chr(s.message));
  a.setRef(6, Value::logical(s.byService));
  return Value::logical(s.ok);
}

// GET_RTVAI(cCode, dDate, @dRegister, @nId, @cMessage, [lAsk], [lDecide])
Value getRtvaiFn(Runtime& rt, Args& a) {
  // The date need only be of date type here; an empty one is passed on. "?" stands for a status
  // that could not be determined.
  if (a.count() < 5 || !a[0].isText() || !a[1].isDate()) {
    a.setRef(4, Value::chr("Functia get_RTVAI() argument eronat"));
    return Value::chr("?");
  }
  const bool ask = a[5].isLogical() && a[5].logical();
  // The two switches have opposite defaults: asking is off unless .T. is given, deciding is on
  // unless .F. is given.
  const bool decide = !(a[6].isLogical() && !a[6].logical());
  RtvaiAnswer r = getRtvai(rt, a[0].str(), a[1].date(), ask, decide);
  a.setRef(2, Value::date(r.registerDate));
  a.setRef(3, Value::num(r.id));
  a.setRef(4, Value::chr(r.message));
  return Value::chr(r.status);
}

// LIST_RTVAI(cCode, aRows): each row the fields of p2 in their order
// {SP2A2, SP2F0, SP2F1, SP2F21, SP2F22, SP2F31, SP2F32, SP2F4}; without rows
// the code's rows of the register.
Value listRtvaiFn(Runtime& rt, Args& a) {
  // A code that is not text counts as "", which does not stop the listing of rows the caller
  // supplies.
  const std::string code = a[0].isText() ? a[0].str() : "";
  std::vector<RegisterRow> rows;
  if (a[1].isArray()) {
    // A field that is not a date becomes an empty date, so its row is still listed.
    auto date = [](const Value& v) { return v.isDate() ? v.date() : Date(); };
    for (const Value& r : a[1].arrayRef()->items) {
      // A row with fewer than 8 fields is skipped without a message, as the code below reads up to
      // f[7].
      if (!r.isArray() || r.arrayRef()->items.size() < 8) continue;
      const auto& f = r.arrayRef()->items;
      // f[0] (SP2A2) and f[6] (SP2F32) are not taken over; a number or text of the wrong type
      // becomes 0 or "".
      rows.push_back({date(f[1]), f[2].isNum() ? f[2].num() : 0, date(f[3]), date(f[4]), date(f[5]),
                      f[7].isText() ? f[7].str() : ""});
    }
  } else if (!registerRows(rt, registerKey(code), &rows)) {
    return Value::logical(false);
  }
  listRtvai(rt, code, rows);
  return Value::logical(true);
}

// GET_TVAISOC(dDate, @cMessage)
Value getTvaiSocFn(Runtime& rt, Args& a) {
  // Only the type is tested: an empty date goes on to getTvaiSoc, whose message then reaches the
  // caller.
  if (!a[0].isDate()) {
    a.setRef(1, Value::chr("Perioada absenta"));
    return Value::chr("");
  }
  TvaiSoc s = getTvaiSoc(rt, a[0].date());
  a.setRef(1, Value::chr(s.message));
  return Value::chr(s.flag);
}

}  // namespace
}  // namespace qv::parties::vatstatus

namespace qv::parties {

// The two numbers bound the count of arguments. Where the lower one is 0, the function itself must
// check what it was given and answer with its own message.
void registerVatStatusFunctions(Registry& reg) {
  using namespace vatstatus;
  reg.add("GET_ANAFWS", &getAnafWsFn, 1, 4);
  reg.add("GET_CIFANAFWS", &getCifAnafWsFn, 2, 4);
  reg.add("GET_ANAFWSTEXT", &getAnafWsTextFn, 0, 2);
  reg.add("GET_ANAFWSSTATUS", &getAnafWsStatusFn, 0, 7);
  reg.add("GET_RTVAI", &getRtvaiFn, 0, 7);
  reg.add("LIST_RTVAI", &listRtvaiFn, 1, 2);
  reg.add("GET_TVAISOC", &getTvaiSocFn, 1, 2);
}

}  // namespace qv::parties
