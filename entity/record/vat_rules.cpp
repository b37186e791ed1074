// The VAT operation code of a document header. See vat_rules.h.
//
// Layer: entity record.
#include "entity/record/vat_rules.h"

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "entity/record/run_tables.h"
#include "entity/record/table_scope.h"
#include "platform/value/text.h"

namespace qv::rundata {

// Decides whether a VAT operation code may stand in a document, and which status and codes the
// document starts with. vatOnCollection fills the buffer's variables and the allowed list;
// vatOperationRefusal tests a typed code against such a list and ends in vatOnCollectionRefusal.
// The rules come from functions called by registry name, and a check that is not registered
// refuses nothing.
std::string vatOperationRefusal(Runtime& rt, const Value& code, const VatOperationCheck& c) {
  std::vector<Value> a{Value::chr(c.direction), code, Value()};
  std::optional<Value> valid = callWithRefs(rt, "VAL_OPTVA", a);
  // The function hands its message back in a[2]; without one a single blank still marks the
  // refusal, since an empty string means accepted.
  if (valid && valid->isLogical() && !valid->logical())
    return a[2].isText() && !a[2].str().empty() ? a[2].str() : std::string(" ");
  const std::string typed = code.isText() ? trimBlanks(code.str()) : std::string();
  Value allowed = rt.getVar(c.allowedVar);
  // A missing or empty list restricts nothing. Both sides are trimmed, so a listed "AB   " matches
  // a typed "AB".
  if (allowed.isArray() && !allowed.arrayRef()->items.empty()) {
    bool listed = false;
    for (const Value& v : allowed.arrayRef()->items)
      listed = listed || (v.isText() && trimBlanks(v.str()) == typed);
    if (!listed) return "Operatie TVA nepermisa !";
  }
  return vatOnCollectionRefusal(rt, code, c);
}

std::string vatOnCollectionRefusal(Runtime& rt, const Value& code, const VatOperationCheck& c) {
  // The operations' table is built by the browse; without it there is
  // nothing to check against.
  if (!rt.getVar("ATVAI").isArray()) return "";
  std::vector<Value> soc{Value::date(c.day), Value()};
  std::optional<Value> company = callWithRefs(rt, "GET_TVAISOC", soc);
  // Without a company status at that day the rule does not apply and the code passes.
  if (!company || !company->isText() || company->str().empty()) return "";
  std::vector<Value> v{
      Value::chr(c.journal), *company,      Value::chr(padRight(c.partnerStatus, 1)), code,
      Value::chr("V"),       Value::chr("")};
  std::optional<Value> ok = callWithRefs(rt, "VAL_OPTVAI", v);
  const std::string said = v[5].isText() ? v[5].str() : "";
  if (ok && ok->isLogical() && !ok->logical()) return said.empty() ? std::string(" ") : said;
  // An accepted code can still bring a message, which is shown but does not refuse.
  if (!said.empty()) sayWarning(rt, said, 2);
  return "";
}

std::string partnerVatStatus(Runtime& rt, const std::string& kind, const std::string& code,
                             Date day, Date at) {
  // An empty day counts as 2013 or later.
  const bool before2013 = !day.empty() && day.year() < 2013;
  if (trimBlanks(kind) != "F") return before2013 ? " " : "N";
  std::string type, fiscal;
  {
    // The inner block ends the scope, so the caller's work area and the table's position are back
    // before GET_RTVAI runs.
    entity::TableScope firms(rt, "firm", 1);
    table::Table* f = firms.table();
    if (f && f->seek(Value::chr(code), table::SeekMode::Exact).ok() && f->found()) {
      type = text(*f, col::TIP);
      fiscal = trimBlanks(text(*f, col::COD1));
    }
  }
  if (type.find('&') != std::string::npos) return before2013 ? " " : "&";
  std::vector<Value> a{Value::chr(fiscal), Value::date(at), Value(), Value(), Value()};
  std::optional<Value> r = callWithRefs(rt, "GET_RTVAI", a);
  return r && r->isText() ? r->str() : " ";
}

std::string vatOnCollection(Runtime& rt, const VatOnCollection& c) {
  auto var = [&](const char* f) { return c.prefix + f; };
  const Value flags = rt.getVar(var("FL"));
  const bool j = flags.isText() && flags.str().find('J') != std::string::npos;
  std::vector<Value> a{Value::date(c.companyDay), Value::chr("")};
  std::optional<Value> company = callWithRefs(rt, "GET_TVAISOC", a);
  if (!company) return "";
  const std::string status = company->isText() ? company->str() : "";
  // An empty status is the refusal case, with its text in a[1]; a function that is not registered
  // has already returned above, leaving the buffer untouched.
  if (status.empty()) {
    if (j) {
      rt.setVar(c.allowedVar, Value::array());
      rt.setVar(var(col::OPTVA), Value::chr(std::string(5, ' ')));
    }
    return a[1].isText() && !a[1].str().empty() ? a[1].str() : " ";
  }
  const std::string statusVar = c.prefix + c.statusField;
  if (c.readPartner)
    rt.setVar(statusVar, Value::chr(padRight(
                             partnerVatStatus(rt, c.kind, c.code, c.companyDay, c.partnerDay), 1)));
  if (!j) return "";
  // Read from the buffer, not from the call above, so that with readPartner false the status
  // already stored there is used.
  const Value partner = rt.getVar(statusVar);
  std::optional<Value> allowed =
      callByName(rt, "GET_LOPTVA",
                 {Value::chr(c.journal), Value::chr(status),
                  Value::chr(partner.isText() ? partner.str() : ""), c.typeList, Value::chr("V")});
  if (allowed && allowed->isArray()) {
    rt.setVar(c.allowedVar, *allowed);
    const auto& items = allowed->arrayRef()->items;
    // An empty list is stored but leaves the operation as it was; a first item "AB" is written as
    // "AB" and three blanks.
    if (!items.empty() && items.front().isText())
      rt.setVar(var(col::OPTVA), Value::chr(padRight(items.front().str(), 5)));
  }
  return "";
}

}  // namespace qv::rundata
