// Validation of a register row and the settlement of its document. See
// row_validation.h.
//
// Layer: cash.
#include "cash/row_validation.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "cash/row_formula_vars.h"
#include "cash/row_settlement.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_screen.h"
#include "core/core_state.h"
#include "core/journal.h"
#include "core/register_records.h"
#include "entity/record/buffer.h"
#include "entity/record/held_lock.h"
#include "entity/record/run_tables.h"
#include "entity/record/run_vars.h"
#include "entity/record/vat_rules.h"
#include "entity/validation_steps.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::cash {
namespace {

namespace msg {
// Refusals of the checks, given through fail, and the messages handed to the journalled run and to
// the operations log.
constexpr const char* kNoRow = "Inregistrare inexistenta !";
constexpr const char* kNoMonth = "Luna curenta nu este definita !";
// Used twice: when the row differs from what the form read, and when writing the row or its
// document fails.
constexpr const char* kChangedElsewhere =
    "Modificari de alt utilizator ! Validare/invalidare ABANDONATA";
constexpr const char* kBalanceRow = "Inregistrare de sold. Validare/invalidare interzisa";
constexpr const char* kGenerated =
    "Inregistrare generata din factura/receptie. Validare/invalidare interzisa";
constexpr const char* kAlreadyValid = "Inregistrare deja validata !";
constexpr const char* kNotValid = "Inregistrare nevalidata !";
constexpr const char* kArchived = "Data <= data arhiva. Validare/invalidare interzisa";
constexpr const char* kNotInMonth = "Data nu este in Luna Curenta, F6 - modificare luna curenta";
constexpr const char* kNoType = "Tip document inexistent ! Validare/anulare interzisa";
constexpr const char* kNoInvoice = "Factura INEXISTENTA !";
constexpr const char* kInvoiceCurrency = "Moneda facturii # moneda incasarii";
constexpr const char* kNoReception = "Receptie INEXISTENTA !";
constexpr const char* kReceptionCurrency = "Moneda facturii # moneda platii";
constexpr const char* kVatOnPaymentParts =
    "TVA la plata, Vama si Cheltuieli interzis. VALIDARE ABANDONATA !";
constexpr const char* kLaterRevaluation =
    "Exista document reevaluare ulterior. Validare/anulare interzisa";
constexpr const char* kLaterRow =
    "Exista document incasare/plata ulterior. Validare/anulare interzisa";
constexpr const char* kUnfinished =
    "Tranzactie JURVELTO neterminata ! Validare/Invalidare ABANDONATA";
constexpr const char* kVatExceeded = "Depasire TVA exigibil !";
constexpr const char* kLogRefused =
    "Lista evenimente blocata de alt utilizator. VALIDARE/INVALIDARE ABANDONATA";
constexpr const char* kRestoreFailed = "Eroare restaurare tranzactie: JURVELTO !";
}  // namespace msg

using rundata::date;
using rundata::num;
using rundata::put;
using rundata::text;

// States and flags are tested by letter at any position, so "V  " and "VF " both count as
// validated.
bool contains(const std::string& s, char c) {
  return s.find(c) != std::string::npos;
}
using rundata::varDate;
using rundata::varNum;
using rundata::varText;

// An empty date gives ten blanks, as wide as a printed one.
std::string dmy(Date d) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d/%02d/%04d", d.dayOfMonth(), d.month(), d.year());
  return d.empty() ? std::string(10, ' ') : std::string(b);
}
double r2(double v) {
  return roundDecimal(v, 2);
}

// The revaluation method of the settled kind: "2" or the first.
bool secondMethod(Runtime& rt, bool collection) {
  // The setting is looked up by name and may be absent, which means the first method; its value
  // may be the text "2" or the number 2.
  std::optional<Value> m = callByName(rt, collection ? "XF_REEVTIP" : "XR_REEVTIP");
  if (!m) return false;
  if (m->isText()) return trimBlanks(m->str()) == "2";
  return m->isNum() && m->num() == 2;
}

// One validation or invalidation of the current inc row. run calls prepare, which takes the locks
// and makes the checks; then, inside the journalled transaction, body runs the type's sections,
// compute works out the settlement and commit writes the row and its document. The order matters:
// checkRow sets the flags that checkDocument reads, checkDocument sets the document and part, and
// compute sets the settlement and the revaluation method that both writers use. An object serves a
// single run.
class Validation : entity::DocumentValidation {
 public:
  Validation(Runtime& rt, std::string requested) : DocumentValidation(rt, std::move(requested)) {
    // The direction comes from the requested state alone: a V anywhere validates, anything else
    // invalidates.
    validate_ = contains(requested_, 'V');
  }
  bool run();

 private:
  bool prepare();
  bool checkRow();
  bool checkDocument();
  bool checkLaterRows();
  bool body();
  bool compute();
  bool commit();
  bool writeRow();
  bool writeDocument();

  bool validate_ = true;
  // A row whose TIPIP is "I" is a collection and settles an invoice; other rows are handled as
  // payments on a reception.
  bool collection_ = true, revaluation2_ = false;
  table::Table* inc_ = nullptr;
  // Stays null when the row settles no document; the steps that touch the document then skip it.
  table::Table* doc_ = nullptr;  // fac or tran, on the settled document
  // Record numbers are kept because sections, formulas and walks can move the tables; the steps go
  // back to them before reading or writing.
  std::uint32_t recno_ = 0, docRecno_ = 0;
  // An empty docAlias_ means nothing is settled. part_ is filled for payments only: "F", "V" or
  // "C" as a rule, with "F" for a blank.
  std::string docAlias_, journal_, typeKey_, flags_, part_;
  // Filled by compute and read by writeRow and writeDocument, so the row and the document move by
  // one and the same outcome.
  Settlement settlement_;
  std::string updId_;  // the audit identifier of this run
};

// Does what must precede the transaction: access, working month, tables, locks and then the
// checks. A false result at any step ends the run with nothing written to the row or document.
bool Validation::prepare() {
  // 1. Access check for edit on inc.
  inc_ = rundata::area(rt_, "inc");
  if (!inc_ || inc_->eof() || inc_->deleted()) return fail(msg::kNoRow);
  if (!entity::editAllowed(rt_, "inc")) return false;
  if (const auto& line = coreScreen(rt_).messageLine) line("Asteptati !");
  // 2. The working month.
  if (varDate(rt_, "DATAVELTO").empty()) return fail(msg::kNoMonth);
  // 3. Tables and locks.
  nested_ = runJournal(rt_).active();
  std::vector<std::string> tables = {"tdoc", "tjur"};
  // These tables are optional: they are opened only where the catalogue has them.
  for (const char* a : {"fac", "tran", "firm", "per", "gest", "sect"})
    if (rundata::catalogued(rt_, a)) tables.push_back(a);
  if (!rundata::openTables(rt_, tables, &opened_)) return false;
  recno_ = inc_->recNo();
  collection_ = text(*inc_, col::TIPIP) == "I";
  // This first lookup serves to learn which file to lock. checkDocument repeats it after the
  // locking, since the row may have changed in between.
  const SettledRecord named = findSettled(rt_, *inc_);
  docAlias_ = named.alias;
  if (!nested_) {
    // The document's file is locked before inc; keep this order, as runs that took the two in
    // opposite orders could block each other.
    if (!docAlias_.empty() && !locks_.lockFile(docAlias_)) return false;
    if (!locks_.lockFile("inc")) return false;
  }
  (void)inc_->goTo(recno_);  // read again under the lock
  // The checks run in this order because checkDocument needs the flags read by checkRow.
  return checkRow() && checkDocument() && checkLaterRows();
}

bool Validation::checkRow() {
  // 4. As read into the buffer.
  if (!entity::asReadIntoForm(rt_, *inc_, "INC_")) return fail(msg::kChangedElsewhere);
  const std::string stored = text(*inc_, col::STARE);
  if (text(*inc_, col::TIPIP) == "S") return fail(msg::kBalanceRow);
  // A generated row is refused in both directions, so "VF " cannot be invalidated here.
  if (contains(stored, 'F')) return fail(msg::kGenerated);
  if (validate_ && contains(stored, 'V')) return fail(msg::kAlreadyValid);
  if (!validate_ && !contains(stored, 'V')) return fail(msg::kNotValid);
  // 5. The dates and the type.
  if (const std::string refused =
          entity::documentDayRefusal(rt_, date(*inc_, col::DATA), msg::kArchived, msg::kNotInMonth);
      !refused.empty())
    return fail(refused);
  journal_ = text(*inc_, col::NRJUR);
  const std::string type = text(*inc_, col::TIPDOC);
  // The key has fixed widths of 5 + 5 + 1: journal MIC, type CHIT and model A give "MIC  CHIT A".
  typeKey_ = padRight(journal_, 5) + padRight(type, 5) + padRight(text(*inc_, col::MODEL), 1);
  if (!callByNameRequired(rt_, "SR_TDOC", {Value::chr(typeKey_)}).logical())
    return fail(msg::kNoType);
  // The flags steer the later steps: T and O lift the currency check of an invoice, T also that of
  // a reception.
  flags_ = rundata::typeFlags(rt_, journal_, type);
  (void)inc_->goTo(recno_);
  return true;
}

bool Validation::checkDocument() {
  if (docAlias_.empty()) return true;
  // The document is looked up again and its record number kept, now from the row as read after the
  // locking.
  const SettledRecord named = findSettled(rt_, *inc_);
  if (named.missing) return fail(collection_ ? msg::kNoInvoice : msg::kNoReception);
  doc_ = rundata::area(rt_, docAlias_);
  docRecno_ = named.recno;
  (void)doc_->goTo(docRecno_);
  const std::string rowCurrency = trimBlanks(text(*inc_, col::MONEDA));
  const std::string docCurrency = trimBlanks(text(*doc_, col::MONEDA));
  const Date day = date(*inc_, col::DATA);
  if (collection_) {
    // 6. The invoice.
    if (docCurrency != rowCurrency && !contains(flags_, 'T') && !contains(flags_, 'O'))
      return fail(msg::kInvoiceCurrency);
    const Date issued = date(*doc_, col::DATAFAC);
    // A collection dated before its invoice only brings a warning; the validation goes on.
    if (day < issued)
      rundata::sayWarning(
          rt_, "Data incasare (" + dmy(day) + ") < Data factura (" + dmy(issued) + ")", 2);
    return true;
  }
  // 7. The reception part.
  part_ = trimBlanks(text(*inc_, col::TIPFACT));
  // A blank part counts as the supplier's part.
  if (part_.empty()) part_ = "F";
  // The supplier part needs the currency of the reception; customs and expenses need a row in lei,
  // that is a blank MONEDA. A reception in EUR thus takes an "F" row in EUR or a "V" row in lei.
  // With T any combination passes.
  const bool fits = (part_ == "F" && docCurrency == rowCurrency) ||
                    ((part_ == "V" || part_ == "C") && rowCurrency.empty()) ||
                    contains(flags_, 'T');
  if (!fits) return fail(msg::kReceptionCurrency);
  // Asked only when validating, so a row of such a part that is already validated can still be
  // invalidated.
  if (validate_ && part_ != "F" && contains(text(*doc_, col::OPTVA), 'z'))
    return fail(msg::kVatOnPaymentParts);
  const Date entry = date(*doc_, col::DATAINT);
  if (day < entry)
    rundata::sayWarning(rt_,
                        "Data incasare (" + dmy(day) + ") < Data receptie (" + dmy(entry) + ")", 2);
  return true;
}

// Protects the order of currency settlements. A revaluation is refused when any validated row
// follows it on the same document, an ordinary row only when a validated revaluation follows. Rows
// in lei are not checked.
bool Validation::checkLaterRows() {
  // 8. A currency row: the later rows of the same document.
  if (docAlias_.empty() || trimBlanks(text(*inc_, col::MONEDA)).empty()) return true;
  const bool thisRevalues = contains(text(*inc_, col::CODL), 'R');
  const std::string key = text(*inc_, col::NRFAC) + text(*inc_, col::TIPFACT);
  // The order in use is kept and put back after the walk, together with the record, whether or not
  // a refusal was found.
  const int order = inc_->order();
  (void)inc_->setOrder(3);
  // "Later" means standing after this record in order 3, not a comparison of dates; rows met
  // before it are passed over.
  bool after = false;
  std::string refusal;
  std::string k;
  for ((void)inc_->seek(Value::chr(key), table::SeekMode::Soft); !inc_->eof();
       (void)inc_->skip(1)) {
    // The walk ends where the index key no longer begins with this document's number and part.
    if (!inc_->orderKey(&k).ok() || k.compare(0, key.size(), key) != 0) break;
    if (inc_->recNo() == recno_) {
      after = true;
      continue;
    }
    if (!after || inc_->deleted() || !contains(text(*inc_, col::STARE), 'V')) continue;
    if (thisRevalues) {
      refusal = msg::kLaterRow;
      break;
    }
    if (contains(text(*inc_, col::CODL), 'R')) {
      refusal = msg::kLaterRevaluation;
      break;
    }
  }
  (void)inc_->setOrder(order);
  (void)inc_->goTo(recno_);
  return refusal.empty() || fail(refusal);
}

// Loads the row into the XI_ variables and runs the type's two sections over them. The sections
// may change the amounts and the state, which is why compute and writeRow read the variables
// afterwards.
bool Validation::body() {
  // 9. The variables, the before-images, the sections.
  loadIncVars(rt_, *inc_);
  // Set after the load, which would otherwise leave the stored state in place of the requested
  // one.
  rt_.setVar("XI_STAREIP", Value::chr(requested_));
  rt_.setVar("XI_CODLISTA", Value::chr(contains(flags_, 'T') ? "T" : ""));
  Journal& journal = runJournal(rt_);
  (void)inc_->goTo(recno_);
  // The before-images of row and document are recorded ahead of the sections, so that whatever
  // these change can be restored.
  journal.write(*inc_, "inc", recno_, 'E');
  if (doc_) {
    (void)doc_->goTo(docRecno_);
    journal.write(*doc_, docAlias_, docRecno_, 'E');
  }
  // A section that gives false ends the run before anything is computed.
  auto section = [&](const char* block) {
    return callByNameRequired(rt_, "TDOC_VALPROCESS", {Value::chr(typeKey_), Value::chr(block)})
        .logical();
  };
  if (!section("#INCEPUT")) return false;
  if (doc_ && (validate_ || contains(text(*inc_, col::STARE), 'V')))
    rundata::sayWarning(
        rt_,
        std::string("Se actualizeaza ") + (collection_ ? "factura." : "receptia.") + " Asteptati !",
        0.01);
  if (!section("#SFIRSIT")) return false;
  (void)inc_->goTo(recno_);
  return true;
}

// Gathers the amounts for settle: those of a validation from the XI_ variables, as the sections
// left them, and those of an invalidation from the stored row, so that it moves back what was
// really moved.
bool Validation::compute() {
  // 10. What the row settles.
  (void)inc_->goTo(recno_);
  // Decided once per run, so that the stored revaluation is read from the same pair of columns
  // that the writers fill.
  revaluation2_ = secondMethod(rt_, collection_);
  SettlingRow row;
  row.validate = validate_;
  row.state = requested_;
  row.flags = flags_;
  row.currency = !trimBlanks(text(*inc_, col::MONEDA)).empty();
  row.currencyAmount = varNum(rt_, "XI_SUMAVAL");
  row.lei = varNum(rt_, "XI_SUMA");
  row.typedVat = varNum(rt_, "XI_TVAIP");
  row.storedCurrency = num(*inc_, col::SUMAVAL);
  row.storedSettled = num(*inc_, col::SUMAFAC);
  row.storedRevaluation = num(*inc_, revaluation2_ ? col::SUMAREV2 : col::SUMAREV);
  row.storedProvision = num(*inc_, col::SUMAPRV2);
  row.storedVat = num(*inc_, col::TVAIP);
  SettledDoc doc;
  if (doc_) {
    table::Table& d = *doc_;
    (void)d.goTo(docRecno_);
    if (collection_) {
      doc.kind = DocKind::Invoice;
      doc.total = num(d, col::VALINC);
      doc.paid = num(d, col::VALPLA);
      doc.currencyTotal = num(d, col::DOLINC);
      doc.currencyPaid = num(d, col::DOLPLA);
      doc.revalued = num(d, col::VALREV);
      doc.vatTotal = num(d, col::VALICM);
      doc.vatDue = num(d, col::TVAI);
      doc.operation = text(d, col::OPTVA);
      const Date due = date(d, col::DSCADTVA);
      const Date today = varDate(rt_, "DATACURENTA");
      // True only when a due date exists, the row is dated strictly after it and the working day
      // is known and lies before the limit; a row dated on the due date itself does not count.
      doc.pastVatDueDate = !due.empty() && date(*inc_, col::DATA) > due && !today.empty() &&
                           today < rundata::kVatDueWhenUnpaidUntil;
    } else if (part_ == "V" || part_ == "C") {
      // These parts carry only their kind. The totals stay 0, as the row's lei settle them without
      // a proportion.
      doc.kind = part_ == "V" ? DocKind::CustomsPart : DocKind::ExpensesPart;
    } else {
      doc.kind = DocKind::SupplierPart;
      doc.total = num(d, col::VAL);
      doc.paid = num(d, col::PLA);
      doc.currencyTotal = num(d, col::VALDOL);
      doc.currencyPaid = num(d, col::PLADOL);
      doc.revalued = num(d, col::VALREV);
      // Only the VAT net of TVANED can become due: 190 with a TVANED of 40 leaves 150.
      doc.vatTotal = num(d, col::TVA) - num(d, col::TVANED);
      doc.vatDue = num(d, col::TVAP);
      doc.operation = text(d, col::OPTVA);
    }
  }
  settlement_ = settle(row, doc);
  // Found before commit, so neither the row nor the document has received any settled amount yet.
  if (settlement_.vatExceeded) {
    error_ = msg::kVatExceeded;
    return false;
  }
  return true;
}

// Writes the new state and amounts. The chained ok skips the remaining fields after the first
// failure, and the result is true only if the flush succeeded as well.
bool Validation::writeRow() {
  (void)inc_->goTo(recno_);
  const Settlement& s = settlement_;
  bool ok =
      put(*inc_, col::STARE, Value::chr(validate_ ? varText(rt_, "XI_STAREIP") : kNotValidated));
  // An invalidation leaves SUMAVAL alone: the row keeps its currency amount for a later
  // validation.
  if (validate_) ok = ok && put(*inc_, col::SUMAVAL, Value::num(r2(varNum(rt_, "XI_SUMAVAL"))));
  ok = ok && put(*inc_, col::SUMAFAC, Value::num(s.settled));
  // Only the column of the method in force holds the revaluation; the other is set to 0.
  ok = ok && put(*inc_, col::SUMAREV, Value::num(revaluation2_ ? 0 : s.revaluation));
  ok = ok && put(*inc_, col::SUMAREV2, Value::num(revaluation2_ ? s.revaluation : 0));
  ok = ok && put(*inc_, col::SUMAPRV2, Value::num(s.provision));
  ok = ok && put(*inc_, col::TVAIP, Value::num(s.rowVat));
  ok = ok && put(*inc_, col::CENTDOC, Value::chr(varText(rt_, "XI_CENTDOC")));
  ok = ok && put(*inc_, col::CONTCR, Value::chr(varText(rt_, "XI_CONTCRSP")));
  ok = ok && put(*inc_, col::CODL, Value::chr(varText(rt_, "XI_CODLISTA")));
  ok = ok && put(*inc_, col::UPD_ID, Value::chr(updId_));
  ok = ok && put(*inc_, col::NB_UPD, Value::num(entity::nextCounter(num(*inc_, col::NB_UPD))));
  return ok && inc_->flush().ok();
}

// Adds the changes of the settlement to the document, in the columns of an invoice or of the
// reception part. Without a document it succeeds at once.
bool Validation::writeDocument() {
  if (!doc_) return true;
  table::Table& d = *doc_;
  (void)d.goTo(docRecno_);
  const Settlement& s = settlement_;
  // A zero change leaves the field untouched. Otherwise the sum is rounded to the cent: 225.00
  // added by a validation and -225.00 by its invalidation bring the paid amount back exactly.
  auto add = [&](const char* field, double delta) {
    return delta == 0 || put(d, field, Value::num(r2(num(d, field) + delta)));
  };
  bool ok = true;
  if (collection_) {
    ok = add(col::VALPLA, s.paid) && add(col::DOLPLA, s.currencyPaid) && add(col::TVAI, s.vatDue) &&
         add(revaluation2_ ? col::VALREV2 : col::VALREV, s.revalued) &&
         add(col::VALPRV2, s.provisioned);
  } else if (part_ == "V") {
    ok = add(col::PLAVAMA, s.paid);
  } else if (part_ == "C") {
    ok = add(col::PLACHEL, s.paid);
  } else {
    ok = add(col::PLA, s.paid) && add(col::PLADOL, s.currencyPaid) && add(col::TVAP, s.vatDue) &&
         add(revaluation2_ ? col::VALREV2 : col::VALREV, s.revalued);
  }
  // The document gets the same audit identifier as the row, even when none of its amounts changed.
  ok = ok && put(d, col::UPD_ID, Value::chr(updId_));
  ok = ok && put(d, col::NB_UPD, Value::num(entity::nextCounter(num(d, col::NB_UPD))));
  return ok && d.flush().ok();
}

bool Validation::commit() {
  // 11. Under the operations log: the row, then the document.
  (void)inc_->goTo(recno_);
  const std::string key = journal_ + "/" + text(*inc_, col::NRFILA) + "/" + text(*inc_, col::NRDOC);
  const std::string what = std::string(validate_ ? "Validare" : "Invalidare") + " incasare/plata";
  return commitLogged(*inc_, "inc", "Incasari/Plati", key, what, msg::kLogRefused, [this] {
    // Made once before both writers, which store it in the row and in the document.
    updId_ = rundata::auditId(rt_, 'I', journal_, text(*inc_, col::NRFILA));
    const bool ok = writeRow() && writeDocument();
    (void)inc_->goTo(recno_);
    // A failed write in either table gives false with this message, so the two are not left half
    // updated without notice.
    if (!ok) error_ = msg::kChangedElsewhere;
    return ok;
  });
}

bool Validation::run() {
  if (!prepare()) return false;
  // 8. - 12. The transaction; a section that turned the requested state
  // the other way ends the run; the locks released.
  return runJournalled({msg::kUnfinished,
                        msg::kRestoreFailed,
                        {"inc", "fac", "tran"},
                        [this] {
                          // Runs first, because the sections in it may set XI_STAREIP, which is
                          // read on the next line.
                          const bool done = body();
                          const bool valid = !trimBlanks(varText(rt_, "XI_STAREIP")).empty();
                          // If a validation was asked for and a section blanked XI_STAREIP, valid
                          // is false while validate_ is true, and neither compute nor commit runs.
                          return done && valid == validate_ && compute() && commit();
                        },
                        [this] { (void)inc_->goTo(recno_); }});
}

}  // namespace

// The register's validation flag, one per run.
struct CashValidationRun {
  bool running = false;
};

// Before the first run the flag does not exist yet, which reads as not running.
bool incValidationRunning(Runtime& rt) {
  const CashValidationRun* r = rt.findExt<CashValidationRun>();
  return r && r->running;
}

bool incValid(Runtime& rt, const std::string& requested) {
  // Set for the run, given back on every way out (a nested run keeps the
  // caller's).
  struct Flag {
    // Holds the flag itself by reference and its earlier value beside it. In a nested run the
    // earlier value is true, so leaving it does not clear the caller's flag.
    bool& slot;
    bool was;
    ~Flag() { slot = was; }
  } flag{rt.ext<CashValidationRun>().running, rt.ext<CashValidationRun>().running};
  flag.slot = true;
  // "Asteptati !" goes when the run ends, however it ends.
  struct WaitLine {
    Runtime& rt;
    ~WaitLine() {
      if (const auto& line = coreScreen(rt).messageLine) line("");
    }
  } wait{rt};
  // Opened after the two guards, so it is closed before them: the variables of the run go first,
  // then the wait line, and the running flag is given back last.
  Runtime::Frame frame(rt, "INC_VALID");
  // The XI_ variables must exist before the run, which loads the row into them.
  declareIncVars(rt);
  Validation v(rt, requested);
  return v.run();
}

}  // namespace qv::cash
