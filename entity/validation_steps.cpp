// The steps document validations share. See validation_steps.h.
//
// Layer: entity.
#include "entity/validation_steps.h"

#include <vector>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/journal.h"
#include "core/register_records.h"
#include "entity/command_hooks.h"
#include "entity/record/buffer.h"
#include "entity/record/run_tables.h"
#include "entity/record/run_vars.h"
#include "platform/value/text.h"

namespace qv::entity {

// Carries a document validation from its checks to its journalled commit. runJournalled begins the
// transaction and runs the work, and commitLogged ends it after the write; a nested run does
// neither and leaves both to its caller. The work leaves its reason in error_, which is shown once
// the locks are given back. The free functions are checks and writes that keep no state of their
// own, except that partnerVatStatus remembers in the Runtime what it has already said.
DocumentValidation::DocumentValidation(Runtime& rt, std::string requested)
    : rt_(rt), requested_(std::move(requested)), locks_(rt) {}

DocumentValidation::~DocumentValidation() {
  locks_.release();  // before the tables it opened close
  rundata::closeTables(rt_, opened_);
}

bool DocumentValidation::fail(const std::string& message) {
  if (!message.empty()) rundata::sayError(rt_, message);
  return false;
}

bool DocumentValidation::commitLogged(table::Table& t, const std::string& alias,
                                      const std::string& title, const std::string& key,
                                      const std::string& text, const std::string& logRefused,
                                      const std::function<bool()>& write) {
  if (!rundata::logValidationOpen(rt_, t, alias, title, key, text)) {
    error_ = logRefused;
    return false;
  }
  const bool ok = write();
  // The closing record is written after a failed write too, so ok is tested only below.
  rundata::logValidationClose(rt_, t, alias, title, key);
  if (!ok) return false;
  // After a failure the journal is still open at this point, which lets the rollback in
  // runJournalled undo the work.
  if (!nested_) runJournal(rt_).end();
  return true;
}

bool DocumentValidation::runJournalled(const Journalled& run) {
  if (!nested_) {
    // No answer and a false answer both stop the run before any work or rollback.
    std::optional<bool> begun = runJournal(rt_).begin();
    if (!begun || !*begun) return fail(run.unfinished);
  }
  const bool keep = workOrRollback(run.work, [&] {
    if (!nested_) rundata::rollbackOrEnd(rt_, error_, run.tables, run.restoreFailed);
  });
  // Reached for kept and refused work alike, with the rollback already done and the locks still
  // held. A throw from the work skips these two lines, and the destructor releases the locks.
  run.settle();
  locks_.release();
  if (keep) return true;
  if (!error_.empty()) rundata::sayError(rt_, error_);
  if (nested_) abandonRun(rt_, "", "A");
  return false;
}

bool stampValidated(table::Table& t, const std::string& finalState, const std::string& etType,
                    const Value& updId) {
  // A blank state and one with "C" both blank STARE and ET_TIP, but only "C" leaves UPD_ID as it
  // was.
  const bool cancel = trimBlanks(finalState).empty() || finalState.find('C') != std::string::npos;
  bool ok = rundata::put(t, col::STARE, Value::chr(cancel ? std::string("   ") : finalState));
  ok = ok && rundata::put(t, col::ET_TIP, Value::chr(cancel ? std::string("  ") : etType));
  if (finalState.find('C') == std::string::npos) ok = ok && rundata::put(t, col::UPD_ID, updId);
  ok = ok && rundata::put(t, col::NB_UPD, Value::num(nextCounter(rundata::num(t, col::NB_UPD))));
  // Each put runs only if those before it succeeded, so a failed one also skips the flush.
  return ok && t.flush().ok();
}

bool editAllowed(Runtime& rt, const char* alias) {
  auto& areas = coreState(rt).areas;
  const int caller = areas.current();
  // X_ACCESTEST is given no alias, so the table has to be the selected area during the call.
  areas.select(areas.areaOf(alias));
  std::optional<Value> allowed = callByName(rt, "X_ACCESTEST", {Value::chr("E")});
  areas.select(caller);
  return !(allowed && allowed->isLogical() && !allowed->logical());
}

bool asReadIntoForm(Runtime& rt, table::Table& t, const std::string& prefix) {
  const Value state = rt.getVar(prefix + "STARE"), counter = rt.getVar(prefix + "NB_UPD");
  return !t.deleted() && !(state.isText() && state.str() != rundata::text(t, col::STARE)) &&
         !(counter.isNum() && counter.num() != rundata::num(t, col::NB_UPD));
}

std::string documentDayRefusal(const Runtime& rt, Date day, const std::string& archived,
                               const std::string& notInMonth) {
  const Date archive = rundata::varDate(rt, "DATAARHIVA");
  // The archive date itself is closed: with 10 May, day 10 is refused and day 11 passes. This test
  // comes first, so a day failing both gets the archive text.
  if (!archive.empty() && day <= archive) return archived;
  const Date month = rundata::varDate(rt, "DATAVELTO");
  if (day.empty() || day.year() != month.year() || day.month() != month.month()) return notInMonth;
  return "";
}

std::string workingMonthRefusal(const Runtime& rt, Date day) {
  const Date month = rundata::varDate(rt, "DATAVELTO");
  // An empty DATAVELTO refuses every day.
  const bool in =
      !day.empty() && !month.empty() && day.year() == month.year() && day.month() == month.month();
  return in ? "" : kNotInWorkingMonth;
}

namespace {

// Whether the run has said already that the VAT-status service does not
// answer.
struct VatServiceSaid {
  bool said = false;
};

}  // namespace

bool vatServiceDown(const std::string& message) {
  return message == kVatServiceOff || message == kVatQueryFailed;
}

PartnerStatus partnerVatStatus(Runtime& rt, const std::string& partner, Date day) {
  std::vector<Value> a = {
      Value::chr(partner), Value::date(day), Value(), Value(), Value(), Value(), Value()};
  std::optional<Value> ok = rundata::callWithRefs(rt, "GET_ANAFWSSTATUS", a);
  PartnerStatus s;
  // A true result is not enough: a[6] must come back true as well before a[2] to a[4] are read.
  s.queried = ok && ok->isLogical() && ok->logical() && a[6].isLogical() && a[6].logical();
  if (ok && !s.queried) {
    const std::string said = a[5].isText() ? a[5].str() : "";
    if (vatServiceDown(said)) {
      // A service that is off or out of reach is one state of the run: said
      // once, in one wording, on the message line without holding the
      // validation up.
      bool& told = rt.ext<VatServiceSaid>().said;
      // told lives in the Runtime, so later calls for other partners stay silent too. The core
      // message is used only when H_MESWAR gives no answer.
      if (!told && !callByName(rt, "H_MESWAR", {Value::chr(kVatServiceOff)}))
        showCoreMessage(rt, kVatServiceOff);
      told = true;
    } else if (!said.empty()) {
      rundata::sayWarning(rt, said, 3);
    }
  } else if (s.queried) {
    auto str = [](const Value& v) { return v.isText() ? v.str() : std::string(); };
    s.active = str(a[2]);
    s.payer = str(a[3]);
    s.onCollection = str(a[4]);
  }
  return s;
}

std::optional<bool> vatOperationAllowed(Runtime& rt, const char* kind, const Value& company,
                                        const Value& partner, const Value& operation,
                                        std::string* refusal) {
  std::vector<Value> check = {Value::chr(kind), company,         partner,
                              operation,        Value::chr("V"), Value::chr("")};
  std::optional<Value> ok = rundata::callWithRefs(rt, "VAL_OPTVAI", check);
  if (!ok) return std::nullopt;
  const std::string said = check[5].isText() ? check[5].str() : "";
  // Only a logical false refuses; an answer of another type passes. refusal is written in this
  // case alone and must not be null.
  if (ok->isLogical() && !ok->logical()) {
    *refusal = said;
    return false;
  }
  if (!said.empty()) rundata::sayWarning(rt, said, 2);
  return true;
}

bool workOrRollback(const std::function<bool()>& work, const std::function<void()>& rollback) {
  bool kept = false;
  try {
    kept = work();
  } catch (...) {
    // The rethrow leaves the function, so the rollback below cannot run a second time. If the
    // rollback itself throws, its exception replaces the one from the work.
    rollback();
    throw;
  }
  if (!kept) rollback();
  return kept;
}

}  // namespace qv::entity
