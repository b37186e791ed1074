// Invoice validation. See invoice_validation.h.
//
// Layer: invoicing.
#include "invoicing/invoice_validation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/journal.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/rounding.h"
#include "core/shutdown.h"
#include "core/station.h"
#include "entity/record/buffer.h"
#include "entity/record/held_lock.h"
#include "entity/record/run_tables.h"
#include "entity/record/run_vars.h"
#include "entity/record/vat_rules.h"
#include "entity/validation_steps.h"
#include "invoicing/invoice_loaders.h"
#include "invoicing/invoice_validation_posting.h"
#include "invoicing/invoice_validation_setup.h"
#include "invoicing/invoice_validation_totals.h"
#include "invoicing/price_chain.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "scripts/store/hooks.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::invoicing {
namespace {

using entity::nextCounter;
using rundata::area;
using rundata::callWithRefs;
using rundata::catalogued;
using rundata::closeTables;
using rundata::date;
using rundata::has;
using rundata::num;
using rundata::openTables;
using rundata::put;
using rundata::putVar;
using rundata::sayError;
using rundata::sayWarning;
using rundata::text;

// ---- the system's texts -----------------------------------------------------------------
namespace msg {
constexpr const char* kNoMonth = "Luna curenta nu este definita !";
constexpr const char* kNoType = "Tip document inexistent ! Validare/anulare interzisa";
constexpr const char* kChanged = "Modificari de alt utilizator ! VALIDARE/ANULARE ABANDONATA";
constexpr const char* kArchived = "Data <= data arhiva. Validare/anulare interzisa";
constexpr const char* kNotInMonth = "Data nu este in Luna Curenta, F6 - modificare luna curenta";
constexpr const char* kNoCompanyStatus = "Stare TVA la incasare a firmei nedeterminata !";
constexpr const char* kInactive = "Partener inactiv !";
constexpr const char* kOnCollectionNotPayer = "Partener cu TVA la incasare dar neplatitor TVA!";
constexpr const char* kCurrencyCollections = "Exista incasari. Validare/anulare interzisa";
constexpr const char* kValidatedCollections = "Exista incasari validate";
constexpr const char* kNoReference = "Factura de referinta absenta. Validare/anulare interzisa";
constexpr const char* kRevalued = "Factura de referinta reevaluata. Validare/anulare interzisa";
constexpr const char* kIzNoReturn = "Factura cu TVA la incasare nu admite retur !";
constexpr const char* kReturnAttached = "Factura de retur atasata. Validare/anulare interzisa";
constexpr const char* kUnfinished = "Tranzactie JURVELTO neterminata ! ABANDONARE Validare/Anulare";
constexpr const char* kRestoreFailed = "Eroare restaurare tranzactie: JURVELTO !";
constexpr const char* kLogRefused =
    "Lista evenimente blocata de alt utilizator. VALIDARE/ANULARE ABANDONATA";
constexpr const char* kUpdatingLots = "Se actualizeaza loturile de stoc. Asteptati !";
constexpr const char* kUpdatingInvoices = "Se actualizeaza fisierul de facturi. Asteptati !";
constexpr const char* kSave = "Salvati ? [D/N] : ";
constexpr const char* kIzNotPayable =
    "Operatia TVA la incasare, documentul trebuie sa fie incasabil !";
constexpr const char* kWasIz =
    "Factura a fost cu TVA la incasare, anulati incasarile/fact.retur aferente !";
constexpr const char* kWasNotIz =
    "Factura a fost fara TVA la incasare, anulati incasarile aferente !";
constexpr const char* kPayerNoRo = "Atentie, partenerul platitor TVA cu CIF fara RO !";
constexpr const char* kNonPayerRo = "Partenerul neplatitor TVA si CIF cu RO !";
constexpr const char* kStateSwitched = "Starea documentului schimbata de script. Validare anulata";
}  // namespace msg

// The journal codes are padded to five characters because they are compared whole with NRJUR and
// also form the start of the seek key on order 5 of fac. A code without its blanks would match
// neither.
constexpr const char* kInvoiceJournal = "MVF  ";
constexpr const char* kReturnJournal = "MVR  ";

// The module flag of a running validation.
struct InvoiceValidationRun {
  // A counter and not a plain flag, since a script run by one validation may start another. Above
  // zero means that at least one run is on the stack; facValid raises it and its guard lowers it.
  int depth = 0;
};

bool contains(const std::string& s, char c) {
  return s.find(c) != std::string::npos;
}
bool containsText(const std::string& s, const char* t) {
  return s.find(t) != std::string::npos;
}
double r2(double v) {
  return roundDecimal(v, 2);
}
using rundata::varNum;
using rundata::varText;

Value chr(const std::string& s) {
  return Value::chr(s);
}
// A numeric value of width 14 with 2 decimals, rounded first, so that the amounts kept in script
// variables are the same ones later stored in the fields.
Value money(double v) {
  return Value::num(r2(v), 14, 2);
}

// Seeks a key on an order; the table is left on the row (or at the end).
bool seekOn(table::Table& t, int order, const std::string& key) {
  (void)t.setOrder(order);
  // A deleted row counts as not found, though the table may then stand on it. The order stays
  // switched, so a caller that goes on using the table must set its own order and row again.
  return t.seek(chr(key), table::SeekMode::Exact).ok() && t.found() && !t.deleted();
}

// The collections of an invoice in the cash register (order 3).
struct Collections {
  bool validated = false, withVat = false, withoutVat = false;
};
// Walks the cash register rows whose number and invoice type equal the key and notes which kinds
// of validated collection exist. If inc is not open the result has all its flags false, the same
// as no collections.
Collections scanCollections(Runtime& rt, const std::string& number) {
  Collections c;
  table::Table* inc = area(rt, "inc");
  if (!inc) return c;
  const int order = inc->order();
  // The blank after the number is the TIPFACT part of the key, so only rows with a blank invoice
  // type match. The soft seek lands on the first key not below it, and the loop stops at the first
  // row whose key differs.
  const std::string key = number + " ";
  (void)inc->setOrder(3);
  for ((void)inc->seek(chr(key), table::SeekMode::Soft);
       !inc->eof() && text(*inc, col::NRFAC) + text(*inc, col::TIPFACT) == key;
       (void)inc->skip(1)) {
    // Only rows with "V" in their state count. Among those, a nonzero TVAIP marks a collection
    // with VAT on collection and a zero one a collection without; both flags may end up set.
    if (inc->deleted() || !contains(text(*inc, col::STARE), 'V')) continue;
    c.validated = true;
    (num(*inc, col::TVAIP) != 0 ? c.withVat : c.withoutVat) = true;
  }
  (void)inc->setOrder(order);
  // The caller's order is back in place, but not its row: inc stays where the walk ended.
  return c;
}

// H_MESQRY(question, "DN", @answer): the answer, "" when none was given (Esc,
// or no screen to ask on).
std::string ask(Runtime& rt, const std::string& question) {
  // The third value is passed by reference and receives the answer. It starts empty, so that a
  // question that returns without filling it yields "" and callers that compare with "D" take it
  // as a refusal.
  std::vector<Value> a = {chr(question), chr("DN"), chr("")};
  std::optional<Value> ok = callWithRefs(rt, "H_MESQRY", a);
  if (!ok || !ok->isLogical() || !ok->logical()) return "";
  return a[2].isText() ? upperTrimmed(a[2].str()) : "";
}

// ---- one run ------------------------------------------------------------------------
class Validation : entity::DocumentValidation {
 public:
  Validation(Runtime& rt, std::string requested, StockPolicy policy, bool nestedRun)
      : DocumentValidation(rt, std::move(requested)), policy_(policy), nestedRun_(nestedRun) {}

  // Control goes from prepare, which makes the checks and takes the locks, through body, which
  // changes rows, lots and a referred invoice, to commit, which writes the document's own header
  // last. The steps share the members below and the XF_ variables, which the type's script
  // sections may change in between.
  bool run();

 private:
  bool prepare();
  bool partnerQuery();
  bool documentChecks();
  bool lockTables();
  bool body();
  bool rows();
  bool row(std::uint32_t recno);
  bool writeRow(table::Table& facr);
  bool moveStock(table::Table& lot, double quantity, const std::string& item);
  bool confirmTotals();
  bool settleReturn();
  bool vatOnCollection();
  bool vatOperationRecheck();
  void electronicSections();
  bool commit();
  bool writeHeader(const std::string& finalState);
  bool runSection(const char* block);

  // Empty means ask the user when a lot would go negative, true means accept it, false means
  // refuse. It reaches moveStock through XF_LSTOCNEG, where a script section can still alter it.
  StockPolicy policy_;
  bool nestedRun_;
  table::Table* fac_ = nullptr;
  // Many steps move fac to another row or order; each returns to this record number before the
  // document's fields are read again.
  std::uint32_t recno_ = 0;
  // typeKey_ is journal, type and model of the document itself. sectionKey_ selects the script
  // sections to run and differs from it only for a return that borrows its invoice's sections.
  // stored_ is the state the header had before this run.
  std::string journal_, type_, number_, flags_, typeKey_, sectionKey_, stored_;
  bool isInvoice_ = false, isReturn_ = false, vatDoc_ = false;
  Date day_;
  // queried_ is true only when the partner's VAT status was really obtained. The fiscal code
  // warnings and the text of the log entry depend on it.
  bool validAnaf_ = true, queried_ = false;
  std::string partnerPayer_;
  Collections collections_;
  bool movedOut_ = false;  // the rows were written with "V" requested
};

// Returns false before anything is written when a check fails. The order matters: the cheap checks
// come first, the VAT queries are made while no file is locked, and the document is examined only
// once the locks are held, so that what was checked cannot change before it is written.
bool Validation::prepare() {
  fac_ = area(rt_, "fac");
  if (!fac_ || fac_->eof()) return false;
  recno_ = fac_->recNo();
  // 1. Access check for edit.
  if (!entity::editAllowed(rt_, "fac")) return false;
  // 2. The working month.
  const Value month = rt_.getVar("DATAVELTO");
  if (!month.isDate() || month.date().empty()) return fail(msg::kNoMonth);
  journal_ = text(*fac_, col::NRJUR);
  type_ = text(*fac_, col::TIP);
  number_ = text(*fac_, col::NRFAC);
  isInvoice_ = journal_ == kInvoiceJournal;
  isReturn_ = journal_ == kReturnJournal;
  day_ = date(*fac_, col::DATAFAC);
  std::vector<std::string> tables = {"facr", "lotm", "nomm", "tdoc", "tjur"};
  // These tables are opened only where the catalogue knows them, so an installation without one of
  // them can still validate. The five in the list above are required.
  for (const char* a : {"inc", "tran", "grm", "um", "u3", "c5", "loc", "tari", "firm", "per"})
    if (catalogued(rt_, a)) tables.push_back(a);
  // Collections concern invoices alone, so for other journals the cash register is neither opened
  // nor, in lockTables, locked.
  if (!isInvoice_) std::erase(tables, std::string("inc"));
  if (!openTables(rt_, tables, &opened_)) return false;
  (void)fac_->goTo(recno_);
  // 3. The VAT statuses, before any lock.
  if (contains(requested_, 'V') || contains(requested_, 'P')) {
    // The second element is filled by reference with a message when the company's status cannot be
    // determined.
    std::vector<Value> soc = {Value::date(day_), Value()};
    std::optional<Value> company = callWithRefs(rt_, "GET_TVAISOC", soc);
    // An answer that is empty or not text refuses the run, with the function's own message if it
    // gave one. No answer at all lets the run go on.
    if (company && (!company->isText() || company->str().empty()))
      return fail(soc[1].isText() && !soc[1].str().empty() ? soc[1].str() : msg::kNoCompanyStatus);
    // Its result is not tested because the partner's status only gives warnings at this point.
    partnerQuery();
  }
  // 4. Nested in a caller's transaction or validation; else the file locks.
  nested_ = nestedRun_ || runJournal(rt_).active();
  // A nested run takes no locks of its own and works under those of its caller.
  if (!nested_ && !lockTables()) return false;
  (void)fac_->goTo(recno_);  // read again under the lock
  return documentChecks();
}

bool Validation::lockTables() {
  // Whole files are locked, since one validation writes the header, its rows and the lots, and for
  // a return also the header of another document. The first lock refused ends the run.
  std::vector<std::string> aliases = {"fac", "lotm", "facr"};
  if (isInvoice_ && area(rt_, "inc")) aliases.push_back("inc");
  for (const std::string& a : aliases)
    if (!locks_.lockFile(a)) return false;
  return true;
}

bool Validation::partnerQuery() {
  std::optional<Value> v =
      callByName(rt_, "XPARAM_V", {chr("IESIRI"), chr("VALID_ANAF"), chr("DA")});
  // Only the first two letters of the parameter are compared, in capitals, so "da" and "DA " both
  // switch the query on. Without a text answer the initial value, on, stays.
  if (v && v->isText()) validAnaf_ = upperTrimmed(v->str()).compare(0, 2, "DA") == 0;
  if (!validAnaf_) return true;
  // The status is asked for the document's day, not for today, under the key made of beneficiary
  // type and code.
  const entity::PartnerStatus answer =
      entity::partnerVatStatus(rt_, text(*fac_, col::TIPBENEF) + text(*fac_, col::CODBENEF), day_);
  queried_ = answer.queried;
  if (queried_) {
    partnerPayer_ = answer.payer;
    if (answer.active == "N")
      sayWarning(rt_, msg::kInactive, 3);
    else if (answer.onCollection == "D" && partnerPayer_ != "D")
      sayWarning(rt_, msg::kOnCollectionNotPayer, 3);
  }
  return true;
}

// Everything here reads the header under the lock. The checks that look up other documents use the
// same fac table, so each goes back to order 1 and to recno_ before it goes on or refuses.
bool Validation::documentChecks() {
  // 5. The document type.
  typeKey_ = journal_ + type_ + padRight(text(*fac_, col::MODEL), 1);
  if (!callByNameRequired(rt_, "SR_TDOC", {chr(typeKey_)}).logical()) return fail(msg::kNoType);
  flags_ = flagsWithoutR(rundata::typeFlags(rt_, journal_, type_));
  vatDoc_ = has(*fac_, col::FACTVA) && fac_->get(fac_->fieldPos(col::FACTVA)).logical();
  (void)fac_->goTo(recno_);
  // 6. As read into the form.
  stored_ = text(*fac_, col::STARE);
  // Compares the row with the FAC_ variables the form was filled from. A difference means that the
  // user decided on data that has changed since.
  if (!entity::asReadIntoForm(rt_, *fac_, "FAC_")) return fail(msg::kChanged);
  // 7. The dates.
  if (const std::string refused =
          entity::documentDayRefusal(rt_, day_, msg::kArchived, msg::kNotInMonth);
      !refused.empty())
    return fail(refused);
  // 8. The collections of an invoice.
  if (isInvoice_) {
    // The result is kept for vatOnCollection, which compares the kind of collections with the VAT
    // operation. A lei invoice with validated collections only warns here; one with a currency is
    // refused.
    collections_ = scanCollections(rt_, number_);
    if (collections_.validated && !trimBlanks(text(*fac_, col::MONEDA)).empty())
      return fail(msg::kCurrencyCollections);
    if (collections_.validated) sayWarning(rt_, msg::kValidatedCollections, 2);
  }
  sectionKey_ = typeKey_;
  // 9. A return's invoice.
  if (isReturn_) {
    const std::string ref = text(*fac_, col::NRSEC);
    if (!seekOn(*fac_, 5, kInvoiceJournal + ref)) {
      (void)fac_->setOrder(1), (void)fac_->goTo(recno_);
      return fail(msg::kNoReference);
    }
    // These three values are copied while fac stands on the referred invoice, because the next
    // step puts it back on the return.
    const double revalued = num(*fac_, col::VALREV);
    const bool iz = containsText(text(*fac_, col::OPTVA), "Iz");
    const std::string refKey =
        text(*fac_, col::NRJUR) + text(*fac_, col::TIP) + padRight(text(*fac_, col::MODEL), 1);
    (void)fac_->setOrder(1), (void)fac_->goTo(recno_);
    if (revalued != 0) return fail(msg::kRevalued);
    // Validating a return of an invoice with VAT on collection is refused, but cancelling one only
    // warns, so that an existing return can still be undone.
    if (iz) {
      if (contains(requested_, 'V') || contains(requested_, 'P')) return fail(msg::kIzNoReturn);
      sayWarning(rt_, msg::kIzNoReturn, 2);
    }
    // 11. Without sections of its own the return runs its invoice's.
    bool own = false;
    // One section of any of the three kinds is enough for the return to count as having its own;
    // the sets are not mixed. With none, "#INCEPUT", "#RIND" and "#SFIRSIT" all run under the
    // invoice's key.
    for (const char* block : {"#INCEPUT", "#RIND", "#SFIRSIT"})
      if (std::optional<Value> e = callByName(rt_, "TDOC_VALEXISTS", {chr(typeKey_), chr(block)});
          e && e->isLogical() && e->logical())
        own = true;
    if (!own) sectionKey_ = refKey;
  }
  // 10. No validated return on an invoice.
  if (isInvoice_) {
    // Order 4 brings together the headers whose NRSEC is this number. settleReturn writes an
    // invoice's own number into its NRSEC, so the invoice itself can turn up in this walk; the
    // test on the return journal passes over it.
    bool attached = false;
    (void)fac_->setOrder(4);
    for ((void)fac_->seek(chr(number_), table::SeekMode::Soft);
         !fac_->eof() && text(*fac_, col::NRSEC) == number_; (void)fac_->skip(1))
      if (!fac_->deleted() && text(*fac_, col::NRJUR) == kReturnJournal &&
          contains(text(*fac_, col::STARE), 'V'))
        attached = true;
    (void)fac_->setOrder(1), (void)fac_->goTo(recno_);
    if (attached) return fail(msg::kReturnAttached);
  }
  return true;
}

bool Validation::runSection(const char* block) {
  return callByNameRequired(rt_, "TDOC_VALPROCESS", {chr(sectionKey_), chr(block)}).logical();
}

// Runs inside the journalled transaction. A false result at any point stops the work and leaves
// the outcome to the caller, so each table row gets its before-image in the journal ahead of its
// first change.
bool Validation::body() {
  Journal& journal = runJournal(rt_);
  // 13.1 - 13.3 The header's variables.
  rt_.setVar("XF_OPTVA", chr(text(*fac_, col::OPTVA)));
  rt_.setVar("XF_UPD_ID", chr(rundata::auditId(rt_, 'V', journal_, number_)));
  table::Table& facr = *area(rt_, "facr");
  const int rowOrder = facr.order();
  // The record numbers are collected before any row is processed, because the script sections and
  // the writes move facr and may change its order, which would upset a walk made at the same time.
  std::vector<std::uint32_t> recnos;
  (void)facr.setOrder(4);
  const std::string key = type_ + number_;
  for ((void)facr.seek(chr(key), table::SeekMode::Soft);
       !facr.eof() && text(facr, col::TIP) + text(facr, col::NRFAC) == key; (void)facr.skip(1))
    if (!facr.deleted()) recnos.push_back(facr.recNo());
  // The first row supplies the starting VAT type and rate for "#INCEPUT". A document without rows
  // starts with a blank type and rate 0.
  std::string firstType = "   ";
  double firstRate = 0;
  if (!recnos.empty()) {
    (void)facr.goTo(recnos.front());
    firstType = text(facr, col::TVAPOZ);
    const bool stating = !trimBlanks(requested_).empty();
    const std::string cls = callByName(rt_, "GET_OPTVA", {chr("a"), chr(text(*fac_, col::OPTVA))})
                                .value_or(chr(""))
                                .str();
    // For a requested state the rate is 0 in an exempt class, otherwise the row's TVAN. A
    // cancellation takes ICM, the rate the row was last written with. With TVAN 19 and ICM 9, "V"
    // starts from 19 and a cancellation from 9.
    firstRate = stating ? (exemptClass(cls) ? 0 : num(facr, col::TVAN)) : num(facr, col::ICM);
  }
  (void)facr.setOrder(rowOrder);
  rt_.setVar("XF_TIPTVA", chr(firstType));
  rt_.setVar(vatDoc_ ? "XF_TVA" : "XF_ICM", Value::num(firstRate));
  (void)fac_->goTo(recno_);
  loadInvoiceHeader(rt_, *fac_);
  // Without a policy the variable holds an empty value and not false, since moveStock tells "ask"
  // from "refuse" by whether it is logical.
  rt_.setVar("XF_LSTOCNEG", policy_ ? Value::logical(*policy_) : Value());
  // The totals must start from zero in each run, as the rows and sections build them up anew.
  // Which tax totals exist depends on whether the document is a VAT one.
  for (const char* n : {"XF_TOTFAC", "XF_TOTFACVAL", "XF_TOTVINZ", "XF_TOTLIV", "XF_TOTLIVVAL",
                        "XF_TOTCONT", "XF_TOTRABAT", "XF_ETVLIV", "XF_ETMASA"})
    rt_.setVar(n, money(0));
  for (const char* n : vatDoc_ ? std::vector<const char*>{"XF_TOTTVA", "XF_TOTACZ"}
                               : std::vector<const char*>{"XF_TOTICM", "XF_TOTACC"})
    rt_.setVar(n, money(0));
  for (const char* n : {"XF_CONTI", "XF_CONTID", "XF_CONTE", "XF_CONTED", "XF_GESTI", "XF_GESTID",
                        "XF_GESTE", "XF_GESTED"})
    rt_.releaseVar(n);
  // From here on the state is read from this variable and not from requested_, so a section may
  // change it, for example from "V" to "P". run checks at the end that a state has not become a
  // cancellation or the reverse.
  rt_.setVar("XF_STAREFAC", chr(requested_));
  rt_.setVar("XF_CODLISTA", chr(text(*fac_, col::CODL)));
  rt_.setVar("XVALINC", money(num(*fac_, col::DOLPLA)));
  rt_.setVar("XTOTINC", money(num(*fac_, col::VALPLA)));
  // 13.4 The header's before-image, "#INCEPUT".
  journal.write(*fac_, "fac", recno_, 'E');
  if (!runSection("#INCEPUT")) return false;
  // 13.5 The rows.
  movedOut_ = contains(varText(rt_, "XF_STAREFAC"), 'V');
  if (movedOut_ || contains(stored_, 'V')) sayWarning(rt_, msg::kUpdatingLots, 0.01);
  for (std::uint32_t r : recnos)
    if (!row(r)) return false;
  // 13.6 The totals form.
  if (!trimBlanks(varText(rt_, "XF_STAREFAC")).empty() && !confirmTotals()) return false;
  // 13.7 "#SFIRSIT".
  sayWarning(rt_, msg::kUpdatingInvoices, 0.01);
  (void)fac_->goTo(recno_);
  // Must come before "#SFIRSIT", so that the closing section runs on a document whose rows are
  // already finished.
  endInvoice(rt_);
  if (!runSection("#SFIRSIT")) return false;
  // 13.8 Stock moved with the "V" the rows saw.
  if (contains(varText(rt_, "XF_STAREFAC"), 'V') != movedOut_) {
    error_ = msg::kStateSwitched;
    return false;
  }
  // 13.9 - 13.10 The last steps that can refuse, then the e-documents.
  if (!settleReturn() || !vatOnCollection()) return false;
  // Runs after the steps above have agreed, because a hook's effects outside the tables may not be
  // undone with the transaction.
  electronicSections();
  return true;
}

// Works on one row and its lot: loads the variables, settles rate and amounts, lets "#RIND" adjust
// them, then writes the row and moves the stock. The section comes before the write, so its
// changes to the variables are what gets stored.
bool Validation::row(std::uint32_t recno) {
  Journal& journal = runJournal(rt_);
  table::Table& facr = *area(rt_, "facr");
  table::Table& lots = *area(rt_, "lotm");
  (void)facr.goTo(recno);
  const std::string item = text(facr, col::CODMAT), gest = text(facr, col::GEST);
  const std::string nrtran = text(facr, col::NRTRAN);
  // 13.5.1 The lot.
  if (!seekOn(lots, 1, nrtran + item + gest)) {
    error_ = "Lotul de stoc " + nrtran + " - " + item + " - " + gest + " nu exista !";
    return false;
  }
  // Remembered because "#RIND" may move lotm; the table is put back on this row before the stock
  // is changed.
  const std::uint32_t lotRec = lots.recNo();
  // 13.5.2 The row's variables.
  loadInvoiceRow(rt_, facr, true);
  // 13.5.3 The rate of a state.
  const std::string state = varText(rt_, "XF_STAREFAC");
  const PriceModel model = priceModel(flags_);
  const bool saleFollows = model == PriceModel::VatLine || model == PriceModel::Export;
  // A cancellation has a blank state and keeps the rates and prices already in the row.
  if (!trimBlanks(state).empty()) {
    const std::string cls =
        callByName(rt_, "GET_OPTVA", {chr("a"), rt_.getVar("XF_OPTVA")}).value_or(chr("")).str();
    const double tvan = num(facr, col::TVAN), icm = num(facr, col::ICM);
    const double delivery = num(facr, col::PULIV), purchase = num(facr, col::PUINI);
    const double quantity = num(facr, col::CANT);
    // Both stay empty when nothing has to change, and then the loaded variables are left alone.
    // The sale price is recomputed only in the two price models where it follows the delivery
    // price.
    std::optional<double> rate, sale;
    if (exemptClass(cls)) {
      rate = 0;
      // Without VAT the sale price equals the delivery price.
      if (saleFollows) sale = delivery;
    } else if (tvan != icm) {
      // TVAN is not among the fields writeRow stores, while ICM is. A row once validated as exempt
      // therefore has, say, TVAN 19 and ICM 0, and the next validation outside an exempt class
      // finds them different and brings back 19.
      rate = tvan;
      // A delivery price of 10.00 with TVAN 19 gives 10.00 * 119 / 100 = 11.90.
      if (saleFollows) sale = r2(delivery * (100 + tvan) / 100);
    }
    if (rate) rt_.setVar(vatDoc_ ? "XF_TVA" : "XF_ICM", Value::num(*rate));
    if (sale) {
      rt_.setVar("XF_PUVINZ", money(*sale));
      // The markup on the purchase price in percent. With a sale price of 11.90 and a purchase
      // price of 8.00 it is 3.90 * 100 / 8.00 = 48.75.
      rt_.setVar("XF_ADCOMV", money(h_Div((*sale - purchase) * 100, purchase, 2)));
      rt_.setVar("XF_VVINZ", money(quantity * *sale));
    }
  }
  // 13.5.4 The VAT, or the older tax.
  if (vatDoc_) {
    // Uses XF_TVA and not the field, so that a rate replaced just above already counts in the base
    // and the VAT.
    const VatAmounts a =
        vatAmounts(num(facr, col::CANT), num(facr, col::PULIV), varNum(rt_, "XF_TVA"));
    rt_.setVar("XF_VBAZATVA", money(a.base));
    rt_.setVar("XF_VTVA", money(a.vat));
  } else {
    // An initial value of 200.00 at a rate of 9 gives 18.00.
    rt_.setVar("XF_VICM", money(varNum(rt_, "XF_VINIT") * varNum(rt_, "XF_ICM") / 100));
  }
  // 13.5.5 Before-images, "#RIND".
  journal.write(facr, "facr", recno, 'E');
  journal.write(lots, "lotm", lotRec, 'E');
  if (!runSection("#RIND")) return false;
  // 13.5.6 The row.
  (void)facr.goTo(recno);
  if (!writeRow(facr)) return false;
  // 13.5.7 - 13.5.8 The stock.
  (void)lots.goTo(lotRec);
  return moveStock(lots, num(facr, col::CANT), item);
}

bool Validation::writeRow(table::Table& facr) {
  static const rundata::FieldVar kRow[] = {
      {"DESCR", "XF_DESCRM"},  {"OBS1", "XF_OBS1"},     {"OBS2", "XF_OBS2"},
      {"OBS3", "XF_OBS3"},     {"GRUPA", "XF_CODGR"},   {"CENTLOT", "XF_CENTLOT"},
      {"PUCONT", "XF_PUCONT"}, {"PUINI", "XF_PUINIT"},  {"PUVIN", "XF_PUVINZ"},
      {"PULIV", "XF_PULIV"},   {"PUDOL", "XF_PULIVVAL"}};
  std::string bad;
  // Each later step runs only if the ones before succeeded, so bad names the first field whose
  // value was refused.
  bool ok = rundata::putVars(rt_, facr, kRow, &bad);
  const Value rate = rt_.getVar(vatDoc_ ? "XF_TVA" : "XF_ICMN");
  ok = ok && putVar(facr, col::ICM, rate, &bad);
  // On a document without VAT the VAT type is blanked and base and VAT are set to zero, which
  // clears what an earlier validation may have left there.
  ok = ok && putVar(facr, col::TVAPOZ, vatDoc_ ? rt_.getVar("XF_TIPTVA") : chr("   "), &bad);
  ok = ok && putVar(facr, col::VBAZA, vatDoc_ ? rt_.getVar("XF_VBAZATVA") : Value::num(0), &bad);
  ok = ok && putVar(facr, col::VTVA, vatDoc_ ? rt_.getVar("XF_VTVA") : Value::num(0), &bad);
  ok = ok && putVar(facr, col::ACC, rt_.getVar(vatDoc_ ? "XF_ACZ" : "XF_ACC"), &bad);
  // This write and the flush do not fill bad; the message below then names NB_UPD.
  ok = ok && put(facr, col::NB_UPD, Value::num(nextCounter(num(facr, col::NB_UPD))));
  ok = ok && facr.flush().ok();
  if (!ok)
    error_ = "Valoare eronata in campul " + (bad.empty() ? std::string(col::NB_UPD) : bad) +
             " al rindului " + trimBlanks(text(facr, col::CODMAT)) + " !";
  return ok;
}

// Undoes the movement of the earlier validation and applies that of the present one in a single
// change of the lot. The journal already holds the lot's before-image when this is called.
bool Validation::moveStock(table::Table& lot, double quantity, const std::string& item) {
  const bool back = contains(stored_, 'V');
  const bool out = contains(varText(rt_, "XF_STAREFAC"), 'V');
  // "#RIND" has just run and may have switched the state. Going on would leave this lot treated
  // differently from those of the rows before.
  if (out != movedOut_) {
    error_ = msg::kStateSwitched;
    return false;
  }
  if (!back && !out) return true;
  const double before = num(lot, col::IESIRI), profit = num(lot, col::CIST);
  const double vcist = varNum(rt_, "XF_VCIST");
  // With IESIRI 10 and a quantity of 4, a first validation gives 14, a cancellation of a validated
  // document gives 6, and validating again gives 10 - 4 + 4 = 10. The cost in CIST follows the
  // same steps with XF_VCIST.
  double taken = before, cist = profit;
  if (back) taken -= quantity, cist -= vcist;
  if (out) taken += quantity, cist += vcist;
  // Rounding to three decimals comes before the comparison with the old value, so that a remainder
  // of the floating-point sums is not taken for stock going out.
  taken = roundDecimal(taken, 3);
  const double stoci = num(lot, col::STOCI);
  const double after = stoci - taken;
  const Value lst = rt_.getVar("XF_LSTOCNEG");
  const bool accept = lst.isLogical() && lst.logical();
  // Only a row that takes stock out can leave too little of it.
  if (!accept && taken > before && stockTooLow(stoci, after)) {
    const std::string head = "Velto:" + item + " stoc negativ:" + formatNumber(after, 12, 3);
    // A logical value can only be false here, as true was accepted above: the caller decided
    // beforehand, so the run is refused without a question.
    if (lst.isLogical()) {
      error_ = head + " ABANDON !";
      return false;
    }
    (void)callByName(rt_, "TONE", {Value::num(440), Value::num(2)});
    // Any answer other than "D" refuses, including the empty one given by Esc or by a station with
    // no screen.
    if (ask(rt_, head + " Acceptati ? [D,N] :") != "D") return false;
  }
  bool ok = put(lot, col::IESIRI, Value::num(taken)) && put(lot, col::CIST, Value::num(r2(cist))) &&
            put(lot, col::NB_UPD, Value::num(nextCounter(num(lot, col::NB_UPD)))) &&
            lot.flush().ok();
  if (!ok) error_ = "Valoare eronata in lotul " + trimBlanks(item) + " !";
  return ok;
}

bool Validation::confirmTotals() {
  // A nested run (an import) has no one to ask.
  if (nested_) return true;
  // The totals form is shown only where there is a user interface; leaving it with a refusal ends
  // the validation.
  if (ui::uiOf(rt_) && !facImplget(rt_, priceModel(flags_) == PriceModel::Export)) return false;
  // If the question function is not registered at all, nobody can be asked and the save counts as
  // agreed. An Esc in a registered one is a refusal.
  return ask(rt_, msg::kSave) == "D" || !rt_.registry().find("H_MESQRY");
}

// Adjusts the settled amounts of the invoice a return refers to. The totals of the rows must be
// complete by now, so it runs after "#SFIRSIT".
bool Validation::settleReturn() {
  if (!isReturn_) return true;
  const std::string state = varText(rt_, "XF_STAREFAC");
  const bool cancel = trimBlanks(state).empty();
  // What this validation applies, and what its cancellation gives back:
  // only a return whose list code has "F" settles its invoice.
  const bool settles =
      cancel ? contains(text(*fac_, col::CODL), 'F') : contains(varText(rt_, "XF_CODLISTA"), 'F');
  if (!settles) return true;
  // These two variables are not written here: writeHeader stores them later in VALPLA and DOLPLA
  // of the return. A cancellation sets them to zero.
  rt_.setVar("XTOTINC", money(cancel ? 0 : varNum(rt_, "XF_TOTFAC")));
  rt_.setVar("XVALINC", money(cancel ? 0 : varNum(rt_, "XF_TOTFACVAL")));
  if (contains(state, 'C')) return true;
  // The return's own amounts are read before the seek moves fac to the invoice.
  const double storedLei = num(*fac_, col::VALPLA), storedCur = num(*fac_, col::DOLPLA);
  const std::string ref = text(*fac_, col::NRSEC);
  if (!seekOn(*fac_, 5, kInvoiceJournal + ref)) {
    (void)fac_->setOrder(1), (void)fac_->goTo(recno_);
    error_ = "Factura referita: " + ref + " NU EXISTA !";
    return false;
  }
  const std::uint32_t invoice = fac_->recNo();
  runJournal(rt_).write(*fac_, "fac", invoice, 'E');
  double lei = num(*fac_, col::VALPLA), cur = num(*fac_, col::DOLPLA);
  // First gives back what the earlier validation took, then takes the new total. With 500 on the
  // invoice, 100 stored on a validated return and a new total of 120, the result is 500 + 100 -
  // 120 = 480; a cancellation ends at 600.
  if (contains(stored_, 'V')) lei += storedLei, cur += storedCur;
  if (contains(state, 'V')) lei -= varNum(rt_, "XF_TOTFAC"), cur -= varNum(rt_, "XF_TOTFACVAL");
  bool ok = put(*fac_, col::VALPLA, Value::num(r2(lei))) &&
            put(*fac_, col::DOLPLA, Value::num(r2(cur))) &&
            put(*fac_, col::NRSEC, chr(text(*fac_, col::NRFAC))) &&
            put(*fac_, col::NB_UPD, Value::num(nextCounter(num(*fac_, col::NB_UPD)))) &&
            fac_->flush().ok();
  (void)fac_->setOrder(1), (void)fac_->goTo(recno_);
  if (!ok) error_ = "Factura referita: " + ref + " nu poate fi actualizata !";
  return ok;
}

// Compares the final VAT operation with the list code and with the collections found by
// documentChecks. It waits until the sections have run, as they may change both XF_OPTVA and
// XF_CODLISTA. Cancellations and state "C" pass without a check.
bool Validation::vatOnCollection() {
  const std::string state = varText(rt_, "XF_STAREFAC");
  if (!contains(state, 'V') && !contains(state, 'P')) return true;
  const std::string optva = varText(rt_, "XF_OPTVA");
  const bool iz = containsText(optva, "Iz");
  const std::string list = varText(rt_, "XF_CODLISTA");
  if (iz && !contains(list, 'F') && !contains(list, 'T'))
    error_ = msg::kIzNotPayable;
  else if (!iz && collections_.withVat)
    error_ = msg::kWasIz;
  else if (iz && collections_.withoutVat)
    error_ = msg::kWasNotIz;
  if (!error_.empty()) return false;
  // Without a status from the query there is nothing to compare the fiscal code with. A mismatch
  // only warns.
  if (queried_) {
    const bool ro = upperTrimmed(varText(rt_, "XF_CODFISC")).compare(0, 2, "RO") == 0;
    if (partnerPayer_ == "D" && !ro)
      sayWarning(rt_, msg::kPayerNoRo, 3);
    else if (partnerPayer_ == "N" && ro)
      sayWarning(rt_, msg::kNonPayerRo, 3);
  }
  return vatOperationRecheck();
}

bool Validation::vatOperationRecheck() {
  // Takes the operation stored in the header to decide whether a check is needed, while the check
  // at the end is made on XF_OPTVA, the one about to be written.
  const std::string stored = trimBlanks(text(*fac_, col::OPTVA));
  if (!contains(flags_, 'J')) return true;
  std::vector<Value> typeList;
  if (Value l = rt_.getVar("XF_LOPTVA0"); l.isArray()) typeList = l.arrayRef()->items;
  // An empty operation is acceptable as it stands only if the type's list offers a blank entry;
  // otherwise it goes through the check like "Ix" and "Iz".
  const bool emptyAllowed = std::any_of(typeList.begin(), typeList.end(), [](const Value& c) {
    return c.isText() && trimBlanks(c.str()).empty();
  });
  if (!(containsText(stored, "Ix") || containsText(stored, "Iz") ||
        (stored.empty() && !emptyAllowed)))
    return true;
  std::vector<Value> soc = {Value::date(day_), Value()};
  std::optional<Value> company = callWithRefs(rt_, "GET_STVAISOC", soc);
  // The second function is asked only when the first gives no result; an empty text from the first
  // is an answer and leads to the refusal below.
  if (!company) company = callWithRefs(rt_, "GET_TVAISOC", soc);
  if (!company || !company->isText() || company->str().empty()) {
    error_ = soc[1].isText() && !soc[1].str().empty() ? soc[1].str() : msg::kNoCompanyStatus;
    return false;
  }
  // The table is built only if no caller has already supplied it as an array.
  if (!rt_.getVar("ATVAI").isArray())
    if (std::optional<Value> t = callByName(rt_, "BLD_AVTVAI")) rt_.declarePrivate("ATVAI", *t);
  const Value partner = chr(padRight(varText(rt_, "XF_TVAICLIENT"), 1));
  if (std::optional<Value> allowed = callByName(
          rt_, "GET_LOPTVA", {chr("MV"), *company, partner, Value::array(typeList), chr("V")}))
    rt_.setVar("XF_LOPTVA", *allowed);
  // No verdict counts as allowed; only an explicit false refuses, with the reason placed in
  // error_.
  return entity::vatOperationAllowed(rt_, "MV", *company, partner, rt_.getVar("XF_OPTVA"), &error_)
      .value_or(true);
}

void Validation::electronicSections() {
  if (contains(varText(rt_, "XF_STAREFAC"), 'V'))
    (void)scripts::runHook(rt_, scripts::kHookFacEs, "SECTIUNE_EF_VALID");
  (void)scripts::runHook(rt_, scripts::kHookFacEs, "SECTIUNE_ET_VALID");
}

// The header is written from within the logged commit, so the change and its entry in the event
// list go together. A refused log entry ends the validation with its own message.
bool Validation::commit() {
  const std::string finalState = varText(rt_, "XF_STAREFAC");
  return commitLogged(*fac_, "fac", "Facturi/iesiri", type_ + number_,
                      rundata::validationLogText(finalState, queried_), msg::kLogRefused,
                      [&] { return writeHeader(finalState); });
}

bool Validation::writeHeader(const std::string& finalState) {
  (void)fac_->goTo(recno_);
  // VALPLA and DOLPLA come from XTOTINC and XVALINC, loaded from the header in body and replaced
  // by settleReturn for a return that settles its invoice.
  static const rundata::FieldVar kHeader[] = {
      {"DSCAD", "XF_DATASCAD"},  {"TVAIBENEF", "XF_TVAICLIENT"}, {"CONT", "XF_CONTCLIENT"},
      {"VALINC", "XF_TOTFAC"},   {"DOLINC", "XF_TOTFACVAL"},     {"VALVIN", "XF_TOTVINZ"},
      {"VALLIV", "XF_TOTLIV"},   {"DOLLIV", "XF_TOTLIVVAL"},     {"VALPLA", "XTOTINC"},
      {"INCCURS", "XF_INCCURS"}, {"DOLPLA", "XVALINC"},          {"VALINR", "XF_TOTCONT"},
      {"CODL", "XF_CODLISTA"},   {"OPTVA", "XF_OPTVA"},          {"NRCMD", "XF_NRCMD"},
      {"CENTDOC", "XF_CENTDOC"}, {"ETMASA", "XF_ETMASA"},        {"ETVLIV", "XF_ETVLIV"}};
  std::string bad;
  bool ok = rundata::putVars(rt_, *fac_, kHeader, &bad);
  ok = ok && putVar(*fac_, col::VALICM, rt_.getVar(vatDoc_ ? "XF_TOTTVA" : "XF_TOTICM"), &bad);
  ok = ok && putVar(*fac_, col::VALACC, rt_.getVar(vatDoc_ ? "XF_TOTACZ" : "XF_TOTACC"), &bad);
  // The VAT due date of a final validation before 2014.
  Date vatDue;
  if (contains(finalState, 'V') && !day_.empty() && day_ < rundata::kVatDueWhenUnpaidUntil) {
    // The document's own day is the due date unless the operation has "Iz"; then the number of
    // days from the constant is added through X_CALCSCAD. If that gives no date, the document's
    // day stays.
    vatDue = day_;
    if (containsText(varText(rt_, "XF_OPTVA"), "Iz")) {
      // COFCT(code, x, decimals, @message): silent when the constant is missing.
      std::vector<Value> c = {chr("SCADENTA-TVA"), Value(), Value(), chr("")};
      std::optional<Value> days = callWithRefs(rt_, "COFCT", c);
      if (std::optional<Value> d =
              callByName(rt_, "X_CALCSCAD",
                         {Value::date(day_), days && days->isNum() ? *days : Value::num(0)});
          d && d->isDate())
        vatDue = d->date();
    }
  }
  // Written in every case: outside the condition above vatDue is empty and clears a date left by
  // an earlier validation.
  ok = ok && put(*fac_, col::DSCADTVA, Value::date(vatDue));
  ok = ok && put(*fac_, col::EF_TIP,
                 chr(contains(finalState, 'V') ? varText(rt_, "XF_EFTIP") : std::string("  ")));
  // Comes after the field writes, so the state and the audit id are stamped only on a header whose
  // values were all accepted.
  ok = ok &&
       entity::stampValidated(*fac_, finalState, varText(rt_, "XF_ETTIP"), rt_.getVar("XF_UPD_ID"));
  if (!ok)
    error_ = bad.empty() ? std::string(msg::kChanged)
                         : "Valoare eronata in campul " + bad + " al facturii !";
  return ok;
}

bool Validation::run() {
  if (!prepare()) return false;
  // 12. - 17. The transaction; the body; the outcome: a script may switch
  // between "V", "P" and "C", never between a state and a cancellation; the
  // commit; the locks released; a nested run not kept ends its caller's
  // script with "A".
  return runJournalled({msg::kUnfinished,
                        msg::kRestoreFailed,
                        {"fac", "facr", "lotm", "inc"},
                        [this] {
                          const bool done = body();
                          const bool wantsState = !trimBlanks(requested_).empty();
                          const bool hasState = !trimBlanks(varText(rt_, "XF_STAREFAC")).empty();
                          // Only blank or not blank is compared: a requested "V" that ends as "P"
                          // is kept, one that ends blank is refused. commit is the last operand,
                          // so it runs only when both the body and this comparison succeeded.
                          return done && wantsState == hasState && commit();
                        },
                        [this] {
                          (void)fac_->setOrder(1);
                          (void)fac_->goTo(recno_);
                        }});
}

}  // namespace

bool stockTooLow(double stoci, double after) {
  // The small margin absorbs rounding, as quantities have three decimals: with STOCI 10 a
  // remainder of -0.0005 passes and -2 does not. A lot whose STOCI is 0 is exempt from the check.
  return after < -0.0009 && stoci != 0;
}

bool invoiceValidationRunning(Runtime& rt) {
  // No flag object yet means that no validation is running.
  const InvoiceValidationRun* v = rt.findExt<InvoiceValidationRun>();
  return v && v->depth > 0;
}

// Sets up the variables, the running flag and the run mode, then hands over to one Validation
// object. The variables are declared within this frame, so a nested run works on its own set and
// does not overwrite its caller's.
bool facValid(Runtime& rt, const std::string& requested, StockPolicy policy) {
  Runtime::Frame frame(rt, "FAC_VALID");
  declareInvoiceVars(rt);
  for (const char* n : {"XF_LSTOCNEG", "XF_UPD_ID", "XTOTINC", "XVALINC", "XF_LOPTVA"})
    rt.declarePrivate(n);
  InvoiceValidationRun& flag = rt.ext<InvoiceValidationRun>();
  // Must be read before the increment below, otherwise every run would take itself for a nested
  // one and skip the locks.
  const bool nestedRun = flag.depth > 0;
  const char mode = invoiceRunMode(rt);
  ++flag.depth;
  setInvoiceRunMode(rt, 'V');
  struct Down {
    Runtime& rt;
    InvoiceValidationRun& f;
    char mode;
    // A destructor restores the depth and the former mode on every way out, exceptions included.
    // The Validation object is declared later and so destroyed earlier, which keeps the flag
    // raised until its cleanup is done.
    ~Down() {
      --f.depth;
      setInvoiceRunMode(rt, mode);
    }
  } down{rt, flag, mode};
  // The state is padded to three characters, so "V" becomes "V  " and an empty request becomes
  // three blanks, which means a cancellation.
  Validation v(rt, padRight(requested, 3), policy, nestedRun);
  return v.run();
}

void registerInvoiceValidation(Registry& reg) {
  reg.addCallable("FAC_VALID", [](Runtime& rt, Args& a) {
    // A first argument that is not text is taken as three blanks, so it asks for a cancellation.
    const std::string requested = a[0].isText() ? a[0].str() : std::string("   ");
    // Anything but a logical second argument leaves the policy open, and the user is asked about
    // negative stock.
    const StockPolicy policy = a[1].isLogical() ? StockPolicy(a[1].logical()) : std::nullopt;
    (void)facValid(rt, requested, policy);
    return Value::logical(true);
  });
  reg.addCallable("FAC_INITIALIZARE",
                  [](Runtime& rt, Args&) { return Value::logical(facInitialize(rt)); });
  reg.addCallable("FAC_LOTMFILT",
                  [](Runtime& rt, Args&) { return Value::logical(facLotFilter(rt)); });
  reg.addCallable("FAC_TERMINARE",
                  [](Runtime& rt, Args&) { return Value::logical(facTerminate(rt)); });
  // FAC_CONTARE(start of the period): the posting step.
  reg.addCallable("FAC_CONTARE", [](Runtime& rt, Args& a) {
    std::string start;
    if (a[0].isDate()) {
      const Date d = a[0].date();
      char b[16];
      // The period start becomes text as year, month and day: 1 March 2024 gives "20240301". An
      // empty date gives an empty string, as does an argument that is neither date nor text.
      std::snprintf(b, sizeof b, "%04d%02d%02d", d.year(), d.month(), d.dayOfMonth());
      start = d.empty() ? "" : b;
    } else if (a[0].isText()) {
      start = a[0].str();
    }
    return Value::logical(postInvoices(rt, start));
  });
  // FAC_IMPLGET: the totals form of the running validation.
  reg.addCallable("FAC_IMPLGET", [](Runtime& rt, Args&) {
    const Value fl = rt.getVar("FAC_FL");
    // The flags come from the caller's FAC_FL variable, and a value that is not text is treated as
    // no flags. They only decide whether the form is opened in its export variant.
    const std::string flags = flagsWithoutR(fl.isText() ? fl.str() : std::string());
    return Value::logical(facImplget(rt, priceModel(flags) == PriceModel::Export));
  });
}

}  // namespace qv::invoicing
