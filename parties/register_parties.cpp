// Formula bindings of the parties.
//
// Layer: parties. See register_parties.h.
#include "parties/register_parties.h"

#include "core/shutdown.h"
#include "parties/d394/register_d394.h"
#include "parties/firms.h"
#include "parties/partner_checks.h"
#include "parties/partner_code.h"
#include "parties/party_lists.h"
#include "parties/people.h"
#include "parties/places.h"
#include "parties/validators.h"
#include "parties/vatstatus/register_vatstatus.h"
#include "platform/formula/registry.h"
#include "platform/value/numfmt.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::parties {
namespace {

// A number's digits without decimals (how numbers reach the checks).
std::string digitsOf(const Value& v) {
  // The cast drops decimals toward zero and the sign is removed first, so -5.9 becomes "5". A code
  // passed as a number has no leading zeros left for the checks to see.
  return std::to_string(static_cast<long long>(v.num() < 0 ? -v.num() : v.num()));
}

// The value of a check: a text as it is, a number's digits; anything else
// ends the run with `what`.
std::string checked(Runtime& rt, const Value& v, const char* what) {
  // A logical or a date matches neither test and reaches h_End; nothing is returned after that
  // call, so the function relies on it not coming back.
  if (v.isText()) return v.str();
  if (v.isNum()) return digitsOf(v);
  h_End(rt, 1, what);
}

// Fills three neighbouring slots from `at` on: 1 for H_VALCIF, 2 for H_VALCIFCIF, whose locality
// takes slot 1. The message is written even when empty, which wipes one left by an earlier call.
void setCif(Args& a, int at, const CifCheck& c) {
  a.setRef(at, Value::chr(c.attribute));
  a.setRef(at + 1, Value::chr(c.digits));
  a.setRef(at + 2, Value::chr(c.message));
}

// H_VALCIF(value, @attribute, @digits, @message)
Value valCifFn(Runtime& rt, Args& a) {
  CifCheck c = valCif(checked(rt, a[0], "parametru in h_ValCIF()"));
  setCif(a, 1, c);
  return Value::logical(c.ok());
}

// H_VALCNP(value, [cSex], [dBirth], [cCounty], @message)
Value valCnpFn(Runtime& rt, Args& a) {
  std::string v = checked(rt, a[0], "parametru CNP in h_ValCNP()");
  // An argument left out or of the wrong type turns into an empty text or an empty date, which
  // valCnp takes as nothing to compare with.
  std::string why = valCnp(v, a[1].isText() ? a[1].str() : "", a[2].isDate() ? a[2].date() : Date(),
                           a[3].isText() ? a[3].str() : "");
  a.setRef(4, Value::chr(why));
  return Value::logical(why.empty());
}

// H_VALCIFCIF(value, cLocality, @attribute, @digits, @message)
Value valCifCifFn(Runtime& rt, Args& a) {
  CifCheck c = valCifCif(rt, a[0].str(), a[1].str());
  setCif(a, 2, c);
  return Value::logical(c.ok());
}

// H_VALCIFEXT(cFirm, @attribute, @digits, @message)
Value valCifExtFn(Runtime& rt, Args& a) {
  CifCheck c = valCifExt(rt, a[0].str());
  setCif(a, 1, c);
  return Value::logical(c.ok());
}

// FIRM_VALCIF(cFirm, @message)
Value firmValCifFn(Runtime& rt, Args& a) {
  std::string why = firmValCif(rt, a[0].str());
  a.setRef(1, Value::chr(why));
  return Value::logical(why.empty());
}

// H_VERIFIBAN(@message, value)
Value verifyIbanFn(Runtime&, Args& a) {
  // The message is slot 0 and the value slot 1, the reverse of the other validators.
  std::string why = verifyIban(a[1].str());
  a.setRef(0, Value::chr(why));
  return Value::logical(why.empty());
}

// EXT_CRC(value, @county, @number, @year, @message)
Value extCrcFn(Runtime& rt, Args& a) {
  if (!a[0].isText())
    h_End(rt, 1, "parametru cod de inmatriculare in registrul comertului in cit_CRC()");
  CrcCheck c = extCrc(a[0].str());
  // A refused number resets the other outputs too, since extCrc fails with a fresh CrcCheck that
  // holds just the message.
  a.setRef(1, Value::chr(c.county));
  a.setRef(2, Value::num(c.number));
  a.setRef(3, Value::num(c.year));
  a.setRef(4, Value::chr(c.message));
  return Value::logical(c.ok());
}

// VF_PART(code, @name, @counter, @kind, @postal, @locality, @adr1, @adr2,
//         @county, @bank, @account, @fiscal, @register, @contdb, @contcr)
Value vfPartFn(Runtime& rt, Args& a) {
  // The caller's variable is read before any output is written: a present length of 11 asks for
  // the whole kind, any other for the short one.
  bool whole = a[3].isText() && a[3].str().size() == 11;
  CountyAs county = CountyAs::None;
  if (a.count() > 8 && a[8].isText()) {
    std::size_t n = a[8].str().size();
    // 15 characters ask for the county's name, any other length from 2 up for its code, and fewer
    // leave the county out.
    county = n == 15 ? CountyAs::Name : n >= 2 ? CountyAs::Code : CountyAs::None;
  }
  Partner p = vfPart(rt, a[0].isText() ? a[0].str() : "", whole, county);
  a.setRef(1, p.name);
  a.setRef(2, Value::num(p.counter, 3, 0));
  const std::string* texts[] = {&p.kind, &p.postal,  &p.locality, &p.adr1, &p.adr2,   &p.county,
                                &p.bank, &p.account, &p.fiscal,   &p.reg,  &p.contDb, &p.contCr};
  // Text i goes to slot 3 + i, so the order of `texts` has to match the argument list. Entry 5 is
  // the county in slot 8, which keeps its old value when none was asked for.
  for (int i = 0; i < 12; ++i)
    if (i != 5 || county != CountyAs::None) a.setRef(3 + i, Value::chr(*texts[i]));
  return Value::logical(p.found);
}

// PICT_PART(cType, @cCode)
Value pictPartFn(Runtime&, Args& a) {
  std::string code = a[1].str();
  std::string picture = pictPart(a[0].str().empty() ? ' ' : a[0].str()[0], &code);
  // pictPart works on the local copy and may cut it, so the result has to be handed back.
  if (a[1].isText()) a.setRef(1, Value::chr(code));
  return Value::chr(picture);
}

// FLT_PART(value, cTyped, aColumn): the column's picture (slot 3) follows
// what was typed.
Value fltPartFn(Runtime& rt, Args& a) {
  std::string picture;
  bool beep = false;
  bool match = partnerFilter(a[0].str(), a[1].str(), &picture, &beep);
  if (beep) {
    if (ui::Toolkit* tk = ui::uiOf(rt)) tk->beepErr();
    return Value::logical(false);
  }
  // The array is shared with the caller, who sees index 2 as COL[3]; a shorter array is left
  // alone.
  if (a[2].isArray() && a[2].arrayRef()->items.size() >= 3)
    a[2].arrayRef()->items[2] = Value::chr(picture);
  return Value::logical(match);
}

// HLP_PART(top, left, bottom, lEnter, cType, dDate)
Value hlpPartFn(Runtime& rt, Args& a) {
  std::string type = a[4].str();
  const char* name = type == "F"   ? "HLP_FIRM"
                     : type == "P" ? "HLP_PER"
                     : type == "G" ? "HLP_GEST"
                     : type == "S" ? "HLP_SECT"
                                   : nullptr;
  // A type outside the four letters, or a look-up that this program has not registered, ends in a
  // beep and false instead of a failed call.
  if (!name || !rt.registry().find(name)) {
    if (ui::Toolkit* tk = ui::uiOf(rt)) tk->beepErr();
    return Value::logical(false);
  }
  // The look-up takes one more logical, always true here, between lEnter and the date.
  std::vector<Value> args{a[0], a[1], a[2], a[3], Value::logical(true), a[5]};
  return rt.callFunction(name, args);
}

}  // namespace

void registerPartiesFunctions(Registry& reg) {
  // The last number is the count of slots the handler uses, so a new output needs it raised as
  // well.
  reg.add("H_VALCIF", &valCifFn, 1, 4);
  reg.add("H_VALCNP", &valCnpFn, 1, 5);
  reg.add("H_VALCIFCIF", &valCifCifFn, 1, 5);
  reg.add("H_VALCIFEXT", &valCifExtFn, 1, 4);
  reg.add("FIRM_VALCIF", &firmValCifFn, 1, 2);
  reg.add("H_VERIFIBAN", &verifyIbanFn, 2, 2);
  reg.add("EXT_CRC", &extCrcFn, 1, 5);
  reg.add("VF_PART", &vfPartFn, 1, 15);
  reg.add("PICT_PART", &pictPartFn, 1, 2);
  reg.add("FLT_PART", &fltPartFn, 2, 3);
  reg.add("HLP_PART", &hlpPartFn, 0, 6);
  registerPlaces(reg);
  registerFirms(reg);
  registerPeople(reg);
  registerVatStatusFunctions(reg);
  registerD394Functions(reg);
  registerPartyLists(reg);
}

}  // namespace qv::parties
