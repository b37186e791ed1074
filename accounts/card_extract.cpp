// The extraction of the account cards. See card_extract.h.
//
// Layer: accounts.
#include "accounts/card_extract.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

#include "core/by_name.h"
#include "core/columns/fac.h"
#include "core/columns/inc.h"
#include "core/columns/tran.h"
#include "core/core_state.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/station.h"
#include "entity/journal_kit.h"
#include "entity/record/run_tables.h"
#include "platform/os/textfile.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::accounts {
namespace {

using rundata::area;
using rundata::date;
using rundata::num;
using rundata::text;

// Builds the cards of customers or suppliers for a period from the invoices or receipts and the
// cash register. Run reads the source tables into memory, turns each selected document and
// settlement into either an addition to its card's opening row or a movement row, sorts the rows
// by key, has totalCards close each card, and writes the result. Settlements are reached from
// their documents when a selection is present, otherwise in one pass by date after the documents.
// An abandoned or failed run leaves the cards empty, and the collected errors go to a text file.
constexpr const char* kEscape = "ESC apasat => Abandon";
constexpr const char* kSequence = "Eroare secventa inregistrari !";

// Sums of doubles carry tiny residues, so balances are compared with zero or with each other only
// after this rounding. For instance 0.1 + 0.2 - 0.3 is not exactly 0 until it is rounded.
double r2(double v) {
  return roundDecimal(v, 2);
}
bool contains(const std::string& s, char c) {
  return s.find(c) != std::string::npos;
}
// Trailing blanks of the criterion are dropped and a blank criterion accepts everything. "411  "
// accepts "4111" but not "41", which is shorter than the prefix.
bool prefixed(const std::string& value, const std::string& prefix) {
  const std::string p = rtrimBlanks(prefix);
  return p.empty() || value.compare(0, p.size(), p) == 0;
}
bool startsWith(const std::string& s, const char* p) {
  return s.compare(0, std::char_traits<char>::length(p), p) == 0;
}
// The buffer has no room for a terminator, so the length is passed explicitly. The eight
// characters become part of the row key, which is sorted as text.
std::string dtosOf(Date d) {
  char b[8];
  d.toDtos(b);
  return std::string(b, 8);
}

// The rate implied by a currency and a lei amount (0 on no currency).
double impliedRate(Runtime& rt, double currency, double lei) {
  if (currency == 0) return 0;
  const Value v = callByNameRequired(rt, "CSCH_CALCUL", {Value::num(currency), Value::num(lei)});
  return v.isNum() ? v.num() : 0;
}

// The working values of a document line (an invoice or return; a receipt's
// creditor) and its amounts: lei, currency, VAT.
struct Working {
  std::string nrcmd, jur, nr, tipfact, nrdoc, tipdoc, tippart, partener, cont, moneda, optva;
  std::string denumire, localitate, kinds, codl, stare, nrrs, nrsec;
  Date data, datadoc, dscad, dscadtva;
  double val = 0, dol = 0, vat = 0;
  bool leiOnly = false;  // a customs or expenses line: no currency
  // The values are passed by position, so their order here must follow the field order of
  // KeyValues.
  KeyValues key() const { return {cont, moneda, nrcmd, tippart, partener, denumire, nr, tipfact}; }
};

// A row of the cash register.
struct CashRow {
  std::string nrjur, nrfila, tipip, tipdoc, nrdoc, nrfac, tipfact, stare, moneda;
  Date data, datadoc;
  // In a settlement sumaval becomes the currency paid, sumafac the lei paid and sumarev an
  // addition to the billed lei. suma serves only for the exchange rate and the exchange
  // difference.
  double sumaval = 0, suma = 0, sumafac = 0, sumarev = 0, sumarev2 = 0, sumaprv2 = 0, tvaip = 0;
};

// A source document: an invoice (its one line, kind blank) or a receipt
// (its creditor lines "F" supplier, "V" customs, "C" expenses, each with its
// creditor, document, due date, account and amounts; only the supplier's
// line has a currency and VAT on payment).
struct Source {
  Working line[3];
  int lines = 1;
  double customsVat = 0, expensesVat = 0;
  const Working& head() const { return line[0]; }
};
// A letter's position is the index of its line in Source::line. Both the creditor selection and
// the search for the line a payment settles rely on this order.
constexpr char kCreditors[] = "FVC";

Source invoiceOf(table::Table& fac) {
  Source s;
  Working& w = s.line[0];
  w.nrcmd = text(fac, col::fac::NRCMD);
  w.jur = text(fac, col::fac::NRJUR);
  w.nr = text(fac, col::fac::NRFAC);
  // One blank, not an empty string: the settlements are looked up by number plus kind, and an
  // invoice's cash rows carry a blank kind.
  w.tipfact = " ";
  w.nrrs = text(fac, col::fac::NRRS);
  w.nrsec = text(fac, col::fac::NRSEC);
  w.nrdoc = w.nrrs;
  w.tipdoc = text(fac, col::fac::TIP);
  w.data = w.datadoc = date(fac, col::fac::DATAFAC);
  w.dscad = date(fac, col::fac::DSCAD);
  w.dscadtva = date(fac, col::fac::DSCADTVA);
  w.tippart = text(fac, col::fac::TIPBENEF);
  w.partener = text(fac, col::fac::CODBENEF);
  w.cont = text(fac, col::fac::CONT);
  w.moneda = text(fac, col::fac::MONEDA);
  w.optva = text(fac, col::fac::OPTVA);
  w.codl = text(fac, col::fac::CODL);
  w.stare = text(fac, col::fac::STARE);
  w.val = num(fac, col::fac::VALINC);
  w.dol = num(fac, col::fac::DOLINC);
  w.vat = num(fac, col::fac::VALICM);
  return s;
}

Source receiptOf(table::Table& tran) {
  Source r;
  r.lines = 3;
  Working base;
  base.nrcmd = text(tran, col::tran::NRCMD);
  base.jur = text(tran, col::tran::NRJUR);
  base.nr = text(tran, col::tran::NRTRAN);
  base.tipdoc = text(tran, col::tran::TIPDCM);
  base.data = date(tran, col::tran::DATAINT);
  base.optva = text(tran, col::tran::OPTVA);
  base.codl = text(tran, col::tran::CODL);
  base.stare = text(tran, col::tran::STARE);
  struct Fields {
    const char *type, *code, *doc, *day, *due, *account, *value;
  };
  // One row per creditor, in the order of kCreditors. A null type means the table has no type
  // field for that creditor, and the loop then uses "F".
  const Fields f[3] = {{col::tran::TIPFURN, col::tran::FURNIZOR, col::tran::NRDOC,
                        col::tran::DATADOC, col::tran::FDSCAD, col::tran::CONT, col::tran::VAL},
                       {nullptr, col::tran::FURVAMA, col::tran::NRVAMA, col::tran::DATAVAMA,
                        col::tran::VDSCAD, col::tran::CONTVAMA, col::tran::VALVAMA},
                       {nullptr, col::tran::FURCHEL, col::tran::NRCHEL, col::tran::DATACHEL,
                        col::tran::CDSCAD, col::tran::CONTCHEL, col::tran::VALCHEL}};
  for (int k = 0; k < 3; ++k) {
    Working& w = r.line[k];
    w = base;
    w.tipfact = std::string(1, kCreditors[k]);
    w.tippart = f[k].type ? text(tran, f[k].type) : "F";
    w.partener = text(tran, f[k].code);
    w.nrdoc = text(tran, f[k].doc);
    w.datadoc = date(tran, f[k].day);
    w.dscad = date(tran, f[k].due);
    w.cont = text(tran, f[k].account);
    w.val = num(tran, f[k].value);
    w.leiOnly = k != 0;
    if (k == 0) {
      w.moneda = text(tran, col::tran::MONEDA);
      w.dol = num(tran, col::tran::VALDOL);
      // Only the part of the VAT left after TVANED is followed: a TVA of 190 with a TVANED of 40
      // gives 150.
      w.vat = num(tran, col::tran::TVA) - num(tran, col::tran::TVANED);
    } else {
      // The customs and expenses lines take no part in VAT on payment, so the option copied from
      // the base must not reach their rows.
      w.optva.clear();
    }
  }
  // These two amounts stay on the source and not on a line, because they serve only the check for
  // a receipt that mixes VAT on payment with customs or expenses.
  r.customsVat = num(tran, col::tran::TVAVAMA);
  r.expensesVat = num(tran, col::tran::TVACHEL);
  return r;
}

CashRow cashOf(table::Table& inc) {
  CashRow c;
  c.nrjur = text(inc, col::inc::NRJUR);
  c.nrfila = text(inc, col::inc::NRFILA);
  c.tipip = text(inc, col::inc::TIPIP);
  c.tipdoc = text(inc, col::inc::TIPDOC);
  c.nrdoc = text(inc, col::inc::NRDOC);
  c.nrfac = text(inc, col::inc::NRFAC);
  c.tipfact = text(inc, col::inc::TIPFACT);
  c.stare = text(inc, col::inc::STARE);
  c.moneda = text(inc, col::inc::MONEDA);
  c.data = date(inc, col::inc::DATA);
  c.datadoc = date(inc, col::inc::DATADOC);
  c.sumaval = num(inc, col::inc::SUMAVAL);
  c.suma = num(inc, col::inc::SUMA);
  c.sumafac = num(inc, col::inc::SUMAFAC);
  c.sumarev = num(inc, col::inc::SUMAREV);
  c.sumarev2 = num(inc, col::inc::SUMAREV2);
  c.sumaprv2 = num(inc, col::inc::SUMAPRV2);
  c.tvaip = num(inc, col::inc::TVAIP);
  return c;
}

// Every live record of a table, in record order.
template <typename T, typename F>
std::vector<T> readAll(table::Table& t, F of) {
  std::vector<T> v;
  // The table is shared with the rest of the run, so its order and position are put back after the
  // reading. Record order is what the later stable sorts keep for documents of the same day.
  const int order = t.order();
  // At the end of the table there is no record to return to; 0 marks that case and the goTo below
  // is skipped.
  const std::uint32_t at = t.eof() ? 0 : t.recNo();
  (void)t.setOrder(0);
  for ((void)t.goTop(); !t.eof(); (void)t.skip(1))
    if (!t.deleted()) v.push_back(of(t));
  (void)t.setOrder(order);
  if (at) (void)t.goTo(at);
  return v;
}

// A partner by type and code through VF_PART: found, name, locality and
// (for a firm) its type letters.
struct Partner {
  bool found = false;
  std::string name, locality, kinds;
};
Partner lookUpPartner(Runtime& rt, const std::string& typedCode) {
  Partner p;
  // The first character is the partner type, so a code with nothing but blanks after it names
  // nobody and is answered without a call.
  if (isBlank(typedCode.size() > 1 ? typedCode.substr(1) : "")) return p;
  std::vector<Value> args{Value::chr(typedCode)};
  // VF_PART takes twelve arguments and answers through them, so the blank ones are slots to be
  // filled: 1 is read back as the name, 3 as the type letters and 5 as the locality.
  for (int i = 1; i < 12; ++i) args.push_back(Value::chr(""));
  const std::optional<Value> r = rundata::callWithRefs(rt, "VF_PART", args);
  if (!r || !r->isLogical() || !r->logical()) return p;
  auto slot = [&args](std::size_t i) { return args[i].isText() ? trimBlanks(args[i].str()) : ""; };
  p.found = true;
  p.name = slot(1);
  p.kinds = slot(3);
  p.locality = slot(5);
  return p;
}

// The operations log's opening record of the extraction, and its closing.
class RunLog {
 public:
  RunLog(Runtime& rt, table::Table* t, const std::string& alias, const std::string& what)
      : log_(runLog(rt)) {
    ctx_.oper = 'O';
    ctx_.table = t;
    ctx_.alias = alias;
    ctx_.title = what;
    ctx_.key = [] { return std::string(); };
    // If the lock is refused, no opening record is written and opened() stays false, which makes
    // run() stop before it reads any document.
    if (!log_.lock(ctx_)) return;
    opened_ = log_.log('<', ctx_, std::nullopt, what);
    log_.unlock();
  }
  // Does nothing unless the opening record was written. No destructor calls it, so a return added
  // to run() after the log is opened must close the log first.
  void close() {
    if (!opened_ || !log_.lock(ctx_, true)) return;
    (void)log_.log('>', ctx_);
    log_.unlock();
    opened_ = false;
  }
  bool opened() const { return opened_; }

 private:
  OpLog& log_;
  OpContext ctx_;
  bool opened_ = false;
};

// What the two sides name apart in the passes over the documents and
// their settlements.
struct SideTexts {
  const char* settles;  // TIPIP of a settlement: "I" collection, "P" payment
  const char* unknown;  // the unknown-partner line: prefix and who
  const char* who;
  const char* missing;  // a settlement refused: why, and what it means
  const char* unvalidated;
  const char* unpaid;
  const char* left;
};
// The texts are matched to the fields by position. Put together, a refused settlement reads like
// "Fila:REG/4 factura inexistenta: 120, incasarea nu se include".
constexpr SideTexts kCustomerTexts{"I",
                                   "Fac:",
                                   " client inexistent: ",
                                   " factura inexistenta: ",
                                   " factura nevalidata: ",
                                   " factura nu se plateste: ",
                                   ", incasarea nu se include"};
constexpr SideTexts kSupplierTexts{"P",
                                   "Rec:",
                                   " furnizor inexistent: ",
                                   " receptie inexistenta: ",
                                   " receptie nevalidata: ",
                                   " receptia nu se plateste: ",
                                   ", plata nu se include"};

// The indexes of `v` in the order of `day` (stable: record order within a day).
template <typename T, typename F>
std::vector<std::size_t> byDate(const std::vector<T>& v, F day) {
  // Positions are sorted instead of the elements, because the lookup maps hold indexes into the
  // same vectors and would point to the wrong items after a reorder. Days 5, 3, 5 give the order
  // 1, 0, 2.
  std::vector<std::size_t> order(v.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return day(v[a]) < day(v[b]); });
  return order;
}

// One object serves one extraction: finish() moves the rows out, and the partner cache and the
// lookup maps are never cleared. The escape poll and the progress callback are held by reference,
// so they must outlive the call to run().
class Run {
 public:
  Run(Runtime& rt, Side side, const Selection& sel, const Levels& levels, const EscapePoll& esc,
      const Progress& progress)
      : rt_(rt),
        side_(side),
        sel_(sel),
        lv_(levels),
        esc_(esc),
        progress_(progress),
        method_(revaluationMethod(rt, side)),
        selection_(sel.present()),
        filtru_(sel.compose(side)) {}

  Extraction run();

 private:
  // Without the B level or a currency selection the cards are kept in lei only, and the currency
  // amounts of the documents are left at zero.
  bool currencyOn() const { return lv_.has('B') || sel_.currency == 'V'; }
  bool customers() const { return side_ == Side::Customers; }
  // With `flag` false the line still goes to the error file, but it does not by itself raise
  // showErrors.
  void error(std::string line, bool flag = true) {
    out_.errors.push_back(std::move(line));
    if (flag) out_.showErrors = true;
  }
  void reading(const std::string& journal, const std::string& type, const std::string& nr,
               Date day) const {
    if (progress_) progress_(journal, type + "/" + rtrimBlanks(nr), day);
  }
  // Sets the error text as well as returning true. The passes simply return on it, and run() sees
  // from the text that it must not go on.
  bool escaped() {
    if (!esc_ || !esc_()) return false;
    out_.error = kEscape;
    return true;
  }
  const SideTexts& texts() const { return customers() ? kCustomerTexts : kSupplierTexts; }
  // A customer invoice is validated or proforma, a receipt validated; both
  // are to be paid ("F" or "T" in CODL).
  bool validated(const Working& head) const {
    return contains(head.stare, 'V') || (customers() && contains(head.stare, 'P'));
  }
  static bool payable(const Working& head) {
    return contains(head.codl, 'F') || contains(head.codl, 'T');
  }
  // For customers the key starts with the five characters of the invoice journal, exactly as run()
  // builds it, so a return with the same number is never found here.
  const Source* sourceOf(const std::string& nr) const {
    auto it = sourceByNr_.find(customers() ? "MVF  " + nr : nr);
    return it == sourceByNr_.end() ? nullptr : &sources_[it->second];
  }
  void partnerOf(Working& w);
  bool selected(const Working& w) const;
  // VAT on collection is followed only when the cards are grouped last by invoice and no currency
  // kind is selected; otherwise the VAT amounts of the rows stay 0.
  bool vatFlag(const Working& w) const {
    return contains(w.optva, 'z') && lv_.last() == 'F' && sel_.currency == ' ';
  }
  CardRow movement(const Working& w, Date day, const char* kind) const;
  // The reference points into rows_ and is invalid after the next push_back. The callers therefore
  // finish with the opening row before they add a movement.
  CardRow& opening(const Working& w);
  void document(const Working& w, bool vat);
  void settlement(const Working& w, const CashRow& c, bool vat);
  void documents();
  void settlementsByDate();
  void vatWarnings();
  bool finish();

  Runtime& rt_;
  Side side_;
  Selection sel_;
  Levels lv_;
  const EscapePoll& esc_;
  const Progress& progress_;
  std::string method_;
  bool selection_;
  std::string filtru_;
  Extraction out_;
  std::vector<CardRow> rows_;
  std::unordered_map<std::string, std::size_t> openings_;  // group key -> row
  std::unordered_map<std::string, Partner> partners_;
  std::vector<Source> sources_;  // fac (tran), in record order
  // Customers: journal + NRFAC; suppliers: NRTRAN.
  std::unordered_map<std::string, std::size_t> sourceByNr_;
  std::vector<CashRow> cash_;  // inc, in record order
};

void Run::partnerOf(Working& w) {
  // Each code is looked up once and the answer is cached, also when the partner is not found. The
  // error line is still added for every document line that names the unknown partner, and that
  // line stays in the cards with a blank name.
  const std::string code = w.tippart.substr(0, 1) + w.partener;
  auto it = partners_.find(code);
  if (it == partners_.end()) it = partners_.emplace(code, lookUpPartner(rt_, code)).first;
  if (!it->second.found && !isBlank(w.partener))
    error(texts().unknown + w.jur + "/" + w.nr + texts().who + w.tippart + "-" + w.partener +
          ", se include");
  w.denumire = it->second.found ? it->second.name : "";
  w.localitate = it->second.locality;
  w.kinds = it->second.kinds;
}

// Step 4: the selection of a document line.
bool Run::selected(const Working& w) const {
  if (isBlank(w.partener)) return false;
  // Customs and expenses lines have no currency and skip this test, so they pass under both the
  // lei and the currency selection.
  if (!w.leiOnly) {
    if (sel_.currency == 'V' && isBlank(w.moneda)) return false;
    if (sel_.currency == 'L' && !isBlank(w.moneda)) return false;
  }
  if (!prefixed(w.jur, sel_.journal) || !prefixed(w.tipdoc, sel_.docType) ||
      !prefixed(w.cont, sel_.account))
    return false;
  if (sel_.partnerType != ' ' && w.tippart.substr(0, 1) != std::string(1, sel_.partnerType))
    return false;
  // Every letter asked for must be among the partner's kinds: "AB" needs both A and B. The kinds
  // are filled by partnerOf(), which must have run before.
  for (char c : rtrimBlanks(sel_.firmTypes))
    if (!contains(w.kinds, c)) return false;
  return prefixed(w.partener, sel_.partner);
}

// Step 6: the card's opening row, with the fields of the key's criteria.
CardRow& Run::opening(const Working& w) {
  // Each card gets its opening row on first use, even when the amounts stay zero, because
  // totalCards() refuses a card that doesn't begin with one. Cards that turn out empty are dropped
  // there.
  const std::string group = groupKey(lv_, w.key());
  if (auto it = openings_.find(group); it != openings_.end()) return rows_[it->second];
  openings_.emplace(group, rows_.size());
  const bool f = lv_.has('F');
  CardRow r;
  // The opening is dated the day before the period, so it sorts ahead of the card's movements: a
  // period from 1 March 2024 has its opening on 29 February.
  const Date before{sel_.start.day - 1};
  r.cheie = group + dtosOf(before) + kOpening;
  r.filtru = filtru_;
  r.grupare = lv_.text();
  r.tipinr = kOpening;
  r.data = r.datadoc = before;
  r.tipdoc = "SOLDP";
  // An opening row may stand for many documents, so only the fields that the grouping holds
  // constant are filled. Grouping by invoice fixes nearly all of them.
  if (lv_.has('C') || f) r.nrcmd = w.nrcmd;
  if (f) {
    r.jur = w.jur;
    r.nr = w.nr;
    r.tipfact = w.tipfact;
    r.datascad = w.dscad;
    r.dscadtva = w.dscadtva;
    r.optva = w.optva;
  }
  if (lv_.has('D') || lv_.has('E') || f) {
    r.tippart = w.tippart;
    r.partener = w.partener;
    r.denumire = w.denumire;
    r.localitate = w.localitate;
  }
  if (lv_.has('A') || f) r.cont = w.cont;
  if (currencyOn()) r.moneda = w.moneda;
  rows_.push_back(std::move(r));
  return rows_.back();
}

// A movement row of the document line `w` dated `day`: its key and the
// line's fields (the document's own fields are the caller's).
CardRow Run::movement(const Working& w, Date day, const char* kind) const {
  CardRow r;
  // The group part is the same as in the opening row's key, so the sort by key brings the movement
  // under its own card, in date order.
  r.cheie = groupKey(lv_, w.key()) + dtosOf(day) + kind;
  r.filtru = filtru_;
  r.grupare = lv_.text();
  r.tipinr = kind;
  r.nrcmd = w.nrcmd;
  r.jur = w.jur;
  r.nr = w.nr;
  r.tipfact = w.tipfact;
  r.data = day;
  r.datascad = w.dscad;
  r.dscadtva = w.dscadtva;
  r.optva = w.optva;
  r.tippart = w.tippart;
  r.partener = w.partener;
  r.denumire = w.denumire;
  r.localitate = w.localitate;
  r.cont = w.cont;
  return r;
}

// Step 7: an invoice (or return) before the period into the opening, one
// inside it as its row.
void Run::document(const Working& w, bool vat) {
  CardRow& open = opening(w);
  const double dol = currencyOn() && !w.leiOnly ? w.dol : 0;
  if (w.data < sel_.start) {
    // A document marked "T" from before the period adds nothing to the opening balance, while one
    // dated inside the period still gets its row.
    if (contains(w.codl, 'T')) return;
    open.dolfac += dol;
    open.valfac += w.val;
    if (vat) open.valtva += w.vat;
    return;
  }
  if (w.data > sel_.end) return;
  CardRow r = movement(w, w.data, kInvoice);
  r.datadoc = w.datadoc;
  r.tipdoc = w.tipdoc;
  r.nrdoc = w.nrdoc;
  r.valfac = w.val;
  r.valtva = vat ? w.vat : 0;
  if (currencyOn() && !w.leiOnly) {
    r.moneda = w.moneda;
    r.dolfac = w.dol;
    r.curs = impliedRate(rt_, r.dolfac, r.valfac);
  }
  rows_.push_back(std::move(r));
}

// Step 11: a collection (payment) of the document.
void Run::settlement(const Working& w, const CashRow& c, bool vat) {
  CardRow& open = opening(w);
  // The day chosen here decides both between opening and movement and the place in the card. A
  // receipt dated 30 January but registered on 2 February falls before a February period only when
  // cards go by document date.
  const Date day = sel_.byDocDate ? c.datadoc : c.data;
  const bool cur = currencyOn() && !w.leiOnly;
  if (day < sel_.start) {
    if (cur) open.dolpla += c.sumaval;
    // A revaluation changes what is owed, not what was paid, so it goes to the billed side in the
    // opening and in the movement alike.
    open.valfac += c.sumarev;
    open.valpla += c.sumafac;
    open.valrev2 += c.sumarev2;
    if (customers()) open.valprv2 += c.sumaprv2;
    // The opening keeps a single net figure of VAT not yet due: 190 from the invoice less 50
    // already collected leaves 140. Inside the period the collected part is kept apart in inctva.
    if (vat) open.valtva -= c.tvaip;
    return;
  }
  if (day > sel_.end) return;
  CardRow r = movement(w, day, c.sumarev == 0 ? kCollection : kRevalued);
  r.jurip = c.nrjur;
  r.nrfila = c.nrfila;
  r.tipdoc = c.tipdoc;
  r.nrdoc = c.nrdoc;
  r.datadoc = c.datadoc;
  r.valfac = c.sumarev;
  r.valpla = c.sumafac;
  r.inctva = vat ? c.tvaip : 0;
  if (cur) {
    r.moneda = w.moneda;
    r.dolpla = c.sumaval;
    r.curs = impliedRate(rt_, r.dolpla, r.valpla);
    r.difcurs = impliedRate(rt_, r.dolpla, c.suma);
    // Rows from the MIR journals under method 2, and from the MIO journals for customers, show
    // their rates but carry no exchange difference.
    const bool kept = !(startsWith(c.nrjur, "MIR") && method_ == "2") &&
                      !(customers() && startsWith(c.nrjur, "MIO"));
    if (kept) {
      // The lei settled are compared with the lei booked, or with the revaluation when there is
      // one. A customer paying 520 for 500 booked gives 20 in diffav; the same figures for a
      // supplier give -20 in difnef.
      double d = r2(c.suma - (c.sumarev == 0 ? c.sumafac : c.sumarev));
      if (!customers()) d = -d;  // a supplier paid more lei than booked loses
      if (d > 0) r.diffav = d;
      if (d < 0) r.difnef = d;
    }
  }
  rows_.push_back(std::move(r));
}

// Steps 3 to 9: the documents by date, a line per invoice (per creditor of
// a receipt), the returns folded into their invoices and, with a
// selection, each line's settlements.
void Run::documents() {
  // Returns by the invoice they refer to (order 4), settlements by document
  // number and kind (order 3), both in record order.
  std::unordered_map<std::string, std::vector<std::size_t>> returns, settlements;
  // Only validated returns are gathered, under the number of the invoice they refer to. For
  // suppliers the map stays empty, so the lookup further down finds nothing.
  if (customers())
    for (std::size_t i = 0; i < sources_.size(); ++i)
      if (sources_[i].head().jur == "MVR  " && contains(sources_[i].head().stare, 'V'))
        returns[sources_[i].head().nrsec].push_back(i);
  if (selection_)
    for (std::size_t i = 0; i < cash_.size(); ++i)
      settlements[cash_[i].nrfac + cash_[i].tipfact].push_back(i);

  for (std::size_t i : byDate(sources_, [](const Source& s) { return s.head().data; })) {
    const Source& s = sources_[i];
    const Working& head = s.head();
    // The documents come in date order, so everything after this one is also past the period.
    if (head.data > sel_.end) break;
    reading(head.jur, head.tipdoc, head.nr, head.data);
    // A return is not taken on its own; it enters the cards through the invoice it refers to.
    if (customers() && head.jur != "MVF  ") continue;
    if (!validated(head) || !payable(head)) continue;
    if (escaped()) return;
    if (contains(head.optva, 'z') && (s.customsVat != 0 || s.expensesVat != 0))
      error("Receptia: " + head.nr + " cu TVA la plata si cu Vama/Cheltuieli !");
    for (int k = 0; k < s.lines; ++k) {
      if (sel_.creditor != ' ' && sel_.creditor != kCreditors[k]) continue;
      Working w = s.line[k];
      if (isBlank(w.partener)) continue;
      // Must come before selected(), which tests the partner's kinds filled in here. The line is a
      // copy, so the stored sources stay as they were read.
      partnerOf(w);
      if (!selected(w)) continue;
      const bool vat = k == 0 && vatFlag(w);
      document(w, vat);
      if (auto it = returns.find(w.nr); it != returns.end())
        for (std::size_t n : it->second) {
          // The return borrows its invoice's number, order and journal below so that it can join
          // the same card, and keeps both numbers in nrdoc: invoice 120 with return 7 shows
          // "120/7". Its own date still decides whether it goes to the opening, gets a row or is
          // left out.
          Working r = sources_[n].head();
          if (contains(w.optva, 'z'))
            error("Factura retur: " + r.tipdoc + "/" + r.nr +
                  " factura referita este cu TVA la incasare !");
          partnerOf(r);
          r.nrdoc = rtrimBlanks(w.nr) + "/" + rtrimBlanks(r.nrrs);
          r.nr = w.nr;
          r.nrcmd = w.nrcmd;
          r.jur = w.jur;
          r.tipfact = " ";
          document(r, vat);
        }
      // The settlements carry the document's own values (w), not the returns'.
      if (!selection_) continue;
      // The key is the number plus the kind, so a receipt's supplier, customs and expenses lines
      // each find only their own payments.
      if (auto it = settlements.find(w.nr + w.tipfact); it != settlements.end())
        for (std::size_t n : it->second) {
          const CashRow& c = cash_[n];
          if (contains(c.stare, 'V') && c.tipip == texts().settles) settlement(w, c, vat);
        }
    }
  }
}

// Step 10: without a selection, the settlements in one pass by date.
void Run::settlementsByDate() {
  for (std::size_t i : byDate(cash_, [](const CashRow& c) { return c.data; })) {
    const CashRow& c = cash_[i];
    if (c.data > sel_.end) break;
    reading(c.nrjur, c.tipdoc, c.nrdoc, c.data);
    if (!contains(c.stare, 'V') || c.tipip != texts().settles || isBlank(c.nrfac)) continue;
    // The line settled: an invoice's only one (kind blank), a receipt's by
    // its creditor kind.
    std::size_t line = std::string::npos;
    // The kind gives the line's index: "C" gives 2 for a supplier. An unknown letter gives npos,
    // which is skipped silently for customers and reported as not payable for suppliers.
    if (customers())
      line = isBlank(c.tipfact) ? 0 : std::string::npos;
    else if (!c.tipfact.empty())
      line = std::string(kCreditors).find(c.tipfact[0]);
    if (customers() && line == std::string::npos) continue;
    if (escaped()) return;
    const std::string where = "Fila:" + c.nrjur + "/" + c.nrfila;
    const std::string tail = c.nrfac + texts().left;
    // The checks run from missing to unvalidated to not payable, and each ends the row, so a
    // refused settlement is reported once with the first reason that applies.
    const Source* s = sourceOf(c.nrfac);
    if (!s) {
      error(where + texts().missing + tail);
      continue;
    }
    if (!validated(s->head())) {
      error(where + texts().unvalidated + tail);
      continue;
    }
    if (!payable(s->head()) || line == std::string::npos ||
        (!customers() && isBlank(s->line[line].partener))) {
      error(where + texts().unpaid + tail);
      continue;
    }
    Working w = s->line[line];
    // A document after the period has no card: the per-document reading
    // never reaches its settlements either.
    if (w.data > sel_.end) continue;
    partnerOf(w);
    if (!selected(w)) continue;
    // VAT belongs to the first line only, as in documents(), so payments to customs and expenses
    // creditors carry none.
    settlement(w, c, line == 0 && vatFlag(w));
  }
}

// Step 13: a fully collected invoice whose VAT on collection is still not due.
void Run::vatWarnings() {
  // Works on the finished totals rows, so it must run after finish(). Only cards grouped last by
  // invoice have a totals row that stands for a single document.
  if (lv_.last() != 'F') return;
  for (const CardRow& r : out_.rows) {
    if (!r.is(kTotals) || !contains(r.optva, 'z')) continue;
    const Source* s = sourceOf(r.nr);
    const Working* w = s ? &s->head() : nullptr;
    if (!w) {
      error(
          customers() ? " Factura MVF  " + r.nr + " nu exista" : " Receptia " + r.nr + " nu exista",
          false);
      continue;
    }
    if (!contains(w->codl, 'F') || r2(r.inctva) == r2(r.valtva)) continue;
    const bool currency = !isBlank(r.moneda);
    const double billed = currency ? r.dolfac : r.valfac, paid = currency ? r.dolpla : r.valpla;
    // Negative invoices are settled from the other side: -50 billed is covered by -50 or -60 paid.
    // For 1190 billed and paid with 190 VAT, of which 100 became due, the warning shows 90.00.
    const bool whole = billed >= 0 ? r2(paid) >= r2(billed) : r2(paid) <= r2(billed);
    if (whole)
      error((customers() ? "Factura: " : "Receptia: ") + r.nr +
            (customers() ? " incasata integral" : " platita integral") + ", TVA neexigibil " +
            trimBlanks(formatNumber(r.valtva - r.inctva, 15, 2)) + " != 0");
  }
}

bool Run::finish() {
  // The keys hold group, date and kind, so sorting them as text gathers each card and orders it by
  // day. Being stable, the sort leaves rows with equal keys in the order they were created.
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const CardRow& a, const CardRow& b) { return a.cheie < b.cheie; });
  if (!totalCards(rt_, side_, rows_, method_, sel_.end)) {
    out_.error = kSequence;
    return false;
  }
  out_.rows = std::move(rows_);
  return true;
}

Extraction Run::run() {
  // Set before anything can fail, so every return carries the path.
  out_.errorFile = errorListPath(rt_, side_);
  if (!openCards(rt_, side_)) {
    out_.error = "";
    return out_;
  }
  table::Table& cards = *area(rt_, cardAlias(side_));
  RunLog log(rt_, &cards, cardAlias(side_),
             customers() ? "Extragere fise clienti" : "Extragere fise furnizori");
  // Without an opening log record nothing is extracted, yet the old cards are emptied all the
  // same, so they can't be taken for the result of this run.
  if (!log.opened()) {
    (void)emptyCards(rt_, side_);
    return out_;
  }
  (void)emptyCards(rt_, side_);
  bool ok = rundata::openTables(rt_, {customers() ? "fac" : "tran", "inc"});
  if (ok) {
    cash_ = readAll<CashRow>(*area(rt_, "inc"), cashOf);
    sources_ = customers() ? readAll<Source>(*area(rt_, "fac"), invoiceOf)
                           : readAll<Source>(*area(rt_, "tran"), receiptOf);
    // emplace keeps the first record when a number occurs twice, so settlements found through this
    // map go to the earlier one in record order.
    for (std::size_t i = 0; i < sources_.size(); ++i)
      sourceByNr_.emplace((customers() ? sources_[i].head().jur : "") + sources_[i].head().nr, i);
    documents();
    // With a selection, documents() has already added each line's settlements, and this pass would
    // count them a second time.
    if (out_.error.empty() && !selection_) settlementsByDate();
    ok = out_.error.empty() && finish();
  }
  if (ok) {
    vatWarnings();
    ok = writeCards(rt_, side_, out_.rows);
  }
  // The result is whole or nothing: after an abandon, a sequence error or a failed write, both the
  // table and the returned rows are emptied.
  if (!ok) {
    (void)emptyCards(rt_, side_);
    out_.rows.clear();
  }
  log.close();
  // The error list: begun with an empty line, its heading and an empty line.
  std::string list = "\r\nLISTA DE ERORI:\r\n\r\n";
  // The list is written after a failed extraction too, and with no errors it holds just its
  // heading.
  for (const std::string& l : out_.errors) list += l + "\r\n";
  (void)writeWholeFile(runEnv(rt_), out_.errorFile, list);
  out_.done = ok;
  return out_;
}

}  // namespace

// Needs the rows sorted by key, with an opening row first in each card. On false, earlier cards
// may already have been changed or moved out, so the caller must discard the rows.
bool totalCards(Runtime& rt, Side side, std::vector<CardRow>& rows, const std::string& method,
                Date end) {
  const bool customers = side == Side::Customers;
  // Rows refused here stay visible in the card and still count as movement; only their amounts are
  // left out of the totals.
  auto counted = [&](const CardRow& r) {
    if (!customers) return true;
    return !(startsWith(r.jurip, "MIR") && method == "2") && !startsWith(r.jurip, "MIO");
  };
  std::vector<CardRow> out;
  out.reserve(rows.size() + rows.size() / 2);
  for (std::size_t i = 0; i < rows.size();) {
    // The last 11 characters are the eight of the date and the three of the row kind; what stands
    // before them identifies the card.
    const std::size_t keyLen = rows[i].cheie.size() >= 11 ? rows[i].cheie.size() - 11 : 0;
    const std::string group = rows[i].cheie.substr(0, keyLen);
    if (!rows[i].is(kOpening)) return false;
    std::size_t j = i;
    // The length is compared too, so that a longer group that merely begins with the same
    // characters is not taken into this card.
    while (j < rows.size() && rows[j].cheie.compare(0, keyLen, group) == 0 &&
           rows[j].cheie.size() == rows[i].cheie.size())
      ++j;
    CardRow& open = rows[i];
    // The opening becomes one net balance on the billed side: 1000 billed and 300 paid before the
    // period turn into 700 and 0.
    open.dolfac -= open.dolpla;
    open.dolpla = 0;
    open.valfac -= open.valpla;
    open.valpla = 0;
    open.curs = impliedRate(rt, open.dolfac, open.valfac);
    open.diffav = open.difnef = 0;
    // Copied for the identifying fields only. The amounts summed here are cleared first, because
    // the loop starts at the opening row and would otherwise count it twice.
    CardRow tot = open;
    tot.cheie = group + dtosOf(end) + kTotals;
    tot.tipinr = kTotals;
    tot.data = tot.datadoc = end;
    tot.tipdoc = "TSUME";
    tot.dolfac = tot.dolpla = tot.valfac = tot.valpla = tot.valtva = tot.inctva = 0;
    tot.diffav = tot.difnef = 0;
    bool moved = false;
    for (std::size_t k = i; k < j; ++k) {
      const CardRow& r = rows[k];
      moved = moved || r.movement();
      if (!counted(r)) continue;
      tot.dolfac += r.dolfac;
      tot.dolpla += r.dolpla;
      tot.valfac += r.valfac;
      tot.valpla += r.valpla;
      tot.valtva += r.valtva;
      tot.inctva += r.inctva;
      tot.diffav += r.diffav;
      tot.difnef += r.difnef;
    }
    tot.curs = impliedRate(rt, tot.dolfac - tot.dolpla, tot.valfac - tot.valpla);
    // Read before the rows are moved out below, as `open` refers to one of them.
    const bool opened = r2(open.dolfac) != 0 || r2(open.valfac) != 0;
    const bool closing = r2(tot.dolfac - tot.dolpla) != 0 || r2(tot.valfac - tot.valpla) != 0 ||
                         r2(tot.valtva - tot.inctva) != 0;
    // A card with no movement, no opening and no closing balance is left out, such as an invoice
    // billed and fully paid before the period. The flags read "RS" for movement with a balance, "R
    // " for movement that closes at zero and " S" for a balance alone.
    if (moved || opened || closing) {
      const std::string rs = std::string(moved ? "R" : " ") + (closing ? "S" : " ");
      for (std::size_t k = i; k < j; ++k) {
        rows[k].rs = rs;
        out.push_back(std::move(rows[k]));
      }
      tot.rs = rs;
      out.push_back(std::move(tot));
    }
    i = j;
  }
  rows = std::move(out);
  return true;
}

Extraction extractCards(Runtime& rt, Side side, const Selection& sel, const Levels& levels,
                        const EscapePoll& esc, const Progress& progress) {
  return Run(rt, side, sel, levels, esc, progress).run();
}

std::string errorListPath(Runtime& rt, Side side) {
  // The station's id is part of the name, so stations that share a temporary folder don't
  // overwrite each other's lists, and the two sides have separate files.
  return entity::tempFolder(rt) + (side == Side::Customers ? "FISAC_" : "FISAF_") +
         trimBlanks(h_StatId()) + ".TXT";
}

}  // namespace qv::accounts
