// Formula bindings of the declaration 394.
//
// Layer: parties. See register_d394.h.
#include "parties/d394/register_d394.h"

#include "parties/d394/classify.h"
#include "parties/d394/correspondence.h"
#include "parties/d394/d394_common.h"
#include "parties/d394/numbers.h"

namespace qv::parties::d394 {
namespace {

// TIP_PART394(cPartner, [nNumber], dDate, @slot4 ... @slot18), or no
// argument: the override prepared.
Value tipPart394Fn(Runtime& rt, Args& a) {
  if (a.count() == 0) return Value::logical(prepareOverride(rt));
  // The first three arguments are the input; the number among them is optional, so it may come in
  // empty.
  Slots slots = startSlots(a[0], a[1], a[2]);
  bool ok = classifyPartner(rt, slots);
  // Slots 0 to 2 hold the input, so writing back starts at index 3, the fourth argument. It
  // happens whatever classifyPartner answered, so the caller's variables are overwritten on false
  // too.
  for (int i = 3; i < kSlots; ++i) a.setRef(i, slots[static_cast<std::size_t>(i)]);
  return Value::logical(ok);
}

// D394T_OPA / D394T_OPL(cOperation, cPartnerType, cKey2, cKey3, cDocType,
//                       @r1, @r2, @r3, @r4, @cMessage)
Value operationFn(Runtime& rt, Args& a, Direction d, const char* wrong) {
  OperationCodes c;
  // Only the operation must be non-empty. The other four need only be text, and this is settled
  // before str() is called on them.
  bool valid = a[0].isText() && !a[0].str().empty();
  for (int i = 1; i <= 4; ++i) valid = valid && a[i].isText();
  if (!valid)
    c.message = wrong;
  else
    c = operationCodes(rt, d, a[0].str(), a[1].str(), a[2].str(), a[3].str(), a[4].str());
  // Arguments 5 to 8 take the four results and 9 the message, also after refused arguments; the
  // caller then finds the text of "wrong" in its message variable.
  for (int i = 0; i < 4; ++i) a.setRef(5 + i, Value::chr(c.results[i]));
  a.setRef(9, Value::chr(c.message));
  return Value::logical(c.ok);
}

Value opaFn(Runtime& rt, Args& a) {
  return operationFn(rt, a, Direction::Purchase, "Functia d394t_opA() parametri incorecti!");
}

Value oplFn(Runtime& rt, Args& a) {
  return operationFn(rt, a, Direction::Sale, "Functia d394t_opL() parametri incorecti!");
}

// D394T_VDOCA(cPartnerType, cPerson, cDocType)
Value vDocAFn(Runtime& rt, Args& a) {
  if (!a[0].isText() || !a[1].isText() || !a[2].isText()) {
    showError(rt, "Functia d394t_vDocA() paramarametri incorecti!");
    return Value::logical(false);
  }
  // An empty optional means the correspondences could not be had, which is not the same as "not
  // valid". Both come back as false, and only the first shows a message.
  std::optional<bool> valid = documentTypeValid(rt, a[0].str(), a[1].str(), a[2].str());
  if (!valid) showError(rt, kNoCorrespondences);
  return Value::logical(valid.value_or(false));
}

// D394T_HDOCA([cPartnerType], [cPerson]): {{code, text 1, text 2, sort key}, ...}
Value hDocAFn(Runtime& rt, Args& a) {
  // Nil is allowed and means no filter on that argument; any other type that is not text is
  // refused with an empty array.
  if (!(a[0].isNil() || a[0].isText()) || !(a[1].isNil() || a[1].isText())) {
    showError(rt, "Functia d394t_hDocA() paramarametri incorecti!");
    return Value::array();
  }
  // An empty text is still passed on as a filter value; only nil becomes "no filter".
  auto filter = [](const Value& v) {
    return v.isText() ? std::optional<std::string>(v.str()) : std::nullopt;
  };
  auto types = documentTypes(rt, filter(a[0]), filter(a[1]));
  if (!types) showError(rt, kNoCorrespondences);
  Value out = Value::array();
  for (const DocumentType& t : types.value_or(std::vector<DocumentType>{}))
    out.arrayRef()->items.push_back(Value::array(
        {Value::chr(t.code), Value::chr(t.text1), Value::chr(t.text2), Value::chr(t.sortKey)}));
  return out;
}

// H_CMPCHEI(cValue, cPattern)
Value cmpCheiFn(Runtime&, Args& a) {
  // Arguments of another type are a plain false, with no message.
  return Value::logical(a[0].isText() && a[1].isText() && cmpChei(a[0].str(), a[1].str()));
}

// H_SPLITNRFAC(cSeries, cNumber, @cSeries, @cNumber)
Value splitNrFacFn(Runtime& rt, Args& a) {
  const auto& models = splitModels(rt);
  // Both results are emptied before the check, so a refused call leaves no series or number from
  // an earlier one.
  a.setRef(2, Value::chr(""));
  a.setRef(3, Value::chr(""));
  // Lengths count blanks: "   123" passes as a number, "12345" is too short, and six blanks are
  // refused.
  if (!a[0].isText() || a[0].str().size() != 3 || !a[1].isText() || a[1].str().size() < 6 ||
      a[1].str().find_first_not_of(' ') == std::string::npos) {
    showError(rt, "Functia h_SplitNrFac parametri incorecti!");
    return Value::logical(false);
  }
  NumberSplit s = splitNumber(models, a[0].str(), a[1].str());
  a.setRef(2, Value::chr(s.series));
  a.setRef(3, Value::chr(s.number));
  return Value::logical(true);
}

// H_TRSFNRFAC(cJournal, dDate, , cSpecial, cInvoice, @cResult1, @cResult2, @cMessage)
Value trsfNrFacFn(Runtime& rt, Args& a) {
  TransformedNumber t;
  // The third argument is never read. The special text may be empty but not over 15 characters;
  // the invoice number must have 1 to 6.
  if (a.count() < 5 || !a[0].isText() || !a[1].isDate() || a[1].date().empty() || !a[3].isText() ||
      a[3].str().size() > 15 || !a[4].isText() || a[4].str().empty() || a[4].str().size() > 6) {
    t = {"", "", "Functia h_TrsfNrFac parametri incorecti!", false};
  } else {
    t = transformNumber(rt, a[0].str(), a[1].date(), a[3].str(), a[4].str());
  }
  // All three results are written on both paths. A refusal travels in the message argument here,
  // where H_SPLITNRFAC shows it on the screen.
  a.setRef(5, Value::chr(t.first));
  a.setRef(6, Value::chr(t.second));
  a.setRef(7, Value::chr(t.message));
  return Value::logical(t.ok);
}

}  // namespace
}  // namespace qv::parties::d394

namespace qv::parties {

void registerD394Functions(Registry& reg) {
  using namespace d394;
  // The two numbers are the fewest and the most arguments. A minimum of 0 lets a short call reach
  // the function's own check and get its message.
  reg.add("TIP_PART394", &tipPart394Fn, 0, 18);
  reg.add("D394T_OPA", &opaFn, 0, 10);
  reg.add("D394T_OPL", &oplFn, 0, 10);
  reg.add("D394T_VDOCA", &vDocAFn, 0, 3);
  reg.add("D394T_HDOCA", &hDocAFn, 0, 2);
  reg.add("H_CMPCHEI", &cmpCheiFn, 2, 2);
  reg.add("H_SPLITNRFAC", &splitNrFacFn, 2, 4);
  reg.add("H_TRSFNRFAC", &trsfNrFacFn, 0, 8);
}

}  // namespace qv::parties
