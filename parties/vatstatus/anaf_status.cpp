// A firm's VAT status at a date.
//
// Layer: parties. See anaf_status.h.
#include "parties/vatstatus/anaf_status.h"

#include "parties/d394/classify.h"
#include "parties/vatstatus/anaf_answer.h"
#include "parties/vatstatus/anaf_service.h"

namespace qv::parties::vatstatus {
namespace {

// Whether the answer is complete and about this code and date.
bool answersFor(const Value& a, long long cui, Date date) {
  // An answer of NIL, meaning the service found nothing, must fail here too, which is why types
  // are tested before values.
  const Value number = answerKey(a, "cui"), name = answerKey(a, "denumire"),
              data = answerKey(a, "data");
  for (const char* k : {"statusInactivi", "scpTVA", "statusTvaIncasare"})
    if (!answerKey(a, k).isLogical()) return false;
  return number.isNum() && name.isText() && data.isText() && !name.str().empty() &&
         static_cast<long long>(number.num()) == cui && data.str() == isoDate(date);
}

}  // namespace

// The statuses are filled in twice, first from the classification and then from the service. Each
// early return hands back what is known so far, and ok turns true only once the query has
// succeeded.
PartnerStatus partnerStatus(Runtime& rt, const std::string& partner, Date date) {
  PartnerStatus out;
  if (partner.empty() || partner[0] != 'F') {
    out.message = partner + " nu este de tip firma !";
    return out;
  }
  d394::Slots slots = d394::startSlots(Value::chr(partner), Value(), Value::date(date));
  if (!d394::classifyPartner(rt, slots)) {
    out.message = slots[17].str();
    return out;
  }
  const std::string type = slots[4].str(), person = slots[6].str(), fiscal = slots[7].str();
  if ((type != "1" && type != "2") || person != "J") {
    out.message = "Nu este persoana juridica din Romania";
    return out;
  }
  // Provisional values: they stand if the query fails or its answer does not match.
  out.payer = type == "1" ? "D" : "N";
  out.onReceipt = slots[5].str() == "D" ? "D" : "N";
  Value answer;
  if (!getCifAnafWs(rt, fiscal, date, &answer, &out.message)) return out;
  out.ok = true;
  // checkedCui strips the code to its digits, so "RO18547290" compares equal to the number
  // 18547290.
  if (!answersFor(answer, checkedCui(fiscal), date)) {
    out.message = "CIF " + fiscal + " negasit pe ANAF/structura eronata !";
    return out;
  }
  // The sense is reversed: the service reports inactivity, the result reports activity, so true
  // becomes "N".
  out.active = answerKey(answer, "statusInactivi").logical() ? "N" : "D";
  out.payer = answerKey(answer, "scpTVA").logical() ? "D" : "N";
  out.onReceipt = answerKey(answer, "statusTvaIncasare").logical() ? "D" : "N";
  out.byService = true;
  return out;
}

}  // namespace qv::parties::vatstatus
