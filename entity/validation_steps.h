// The steps every document validation takes alike (receipts' TRAN_VALID,
// invoices' FAC_VALID, the register's INC_VALID): the edit right on the
// document's table, the record still as the form read it, the document day
// against the archive date and the working month, the partner's VAT status
// asked of the tax authority's service, the VAT operation checked again,
// the outcome stamped into the header under the operations log, and the
// journalled transaction around the work with its rollback and the end of a
// run that was not kept.
//
// Layer: entity, over the run helpers of entity/record and the scripts'
// abandon (a nested run hands the outcome to its caller's transaction).
//
// Contents: DocumentValidation (the run's state, its commit frame and its
//           journalled part), stampValidated, editAllowed, asReadIntoForm,
//           documentDayRefusal, workingMonthRefusal, PartnerStatus, partnerVatStatus,
//           vatOperationAllowed, workOrRollback.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "entity/record/held_lock.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::entity {

// What every validation run holds: the run, the state requested, the file
// locks it takes and the tables it opens (when it ends the locks are given
// back first, then the tables closed), whether it runs nested in a caller's
// transaction, and the pending error of its work.
class DocumentValidation {
 public:
  DocumentValidation(const DocumentValidation&) = delete;
  DocumentValidation& operator=(const DocumentValidation&) = delete;

 protected:
  DocumentValidation(Runtime& rt, std::string requested);
  ~DocumentValidation();
  // The message shown (when there is one); false.
  bool fail(const std::string& message);
  // The commit's frame: the operations log's opening record of `t`'s
  // current record (alias, title, key, text) under the log's lock, refused
  // with `logRefused` as the error; `write`; the closing record. False when
  // refused or when `write` failed (leaving its error); else the run's
  // transaction ended (unless nested).
  bool commitLogged(table::Table& t, const std::string& alias, const std::string& title,
                    const std::string& key, const std::string& text, const std::string& logRefused,
                    const std::function<bool()>& write);

  // The journalled part of a run: the transaction begun unless nested
  // (refused with `unfinished` when the journal holds one not ended);
  // `work` inside the recovery point, rolled back on `tables` when it
  // answers false or throws (a rollback that cannot put the before-images
  // back ends the program with `restoreFailed`); `settle` puts the
  // document's table back on its record; the locks given back. A run not
  // kept shows its error and, nested, ends its caller's script with "A",
  // whose transaction decides. True when kept.
  struct Journalled {
    std::string unfinished, restoreFailed;
    std::vector<std::string> tables;
    std::function<bool()> work;
    std::function<void()> settle;
  };
  bool runJournalled(const Journalled& run);

  Runtime& rt_;
  std::string requested_;
  HeldLocks locks_;
  std::vector<std::string> opened_;
  bool nested_ = false;
  std::string error_;
};

// The outcome of a validation written into its document's header: STARE
// (blanks for a cancellation, a blank state or one with "C"), ET_TIP
// (`etType`; blanks for a cancellation), UPD_ID (except for "C"), the next
// update counter; the record flushed. False when a write failed.
bool stampValidated(table::Table& t, const std::string& finalState, const std::string& etType,
                    const Value& updId);

// X_ACCESTEST("E") with the alias's area selected (the caller's selected
// again after); false only when it answers .F..
bool editAllowed(Runtime& rt, const char* alias);

// Whether the current record of `t` is still as the form read it: not
// deleted, its STARE and NB_UPD those of the form's <prefix>STARE and
// <prefix>NB_UPD (each compared only when the variable holds a value).
bool asReadIntoForm(Runtime& rt, table::Table& t, const std::string& prefix);

// A document day against the archive date (DATAARHIVA) and the working
// month (DATAVELTO): "" when it is after the first and in the second, else
// the refusal given for the one it fails (`archived`, `notInMonth`).
std::string documentDayRefusal(const Runtime& rt, Date day, const std::string& archived,
                               const std::string& notInMonth);

// The day rule of a document's add (the receipt, invoice and cash row forms)
// that the importers standing for those adds apply too: "" when the day lies
// in the working month (DATAVELTO), else kNotInWorkingMonth.
inline constexpr const char* kNotInWorkingMonth =
    "Data nu este in luna curenta, F6 - modificare luna curenta";
std::string workingMonthRefusal(const Runtime& rt, Date day);

// GET_ANAFWSSTATUS(partner, day, @active, @payer, @onCollection, @message,
// @byService). `queried`: the service answered (byService came back true);
// then active, payer and onCollection hold its "D"/"N". A query that was
// asked and failed only warns with its message; when the message says the
// service is off or did not answer (vatServiceDown), the run says
// kVatServiceOff once, without a wait, and never again.
struct PartnerStatus {
  bool queried = false;
  std::string active, payer, onCollection;
};
PartnerStatus partnerVatStatus(Runtime& rt, const std::string& partner, Date day);

// The VAT-status service's own texts for "switched off" and "no answer"
// (parties/vatstatus/anaf_service.h keeps the same two).
inline constexpr char kVatServiceOff[] = "Acces nereusit la pagina ANAF/Internet nefunctional!";
inline constexpr char kVatQueryFailed[] = "Interogare WS ANAF nereusita !";
bool vatServiceDown(const std::string& message);

// VAL_OPTVAI(kind, company, partner, operation, "V", @message): true when
// the operation is allowed (its message, if any, shown as a warning); false
// with *refusal the message when refused; nullopt when not registered.
std::optional<bool> vatOperationAllowed(Runtime& rt, const char* kind, const Value& company,
                                        const Value& partner, const Value& operation,
                                        std::string* refusal);

// Runs `work` and answers what it answers; `rollback` when it answers false
// and when it throws (the throw goes on to the run's recovery point).
bool workOrRollback(const std::function<bool()>& work, const std::function<void()>& rollback);

}  // namespace qv::entity
