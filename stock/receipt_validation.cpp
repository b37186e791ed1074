// Receipt validation. See receipt_validation.h.
//
// Layer: stock.
#include "stock/receipt_validation.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/journal.h"
#include "core/locks.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/shutdown.h"
#include "core/station.h"
#include "entity/record/buffer.h"
#include "entity/record/run_vars.h"
#include "entity/validation_steps.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/held_lock.h"
#include "stock/receipt_data.h"
#include "stock/receipt_letters.h"
#include "stock/receipt_vars.h"
#include "stock/texts.h"

namespace qv::stock {
namespace {

// The module flag of a running validation.
struct ValidationRun {
  // A count and not a switch: when one validation starts another, the end of the inner one must
  // not make validationRunning answer false while the outer one still works.
  int depth = 0;
};

// ---- values of the variables into fields ---------------------------------------------
bool contains(const std::string& s, char c) {
  return s.find(c) != std::string::npos;
}

using rundata::varNum;
using rundata::varText;

using rundata::putVar;

using entity::nextCounter;

std::string str10(double v) {
  return formatNumber(v, 10, 2);
}

// The payments of the receipt in the cash register (order 3).
struct Payments {
  // The flags gather over all validated payments of the receipt, so withVatOnPayment and
  // withoutVatOnPayment can both be true.
  bool validated = false, withVatOnPayment = false, withoutVatOnPayment = false,
       currencySupplier = false;
};
Payments scanPayments(Runtime& rt, const std::string& nrtran, bool currency) {
  Payments p;
  table::Table* inc = area(rt, "inc");
  if (!inc) return p;
  // The order in use is put back after the walk; the loop leaves records out with continue and has
  // no return, so that step is reached.
  const int order = inc->order();
  (void)inc->setOrder(3);
  // The soft seek lands on the first payment of the number, if there is one, and the walk ends at
  // the first record with another number. With no payments the loop body does not run and the
  // flags stay false.
  for ((void)inc->seek(Value::chr(nrtran), table::SeekMode::Soft);
       !inc->eof() && text(*inc, col::NRFAC) == nrtran; (void)inc->skip(1)) {
    const std::string kind = text(*inc, col::TIPFACT);
    if (inc->deleted() || !contains(text(*inc, col::STARE), 'V')) continue;
    if (kind != "F" && kind != "V" && kind != "C") continue;
    p.validated = true;
    (num(*inc, col::TVAIP) != 0 ? p.withVatOnPayment : p.withoutVatOnPayment) = true;
    if (kind == "F" && currency) p.currencySupplier = true;
  }
  (void)inc->setOrder(order);
  return p;
}

// ---- one run -------------------------------------------------------------------------
class Validation : entity::DocumentValidation {
 public:
  Validation(Runtime& rt, std::string requested, std::vector<Value> typeList)
      : DocumentValidation(rt, std::move(requested)), typeList_(std::move(typeList)) {}

  bool run();

 private:
  bool prepare();
  bool statusQuery();
  bool body();
  bool bodyChecks();
  bool vatOperationRecheck();
  void supplierClass();
  bool commit();
  bool writeHeader(const std::string& finalState);
  bool writeLot(table::Table& lot);

  std::vector<Value> typeList_;  // the type's VAT operations, as the caller's form had them
  table::Table* tran_ = nullptr;
  std::uint32_t recno_ = 0;
  std::string nrtran_, journal_, typeKey_, flags_;
  // These values hold when the parameter read in prepare does not come back as a number.
  double cmpTolerance_ = 1.00, vatTolerance_ = 0.50;
  bool validAnaf_ = true, queried_ = false;
  Payments payments_;
  int lots_ = 0;
  double purchaseTotal_ = 0, vatTotal_ = 0;
  // Holds at most six codes, one more than supplierClass prints, and moreNoProductCode_ records
  // that others followed. An item found on two lots is entered twice.
  std::vector<std::string> noProductCode_;
  bool moreNoProductCode_ = false;
};

// Gathers what the run needs and makes the checks that can refuse it before run opens the
// transaction, so a refusal here leaves no lot or header write to take back. The order matters:
// the record is read again once the locks are held, and the number, journal, type and dates are
// taken from that reading.
bool Validation::prepare() {
  // 1. Access check for edit.
  tran_ = area(rt_, "tran");
  if (!tran_ || tran_->eof()) return fail(msg::kNoReceipt);
  if (!entity::editAllowed(rt_, "tran")) return false;
  // 2. The tolerances.
  auto param = [&](const char* name, Value dflt) {
    // When XPARAM_V gives no answer the default stands in, so the caller gets a value either way
    // and only has to test its type.
    std::optional<Value> v =
        callByName(rt_, "XPARAM_V", {Value::chr("INTRARI"), Value::chr(name), dflt});
    return v ? *v : dflt;
  };
  if (Value v = param("DIF_NESEMN_CMP", Value::num(1.00, 5, 2)); v.isNum()) cmpTolerance_ = v.num();
  if (Value v = param("DIF_NESEMN_TVA", Value::num(0.50, 5, 2)); v.isNum()) vatTolerance_ = v.num();
  if (Value v = param("VALID_ANAF", Value::chr("DA")); v.isText())
    validAnaf_ = upperTrimmed(v.str()) == "DA";
  // 3. Nested in a caller's transaction.
  nested_ = runJournal(rt_).active();
  // 4. The working month.
  const Date month = rt_.getVar("DATAVELTO").isDate() ? rt_.getVar("DATAVELTO").date() : Date{};
  if (month.empty()) return fail(msg::kNoMonth);
  // 5. Tables and locks.
  std::vector<std::string> tables = {"lotm", "nomm", "tdoc", "tjur"};
  // These tables are opened only where the catalogue has them, while the four named above are
  // asked for in every case.
  for (const char* a : {"inc", "firm", "per", "gest", "sect", "um", "icm", "cf", "u3"})
    if (catalogued(rt_, a)) tables.push_back(a);
  if (!openTables(rt_, tables, &opened_)) return false;
  recno_ = tran_->recNo();
  // A nested run takes no file locks of its own here.
  if (!nested_) {
    if (!locks_.lockFile("tran") || !locks_.lockFile("lotm")) return false;
    if (catalogued(rt_, "inc") && !locks_.lockFile("inc")) return false;
  }
  (void)tran_->goTo(recno_);  // read again under the lock
  nrtran_ = text(*tran_, col::NRTRAN);
  journal_ = text(*tran_, col::NRJUR);
  // 6. The document type, and its flags (sub-memo MACHETA of model "A").
  const std::string head = padRight(journal_, 5) + padRight(text(*tran_, col::TIPDCM), 5);
  // Journal and document type are padded to 5 each and the model to 1, an 11-character key. Every
  // section call in body passes this same key.
  typeKey_ = head + padRight(text(*tran_, col::MODEL), 1);
  if (!callByNameRequired(rt_, "SR_TDOC", {Value::chr(typeKey_)}).logical())
    return fail(msg::kNoType);
  flags_ = typeFlags(rt_, journal_, text(*tran_, col::TIPDCM));
  // 7. As read into the form.
  if (!entity::asReadIntoForm(rt_, *tran_, "TRAN_")) return fail(msg::kChangedElsewhere);
  // 8. The dates.
  if (const std::string refused = entity::documentDayRefusal(rt_, date(*tran_, col::DATAINT),
                                                             msg::kArchived, msg::kNotInMonth);
      !refused.empty())
    return fail(refused);
  // 9. The payments.
  payments_ = scanPayments(rt_, nrtran_, !trimBlanks(text(*tran_, col::MONEDA)).empty());
  // Validated supplier payments on a receipt with a currency refuse the run; other validated
  // payments only bring a warning.
  if (payments_.currencySupplier) return fail(msg::kCurrencyPayments);
  if (payments_.validated) sayWarning(rt_, msg::kValidatedPayments, 2);
  // 10. The header.
  loadHeader(rt_, *tran_, true);
  // 11. The partner's status.
  if (contains(requested_, 'V')) statusQuery();
  return true;
}

// Compares the partner's VAT status with the receipt and only warns: it returns true on every
// path, and prepare does not look at the result. What it leaves behind is queried_, which commit
// passes on to the log text.
bool Validation::statusQuery() {
  const std::string fiscal = upperTrimmed(varText(rt_, "XR_CODFISF"));
  const std::string status = text(*tran_, col::TVAIFURN);
  std::string payer;
  if (validAnaf_) {
    Date day = date(*tran_, col::DATADOC);
    if (day.empty()) day = date(*tran_, col::DATAINT);
    const entity::PartnerStatus answer = entity::partnerVatStatus(
        rt_, text(*tran_, col::TIPFURN) + text(*tran_, col::FURNIZOR), day);
    queried_ = answer.queried;
    if (queried_) {
      const std::string& active = answer.active;
      const std::string& onReceipt = answer.onCollection;
      payer = answer.payer;
      // Any answer other than "D" counts as "N", so the comparison below has just two cases.
      const std::string service = onReceipt == "D" ? "D" : "N";
      // The warning is held back in three cases: the document status is "&", it is a single blank
      // and the service says "N", or the two letters are equal. A document with "D" against a
      // service "N" is reported.
      if (status != "&" && !(status == " " && service == "N") && trimBlanks(status) != service)
        sayWarning(rt_, "RTVAI document (" + status + ") # RTVAI ANAF (" + service + ") !", 3);
      if (active == "N")
        sayWarning(rt_, msg::kInactive, 3);
      else if (onReceipt == "D" && payer != "D")
        sayWarning(rt_, msg::kOnReceiptNotPayer, 3);
    }
  }
  const bool ro = fiscal.compare(0, 2, "RO") == 0;
  // At most one of these warnings appears. Without an answer from the service payer stays empty,
  // so only the first, which looks at the receipt's own VAT, can apply.
  if (varNum(rt_, "XR_TOTTVA") != 0 && !ro)
    sayWarning(rt_, msg::kVatNoRo, 3);
  else if (payer == "D" && !ro)
    sayWarning(rt_, msg::kPayerNoRo, 3);
  else if (payer == "N" && ro)
    sayWarning(rt_, msg::kNonPayerRo, 3);
  return true;
}

bool Validation::writeLot(table::Table& lot) {
  // Pairs of lot field and variable. The "#RIND" section has already run for this lot, so the
  // values stored are the ones it left in the variables.
  static const rundata::FieldVar kTargets[] = {
      {"CENTLOT", "XR_CENTLOT"},  {"PACH", "XR_PUCMP"},     {"PACHDOL", "XR_PUCMPVAL"},
      {"PINVAMA", "XR_PUINVAMA"}, {"PVAMA", "XR_PUVAMA"},   {"PTAXE", "XR_PUTVA"},
      {"PACCR", "XR_PUACZ"},      {"PCHELT", "XR_PUCHELT"}, {"PINR", "XR_PUINR"},
      {"PINI", "XR_PUINIT"},      {"PLIV", "XR_PULIVCAT"},  {"PVIN", "XR_PUVINZCAT"},
      {"PCONT", "XR_PUCONT"},     {"CONT", "XR_CONTM"}};
  std::string bad;
  if (!rundata::putVars(rt_, lot, kTargets, &bad)) {
    error_ = "Valoare eronata in campul " + bad + " al lotului " +
             trimBlanks(text(lot, col::CODMAT)) + " !";
    return false;
  }
  return put(lot, col::NB_UPD, Value::num(nextCounter(num(lot, col::NB_UPD)))) && lot.flush().ok();
}

bool Validation::body() {
  Journal& journal = runJournal(rt_);
  table::Table& lots = *area(rt_, "lotm");
  table::Table* items = area(rt_, "nomm");
  // 13.1 - 13.2
  rt_.setVar("XR_TIPM", Value::chr(""));
  rt_.setVar("XR_CONTM", Value::chr(""));
  // The lots are gathered as record numbers before the loop, so the walk does not depend on where
  // a section or a write leaves the work area.
  const std::vector<std::uint32_t> lotRecords = receiptLots(lots, nrtran_);
  if (!lotRecords.empty()) {
    (void)lots.goTo(lotRecords.front());
    rt_.setVar("XR_TIPM", Value::chr(trimBlanks(text(lots, col::TIPGEST))));
    rt_.setVar("XR_CONTM", Value::chr(text(lots, col::CONT)));
  }
  rt_.setVar("XR_ETMASA", Value::num(0));
  rt_.setVar("XR_ETVLIV", Value::num(0));
  // This starts as the requested state, but the sections can change it; run and commit read the
  // variable again to learn the outcome.
  rt_.setVar("XR_STAREREC", Value::chr(requested_));
  rt_.setVar("XR_CODLISTA", Value::chr(text(*tran_, col::CODL)));
  rt_.setVar("XR_TOTINR", Value::num(0));
  rt_.setVar("XR_TOTCONT", Value::num(0));
  for (const char* n : {"XR_CONTI", "XR_CONTID", "XR_CONTE", "XR_CONTED", "XR_GESTI", "XR_GESTID",
                        "XR_GESTE", "XR_GESTED"})
    rt_.releaseVar(n);
  rt_.setVar("XR_UPD_ID", Value::chr(rundata::auditId(rt_, 'R', journal_, nrtran_)));
  // The paid amount goes out to a variable and comes back into PLA in writeHeader, which lets a
  // section change it on the way.
  rt_.setVar("XPLAFURN", Value::num(num(*tran_, col::PLA)));
  // 13.3 The header's before-image, "#INCEPUT".
  (void)tran_->goTo(recno_);
  // The image has to be written before the first section runs, while the header still has its old
  // values; each lot gets the same treatment ahead of its own section.
  journal.write(*tran_, "tran", recno_, 'E');
  auto section = [&](const char* block) {
    return callByNameRequired(rt_, "TDOC_VALPROCESS", {Value::chr(typeKey_), Value::chr(block)})
        .logical();
  };
  if (!section("#INCEPUT")) return false;
  // 13.4 Each lot.
  Date vatDay = date(*tran_, col::DATADOC);
  if (vatDay.empty()) vatDay = date(*tran_, col::DATAINT);  // no supplier document date
  for (std::uint32_t r : lotRecords) {
    (void)lots.goTo(r);
    const std::string code = text(lots, col::CODMAT);
    bool found = false;
    if (items) {
      (void)items->setOrder(1);
      found = items->seek(Value::chr(code), table::SeekMode::Exact).ok() && items->found();
    }
    // One missing item ends the whole validation. The check also covers the case where the item
    // table did not open, and the code below dereferences items on the strength of it.
    if (!found) {
      error_ = "Articolul " + trimBlanks(code) + " nu exista !";
      return false;
    }
    loadLine(rt_, lots, items);
    journal.write(lots, "lotm", r, 'E');
    if (!section("#RIND")) return false;
    const double value = varNum(rt_, "XR_VCMP");
    purchaseTotal_ = roundDecimal(purchaseTotal_ + value, 2);
    ++lots_;
    // The item's own rate is the fallback. When the item has a TVAPOZ and GET_TVAC gives a number
    // for the VAT day, that number is used instead.
    double rate = num(*items, col::TVA);
    if (std::optional<Value> v = callByName(
            rt_, "GET_TVAC", {Value::date(vatDay), Value::chr(text(*items, col::TVAPOZ))});
        v && v->isNum() && !trimBlanks(text(*items, col::TVAPOZ)).empty())
      rate = v->num();
    // VAT is rounded for each lot before it is added: two lots of 10.03 at 19 percent give 1.91
    // each, so 3.82, where 20.06 taken at once would give 3.81.
    vatTotal_ = roundDecimal(vatTotal_ + roundDecimal(value * rate / 100, 2), 2);
    (void)lots.goTo(r);
    // The lot is selected again just before this write, since the section and the rate lookup may
    // have moved the area.
    if (!writeLot(lots)) return false;
    if (trimBlanks(text(*items, col::PROD_TX0)).empty()) {
      if (noProductCode_.size() < 6)
        noProductCode_.push_back(trimBlanks(code));
      else
        moreNoProductCode_ = true;
    }
  }
  // 13.5 "#SFIRSIT".
  (void)tran_->goTo(recno_);
  endHeader(rt_, *tran_);
  if (!section("#SFIRSIT")) return false;
  // 13.6 The e-transport section of the command "TRA_ES", when it exists.
  (void)callByName(rt_, "GCMD_RUNSECT", {Value::chr("TRA_ES"), Value::chr("SECTIUNE_ET_VALID")});
  return bodyChecks();
}

bool Validation::bodyChecks() {
  // 13.7 - 13.8 The tolerances.
  if (contains(flags_, 'c') && lots_ > 0) {
    // The header's total without VAT is set against the sum of the lots. With 119.00, VAT 19.00
    // and lots of 99.00 the difference is 1.00, which already warns at a tolerance of 1.00 because
    // the limit itself is included.
    const double diff =
        roundDecimal((varNum(rt_, "XR_TOT") - varNum(rt_, "XR_TOTTVA")) - purchaseTotal_, 2);
    if (std::fabs(diff) >= cmpTolerance_)
      sayWarning(rt_, msg::kPurchaseDifference + str10(diff), 5);
  }
  const std::string optva = varText(rt_, "XR_OPTVA");
  // The VAT comparison needs the type flag "t", an operation code containing "z" or "x", and at
  // least one lot; a receipt without lots has nothing to compare.
  if (contains(flags_, 't') && (contains(optva, 'z') || contains(optva, 'x')) && lots_ > 0) {
    const double diff = roundDecimal(varNum(rt_, "XR_TOTTVA") - vatTotal_, 2);
    if (std::fabs(diff) >= vatTolerance_) sayWarning(rt_, msg::kVatDifference + str10(diff), 5);
  }
  // A request without "V", a cancellation among them, has had its difference warnings by now and
  // skips the refusals that follow.
  if (!contains(requested_, 'V')) return true;
  // 13.9 VAT on payment.
  const bool iz = trimBlanks(optva) == "Iz";
  const std::string list = varText(rt_, "XR_CODLISTA");
  // The first rule that fails gives the message. An "Iz" receipt must be payable and have neither
  // a customs nor an expenses creditor; after that, its validated payments must agree with it on
  // VAT on payment, in both directions.
  if (iz && !contains(list, 'F') && !contains(list, 'T'))
    error_ = msg::kIzNotPayable;
  else if (iz && !trimBlanks(varText(rt_, "XR_CODFVAMA")).empty())
    error_ = msg::kIzCustoms;
  else if (iz && !trimBlanks(varText(rt_, "XR_CODFCHELT")).empty())
    error_ = msg::kIzExpenses;
  else if (!iz && payments_.withVatOnPayment)
    error_ = msg::kWasIz;
  else if (iz && payments_.withoutVatOnPayment)
    error_ = msg::kWasNotIz;
  if (!error_.empty()) return false;
  // 13.10 The allowed VAT operations again, with the flag "J".
  return vatOperationRecheck();
}

bool Validation::vatOperationRecheck() {
  const std::string stored = trimBlanks(text(*tran_, col::OPTVA));
  if (!contains(flags_, 'J') || stored == "Ix" || stored == "Iz") return true;
  // A blank operation is accepted at once if the type's own list has a blank entry; otherwise it
  // goes through the full check like any other code.
  if (stored.empty() && std::any_of(typeList_.begin(), typeList_.end(), [](const Value& c) {
        return c.isText() && trimBlanks(c.str()).empty();
      }))
    return true;
  // GET_TVAISOC(date, @message): "D", "N", " ", or "" with the reason.
  std::vector<Value> soc = {Value::date(date(*tran_, col::DATAINT)), Value()};
  std::optional<Value> company = callWithRefs(rt_, "GET_TVAISOC", soc);
  if (!company) company = callByNameRequired(rt_, "GET_TVAISOC");  // the registry's error
  if (!company->isText() || company->str().empty()) {
    error_ = soc[1].isText() && !soc[1].str().empty() ? soc[1].str() : msg::kNoCompanyStatus;
    return false;
  }
  // The table of the VAT operations, built here when no screen has loaded it.
  if (!rt_.getVar("ATVAI").isArray())
    rt_.declarePrivate("ATVAI", callByNameRequired(rt_, "BLD_AVTVAI"));
  const Value partner = Value::chr(padRight(text(*tran_, col::TVAIFURN), 1));
  // The list is worked out from typeList_, saved before this run declared its own variables, and
  // not from the current XR_LOPTVA, which is overwritten just below.
  const Value allowed = callByNameRequired(
      rt_, "GET_LOPTVA",
      {Value::chr("MR"), *company, partner, Value::array(typeList_), Value::chr("V")});
  rt_.setVar("XR_LOPTVA", allowed);
  // An empty optional means that no verdict was given, and VAL_OPTVAI is then called instead. From
  // that call only a logical false refuses.
  std::optional<bool> ok =
      entity::vatOperationAllowed(rt_, "MR", *company, partner, rt_.getVar("XR_OPTVA"), &error_);
  if (ok) return *ok;
  const Value missing = callByNameRequired(rt_, "VAL_OPTVAI");  // the registry's error
  return !missing.isLogical() || missing.logical();
}

bool Validation::commit() {
  // Read once, so that the log text and the header stamp carry the same state even if the variable
  // changes in between.
  const std::string finalState = varText(rt_, "XR_STAREREC");
  return commitLogged(*tran_, "tran", "Receptii/Intrari", nrtran_,
                      rundata::validationLogText(finalState, queried_), msg::kLogRefused,
                      [&] { return writeHeader(finalState); });
}

bool Validation::writeHeader(const std::string& finalState) {
  (void)tran_->goTo(recno_);
  static const rundata::FieldVar kHeader[] = {
      {"TVAIFURN", "XR_TVAIFURN"}, {"CODL", "XR_CODLISTA"},     {"OPTVA", "XR_OPTVA"},
      {"NRCMD", "XR_NRCMD"},       {"CENTDOC", "XR_CENTDOC"},   {"VAL", "XR_TOT"},
      {"TVANED", "XR_TVANEDED"},   {"PLA", "XPLAFURN"},         {"VALVAMA", "XR_TOTVAMA"},
      {"CONT", "XR_CONTFURN"},     {"CONTVAMA", "XR_CONTVAMA"}, {"CONTCHEL", "XR_CONTCHELT"},
      {"FDSCAD", "XR_DATAFSCAD"},  {"VDSCAD", "XR_DATAVSCAD"},  {"CDSCAD", "XR_DATACSCAD"},
      {"ETMASA", "XR_ETMASA"},     {"ETVLIV", "XR_ETVLIV"}};
  std::string bad;
  // The stamp is tried only after all the header fields have gone in. A failure that names no
  // field is therefore reported as a record changed elsewhere, and one that names a field as a
  // wrong value.
  const bool ok =
      rundata::putVars(rt_, *tran_, kHeader, &bad) &&
      entity::stampValidated(*tran_, finalState, varText(rt_, "XR_ETTIP"), rt_.getVar("XR_UPD_ID"));
  if (!ok)
    error_ = bad.empty() ? std::string(msg::kChangedElsewhere)
                         : "Valoare eronata in campul " + bad + " al receptiei !";
  return ok;
}

// Runs after the validation has been kept, so it can inform the user but no longer change the
// result. No partner class at all ends it silently, while a failed lookup shows its message if it
// has one.
void Validation::supplierClass() {
  Date day = date(*tran_, col::DATADOC);
  if (day.empty()) day = date(*tran_, col::DATAINT);
  std::optional<PartnerClass> c =
      partnerClass(rt_, text(*tran_, col::TIPFURN) + text(*tran_, col::FURNIZOR), day);
  if (!c) return;
  if (!c->ok) {
    if (!c->message.empty()) sayError(rt_, c->message);
    return;
  }
  const std::string type = trimBlanks(c->type);
  const std::string& person = c->person;
  // The warning is for type "2" partners whose person is not "J", and only when some item of the
  // receipt has no product code.
  if (type != "2" || person == "J" || noProductCode_.empty()) return;
  std::vector<std::string> lines = {"", "Partener persoana fizica (PF)", ""};
  lines.push_back(noProductCode_.size() == 1 ? "Articol cu Cod produs PF necompletat:"
                                             : "Articole cu Cod prod.neplat.TVA necompletate:");
  for (std::size_t i = 0; i < noProductCode_.size() && i < 5; ++i)
    lines.push_back(noProductCode_[i]);
  // Five codes are shown; with a sixth in the list, the fifth line ends in " ..." to tell that
  // there are more.
  if (noProductCode_.size() > 5 || moreNoProductCode_) lines.back() += " ...";
  std::string joined;
  for (const std::string& l : lines) joined += (joined.empty() ? "" : ";") + l;
  sayWarning(rt_, joined, 0);
}

bool Validation::run() {
  if (!prepare()) return false;
  // 12. - 17. The transaction; inside the recovery point the body, the
  // outcome and the commit; the locks released; a nested run not kept
  // ends its caller's script with "A".
  const bool kept =
      runJournalled({msg::kUnfinished,
                     msg::kRestoreFailed,
                     {"tran", "lotm", "inc"},
                     [this] {
                       // The order of the tests matters: commit is reached only when body
                       // succeeded and the final state fits the request. A blank request must end
                       // with a blank state, any other with a filled one. If "V" was asked for and
                       // a section emptied XR_STAREREC, nothing is committed and the run is not
                       // kept.
                       const bool done = body();
                       const std::string state = trimBlanks(varText(rt_, "XR_STAREREC"));
                       const bool cancel = trimBlanks(requested_).empty();
                       return done && (cancel ? state.empty() : !state.empty()) && commit();
                     },
                     [this] { (void)tran_->goTo(recno_); }});
  if (!kept) return false;
  // 18. After a final validation: the supplier's class for declaration 394.
  if (contains(varText(rt_, "XR_STAREREC"), 'V')) supplierClass();
  return true;
}

}  // namespace

// Looks the counter up without creating it, so a runtime that has not validated yet answers false.
bool validationRunning(Runtime& rt) {
  const ValidationRun* v = rt.findExt<ValidationRun>();
  return v && v->depth > 0;
}

bool tranValid(Runtime& rt, const std::string& requested) {
  // The type's VAT operations as the caller's form holds them (the
  // validation's own XR_LOPTVA hides them from here on).
  std::vector<Value> typeList;
  // The list may be an array or a text with commas: "Ia,Ib" becomes two entries. A blank text
  // gives an empty list, and the recheck then finds no blank entry to accept.
  if (Value l = rt.getVar("XR_LOPTVA"); l.isArray())
    typeList = l.arrayRef()->items;
  else if (l.isText() && !trimBlanks(l.str()).empty())
    for (const std::string& c : splitAt(l.str(), ',')) typeList.push_back(Value::chr(c));
  Runtime::Frame frame(rt, "TRAN_VALID");
  declareReceiptVars(rt);
  rt.declarePrivate("XPLAFURN", Value::num(0));
  ValidationRun& flag = rt.ext<ValidationRun>();
  ++flag.depth;
  // The destructor lowers the count on every way out, an exception included; otherwise
  // validationRunning would go on answering true after a failed run.
  struct Down {
    ValidationRun& f;
    ~Down() { --f.depth; }
  } down{flag};
  // Declared last and so destroyed first, while the frame with its variables and the running flag
  // still exist.
  Validation v(rt, requested, std::move(typeList));
  return v.run();
}

}  // namespace qv::stock
